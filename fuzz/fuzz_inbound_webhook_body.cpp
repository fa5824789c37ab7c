// Bodies posted to the inbound webhook: a message or a refusal, never a crash or a hang.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/services/messaging/inbound_webhook_handler.h"

namespace {

// No C0 control character or DEL in an address that was let through.
bool holdsAsciiControl(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const auto message = velnor::InboundWebhookHandler::decode(input, velnor::Timestamp{})) {
        if (message->from.empty() || message->text.empty() || message->chatId.empty())
            std::abort();
        if (holdsAsciiControl(message->from) || holdsAsciiControl(message->chatId))
            std::abort();
    }
    return 0;
}
