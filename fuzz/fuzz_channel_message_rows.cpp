#include <cstdint>
#include <string_view>

#include "core/services/channel_sync/channel_message_repository.h"

// Rows and replies of the messages backend arrive from the network. A bad body is a
// malformedResponse; a bad row is left out and counted, never more.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velnor;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto malformedOnly = [](auto&& decode) {
        try {
            decode();
        } catch (const ChannelMessageError& error) {
            if (error.kind() != ChannelMessageError::Kind::malformedResponse)
                __builtin_trap();
        }
    };
    malformedOnly([&] {
        const auto page = decodeChannelMessageRows(text);
        if (page.messages.size() + page.skippedRowCount != page.rowCount)
            __builtin_trap();
        for (const auto& message : page.messages)
            if (!page.highestSequence || message.sequence > *page.highestSequence)
                __builtin_trap();
    });
    malformedOnly([&] { AgentAuthorDecoding::decode(text); });
    malformedOnly([&] { SupabaseChannelMessageRepository::decodeCreatedChannel(text); });
    malformedOnly([&] { SupabaseChannelMessageRepository::decodeSentMessageReceipt(text); });
    return 0;
}
