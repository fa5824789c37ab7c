#include "core/services/connectors/composio_config.h"

#include "core/platform/http/url.h"

namespace velnor {

namespace {

// A URL the access token may travel to.
std::optional<std::string> checkedProxyURL(std::string_view text) {
    if (text.empty() || !Url::parse(text) || !isCredentialSafeUrl(text))
        return std::nullopt;
    return std::string(text);
}

bool honoursEnvironmentOverride(const EnvironmentPolicy& policy) {
    return policy.mode.kind == RuntimeDataMode::Kind::localDevelopment ||
           policy.mode.kind == RuntimeDataMode::Kind::unitTest;
}

std::string describe(ConnectorConsentError::Kind kind, const std::string& capabilityID) {
    if (kind == ConnectorConsentError::Kind::consentRequired)
        return "Capability '" + capabilityID +
               "' acts on the user's behalf and cannot be sent without a consent token.";
    return "Capability '" + capabilityID +
           "' only reads; the proxy refuses a consent token for it.";
}

}  // namespace

std::optional<ComposioConfig> ComposioConfig::resolve(
    std::optional<TenantID<WorkspaceScope>> workspaceID, AccessTokenProvider accessTokenProvider,
    const std::map<std::string, std::string, std::less<>>& environment,
    const PropertyListDict* infoDictionary, const EnvironmentPolicy& policy) {
    std::optional<std::string> url;
    if (honoursEnvironmentOverride(policy))
        if (const auto it = environment.find(environmentKey); it != environment.end())
            url = checkedProxyURL(it->second);
    if (!url && infoDictionary)
        if (const std::string* text = infoDictionary->string(infoPlistKey))
            url = checkedProxyURL(*text);
    if (!url || !workspaceID || !accessTokenProvider)
        return std::nullopt;
    return ComposioConfig{std::move(*url), *workspaceID, std::move(accessTokenProvider)};
}

ConnectorConsentError::ConnectorConsentError(Kind kind, std::string capabilityID)
    : Error(kind == Kind::consentRequired ? "consentRequired" : "consentNotApplicable",
            describe(kind, capabilityID)),
      kind_(kind),
      capabilityID_(std::move(capabilityID)),
      description_(describe(kind_, capabilityID_)) {}

}  // namespace velnor
