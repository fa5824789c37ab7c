/*
 * Resolves the connector proxy's configuration for a workspace, either to report whether there is
 * one or to build the connector on it. Both paths use the same resolve call and token callback, so
 * their answers agree when given the same workspace, tokens, environment, dictionary and policy.
 */
#include "workspace/app/workspace_connector.h"

#include "core/services/auth/access_token_provider.h"
#include "core/services/connectors/composio_config.h"
#include "core/services/connectors/composio_connector.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

// The callback keeps its own share of the provider, so it can outlive the caller's pointer. The
// token is asked for each time the callback runs, and any std::exception becomes an empty result.
ComposioConfig::AccessTokenProvider bearerOf(std::shared_ptr<AccessTokenProviding> tokens) {
    return [tokens = std::move(tokens)](std::stop_token stop) -> std::optional<std::string> {
        try {
            return tokens->validAccessToken(AccessTokenProviding::minimumTTL, stop).reveal();
        } catch (const std::exception&) {
            return std::nullopt;  // signed out: the proxy is not called
        }
    };
}

}  // namespace

bool workspaceConnectorMounted(const WorkspaceStore& store,
                               const std::map<std::string, std::string, std::less<>>& environment,
                               const PropertyListDict* infoDictionary,
                               const EnvironmentPolicy& policy) {
    const auto& tokens = store.backendAccessTokenProvider();
    if (!tokens)
        return false;
    return ComposioConfig::resolve(store.teamAccessWorkspaceID(), bearerOf(tokens), environment,
                                   infoDictionary, policy)
        .has_value();
}

std::shared_ptr<ConnectorExecuting> makeWorkspaceConnector(
    const TenantID<WorkspaceScope>& workspaceID, std::shared_ptr<AccessTokenProviding> tokens,
    const std::map<std::string, std::string, std::less<>>& environment,
    const PropertyListDict* infoDictionary, const EnvironmentPolicy& policy,
    std::shared_ptr<HttpTransport> http) {
    // Tested before bearerOf captures the tokens, because its callback dereferences them without a
    // check.
    if (!http || !tokens)
        return nullptr;
    auto config =
        ComposioConfig::resolve(workspaceID, bearerOf(tokens), environment, infoDictionary, policy);
    if (!config)
        return nullptr;
    return std::make_shared<ComposioConnector>(std::move(*config), std::move(http));
}

}  // namespace velnor
