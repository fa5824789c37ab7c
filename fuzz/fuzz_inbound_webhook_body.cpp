// Bodies posted to the inbound webhook: a message or a refusal, never a crash or a hang.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/services/messaging/inbound_webhook_handler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const auto message = velnor::InboundWebhookHandler::decode(input, velnor::Timestamp{}))
        if (message->from.empty() || message->text.empty() || message->chatId.empty())
            std::abort();
    return 0;
}
