/*
 * Feeds arbitrary bytes to decodeEnvelope and traps unless they give an envelope with a
 * 36-character channel identifier and a name that is not blank, or an error of the
 * malformedResponse kind.
 */
#include <cstdint>
#include <string_view>

#include "core/services/runtime/agent_conversation_repository.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    try {
        const auto opened = velnor::SupabaseAgentConversationRepository::decodeEnvelope(body);
        // An accepted envelope names real identifiers.
        if (opened.channelID.rawValue.lowercaseString().size() != 36)
            __builtin_trap();
        // An accepted answer names its channel.
        if (opened.name.find_first_not_of(" \t\r\n") == std::string::npos)
            __builtin_trap();
    } catch (const velnor::AgentConversationRepositoryError& error) {
        // An exception of another type is not caught here, so it ends the run too.
        if (error.kind() != velnor::AgentConversationRepositoryError::Kind::malformedResponse)
            __builtin_trap();
    }
    return 0;
}
