// The backend's answers to the user-state read and compare-and-swap: any bytes either decode to
// a checked result or fail with ChannelSyncError (malformedRemoteUserState or payloadTooLarge).
#include <cstdint>
#include <string_view>

#include "core/services/user_state/user_state_sync_repository.h"

namespace {

// Shared by both decoders below, so a new error kind that either may raise has to be allowed here.
void expectSyncError(const velnor::ChannelSyncError& error) {
    using Kind = velnor::ChannelSyncError::Kind;
    if (error.kind() != Kind::malformedRemoteUserState && error.kind() != Kind::payloadTooLarge)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velnor;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto read = decodeUserStateReadResponse(text);
        // Revision 0 means nothing is stored yet, so a state must come with revision 1 or higher
        // and never with 0.
        if (read.revision < 0 || read.state.has_value() != (read.revision > 0))
            __builtin_trap();
        if (read.state && read.state->version != 1)
            __builtin_trap();
    } catch (const ChannelSyncError& error) {
        expectSyncError(error);
    }
    // Runs on the same bytes even when the read decoder refused them, since each has its own try
    // block.
    try {
        const auto answer = decodeUserStateCASResponse(text);
        // Other outcomes give a null pointer here and pass unchecked; an applied write has to
        // leave revision 1 or higher.
        if (const auto* applied = std::get_if<UserStateCASResult::Applied>(&answer.outcome))
            if (applied->revision < 1)
                __builtin_trap();
    } catch (const ChannelSyncError& error) {
        expectSyncError(error);
    }
    return 0;
}
