/*
 * Picks the relay's base URL and joins it with the workspace and token provider into a
 * configuration, or gives none. The overload taking a property list only reads the configured URL
 * and the mode, then leaves the decision to the other one. Both URL sources pass through the same
 * filter, so the override isn't held to a looser rule than the configured URL.
 */
#include "core/services/providers/relay/inference_relay_config.h"

#include "core/platform/http/url.h"
#include "core/services/providers/common/provider_text.h"

namespace velnor {

std::string InferenceRelayConfig::streamEndpoint() const {
    return appendingPathComponent(baseURL, "inference/stream");
}

bool InferenceRelayConfig::isAcceptableOverrideURL(const std::string& url) {
    return isCredentialSafeUrl(url);
}

std::optional<InferenceRelayConfig> InferenceRelayConfig::resolve(
    const std::optional<TenantID<WorkspaceScope>>& workspaceID,
    const std::shared_ptr<AccessTokenProviding>& accessTokenProvider,
    const Environment& environment, const std::optional<std::string>& configuredRelayURL,
    bool developmentOrTestMode) {
    auto candidate = [](std::string_view raw) -> std::optional<std::string> {
        auto trimmed = providers::trimWhitespace(raw);
        // A URL the token may not travel to counts as no URL at all.
        if (trimmed.empty() || !isCredentialSafeUrl(trimmed))
            return std::nullopt;
        return std::string(trimmed);
    };
    std::optional<std::string> base;
    // The override is tried first. If it is blank or refused, base stays empty and the configured
    // URL still gets its turn; outside these modes the variable isn't even looked up.
    if (developmentOrTestMode) {
        if (auto it = environment.find(std::string(environmentKey)); it != environment.end())
            base = candidate(it->second);
    }
    if (!base && configuredRelayURL)
        base = candidate(*configuredRelayURL);
    if (!base || !workspaceID || !accessTokenProvider)
        return std::nullopt;
    return InferenceRelayConfig{*base, *workspaceID, accessTokenProvider};
}

std::optional<InferenceRelayConfig> InferenceRelayConfig::resolve(
    const std::optional<TenantID<WorkspaceScope>>& workspaceID,
    const std::shared_ptr<AccessTokenProviding>& accessTokenProvider,
    const Environment& environment, const std::optional<InfoDictionary>& infoDictionary,
    const EnvironmentPolicy& policy) {
    // Stays empty when there is no property list or no text under the key. The call below can then
    // succeed only through an environment override.
    std::optional<std::string> configured;
    if (infoDictionary)
        if (const auto* text = infoDictionary->string(infoPlistKey))
            configured = *text;
    return resolve(workspaceID, accessTokenProvider, environment, configured,
                   policy.allowsClientModelProviderKeys());
}

}  // namespace velnor
