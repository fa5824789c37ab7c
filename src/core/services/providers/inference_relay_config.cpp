#include "core/services/providers/inference_relay_config.h"

#include "core/services/providers/provider_text.h"
#include "core/services/providers/provider_url.h"

namespace velnor {

std::string InferenceRelayConfig::streamEndpoint() const {
    return providers::appendingPathComponent(baseURL, "inference/stream");
}

std::optional<InferenceRelayConfig> InferenceRelayConfig::resolve(
    const std::optional<Uuid>& workspaceID, const AccessTokenProvider& accessTokenProvider,
    const Environment& environment, const std::optional<InfoDictionary>& infoDictionary,
    const EnvironmentPolicy& policy) {
    auto candidate = [](std::string_view raw) -> std::optional<std::string> {
        auto trimmed = providers::trimWhitespace(raw);
        // A URL the token may not travel to counts as no URL at all.
        if (trimmed.empty() || !providers::isCredentialSafeUrl(trimmed)) return std::nullopt;
        return std::string(trimmed);
    };
    std::optional<std::string> base;
    if (policy.allowsDevelopmentOverrides()) {
        if (auto it = environment.find(std::string(environmentKey)); it != environment.end())
            base = candidate(it->second);
    }
    if (!base && infoDictionary) {
        if (auto it = infoDictionary->find(std::string(infoPlistKey)); it != infoDictionary->end())
            if (const auto* text = std::get_if<std::string>(&it->second)) base = candidate(*text);
    }
    if (!base || !workspaceID || !accessTokenProvider) return std::nullopt;
    return InferenceRelayConfig{*base, *workspaceID, accessTokenProvider};
}

}  // namespace velnor
