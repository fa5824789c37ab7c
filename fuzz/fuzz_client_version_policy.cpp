#include <cstdint>
#include <string_view>

#include "core/services/release/client_version_policy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const auto policy = velnor::ClientVersionPolicy::decodeStrict(
            bytes, velnor::ClientVersionPlatform::linuxDesktop);
        // An accepted record keeps the rules it was checked against.
        if (policy.revision == 0 ||
            policy.revision > velnor::ClientVersionPolicy::maximumRevision ||
            policy.parsedMinimumShortVersion.size() != 3 ||
            (policy.updateURL && !policy.updateURL->starts_with("https:")))
            __builtin_trap();
        // It is not stale against itself, and deciding never fails.
        if (policy.isStale(policy))
            __builtin_trap();
        (void)policy.admission(velnor::InstalledClientVersion::make("1.2.3", "4"));
    } catch (const velnor::ClientVersionPolicyError& error) {
        // Every refusal is the one invalid-response error.
        if (error.kind() != velnor::ClientVersionPolicyErrorCode::invalidResponse)
            __builtin_trap();
    }
    return 0;
}
