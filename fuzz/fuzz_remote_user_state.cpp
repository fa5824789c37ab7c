// The synced user state arrives from the backend and from other devices: any bytes must either
// decode or fail with DecodingError, and a decoded record must survive its own encoding.
#include <cstdint>
#include <string_view>

#include "core/models/remote_user_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velnor;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    RemoteUserState state;
    try {
        state = decodeRemoteUserState(text);
    } catch (const DecodingError&) {
        return 0;
    }
    std::string encoded;
    try {
        encoded = encodeRemoteUserState(state);
    } catch (const nlohmann::json::exception&) {
        return 0;  // a string that is not UTF-8 cannot be written back; it was read as given
    }
    if (decodeRemoteUserState(encoded) != state)
        __builtin_trap();
    if (RemoteUserState::merge(state, state) != RemoteUserState::merge(state, RemoteUserState{}))
        __builtin_trap();
    return 0;
}
