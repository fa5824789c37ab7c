#include <cstdint>
#include <string_view>

#include "core/tenancy/active_workspace_context.h"
#include "core/tenancy/workspace_bootstrap.h"

namespace {

// Decoding either succeeds or throws DecodingError; whatever decodes survives a round trip.
template <typename T>
void roundTrip(const velnor::Json& json) {
    T decoded;
    try {
        decoded = json.get<T>();
    } catch (const velnor::DecodingError&) {
        return;
    }
    const velnor::OrderedJson encoded = decoded;
    const auto again = velnor::parseJson(encoded.dump()).get<T>();
    if constexpr (std::is_same_v<T, velnor::WorkspaceBootstrap>) {
        // The server time is written in whole seconds; everything else is kept exactly.
        auto expected = decoded;
        if (expected.serverTime)
            expected.serverTime = std::chrono::floor<std::chrono::seconds>(*expected.serverTime);
        if (!(again == expected))
            __builtin_trap();
    } else {
        if (!(again == decoded))
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    velnor::Json json;
    try {
        json = velnor::parseJson(text);
    } catch (const velnor::DecodingError&) {
        return 0;
    }
    roundTrip<velnor::WorkspaceBootstrap>(json);
    roundTrip<velnor::ActiveWorkspaceContext>(json);
    return 0;
}
