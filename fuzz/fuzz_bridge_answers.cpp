#include <cstdint>
#include <string_view>

#include "core/services/messaging/imessage_channel.h"
#include "core/services/messaging/sms_channel.h"

// Answers of the iMessage bridge and of Twilio: each reader gives a value or nothing, never a
// crash, and agrees with itself.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto inbound = velnor::IMessageChannel::decodeInboundAnswer(body);
    if (inbound != velnor::IMessageChannel::decodeInboundAnswer(body))
        __builtin_trap();
    (void)velnor::IMessageChannel::namesMessagesNotRunning(body);
    const auto sid = velnor::SMSChannel::decodeMessageSID(body);
    if (sid && sid->size() > size)
        __builtin_trap();
    return 0;
}
