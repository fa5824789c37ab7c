#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "core/services/auth/auth_callback_router.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto route = velnor::auth_callback_router::route(text);
    if (const auto* payload = std::get_if<velnor::AuthCallbackPayload>(&route)) {
        // A payload is only ever taken from the auth callback, with a state and a code or error.
        // An empty port ("auth:") names no port, so that authority is the auth host too.
        if (text.substr(0, 22) != "velnor://auth/callback" &&
            text.substr(0, 23) != "velnor://auth:/callback")
            __builtin_trap();
        std::visit(
            [](const auto& p) {
                if (p.state.empty() || p.code.empty())
                    __builtin_trap();
            },
            *payload);
    }
    if (std::holds_alternative<velnor::AuthCallbackRejectionReason>(route) &&
        std::get<velnor::AuthCallbackRejectionReason>(route) ==
            velnor::AuthCallbackRejectionReason::malformed)
        __builtin_trap();
    return 0;
}
