#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/models/tenant_id.h"
#include "core/platform/storage/property_list.h"
#include "core/services/auth/access_token_provider.h"
#include "core/services/providers/common/agent_messaging.h"
#include "core/services/providers/common/environment_policy.h"

namespace velnor {

// The application's information property list.
using InfoDictionary = PropertyListDict;

// Where the inference relay is and on whose behalf it is called.
struct InferenceRelayConfig {
    static constexpr std::string_view workspaceHeaderField = "X-Velnor-Workspace-ID";
    static constexpr std::string_view environmentKey = "VELNOR_INFERENCE_RELAY_URL";
    static constexpr std::string_view infoPlistKey = "VelnorInferenceRelayURL";

    std::string baseURL;
    TenantID<WorkspaceScope> workspaceID;  // sent in lower case
    // The signed-in user's bearer token; shared with the session's other backend clients.
    std::shared_ptr<AccessTokenProviding> accessTokenProvider;

    std::string streamEndpoint() const;

    // The relay URL comes from the property list; the environment may override it only in the
    // development and test modes. The user's access token travels to the chosen URL, so it must
    // be https, or http to a loopback host. Without a workspace or a token provider there is
    // no configuration.
    static std::optional<InferenceRelayConfig> resolve(
        const std::optional<TenantID<WorkspaceScope>>& workspaceID,
        const std::shared_ptr<AccessTokenProviding>& accessTokenProvider,
        const Environment& environment, const std::optional<InfoDictionary>& infoDictionary,
        const EnvironmentPolicy& policy);
    // The same rule over a configured URL already read and the mode already decided.
    static std::optional<InferenceRelayConfig> resolve(
        const std::optional<TenantID<WorkspaceScope>>& workspaceID,
        const std::shared_ptr<AccessTokenProviding>& accessTokenProvider,
        const Environment& environment, const std::optional<std::string>& configuredRelayURL,
        bool developmentOrTestMode);
    // https, or plain http to a loopback host, without user information in the URL.
    static bool isAcceptableOverrideURL(const std::string& url);
};

}  // namespace velnor
