#include <cstdint>
#include <string_view>

#include "core/models/workspace_message.h"

// Stored message lists and channel snapshots come from disk and the network.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto messages = velnor::decodeWorkspaceMessages(text);
        // Whatever loads writes back and loads again unchanged, by both paths.
        const std::string written = velnor::encodeWorkspaceMessages(messages);
        if (velnor::decodeWorkspaceMessages(written) != messages)
            __builtin_trap();
        if (velnor::parseJson(written).get<std::vector<velnor::WorkspaceMessage>>() != messages)
            __builtin_trap();
    } catch (const velnor::DecodingError&) {
    }
    try {
        (void)velnor::parseJson(text).get<std::vector<velnor::WorkspaceMessage>>();
    } catch (const velnor::DecodingError&) {
    }
    return 0;
}
