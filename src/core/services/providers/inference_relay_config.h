#pragma once

// Where the inference relay is and how to authenticate to it for one workspace.

#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>

#include "core/tenancy/tenant_id.h"

namespace velnor {

struct InferenceRelayConfig {
    // Yields the current access token, or nothing when signed out; callable from any thread.
    using AccessTokenProvider = std::function<std::optional<std::string>(std::stop_token)>;

    static constexpr const char* environmentKey = "VELNOR_INFERENCE_RELAY_URL";

    std::string baseURL;
    TenantID<WorkspaceScope> workspaceID;
    AccessTokenProvider accessTokenProvider;

    // The relay URL comes from the build's configured value. The environment override is a
    // developer convenience: it is honoured only when `developmentOrTestMode` is set, and only
    // for an https URL or plain http to a loopback host, so a stray variable on a user's machine
    // can never send access tokens elsewhere. Nothing without a URL, workspace or provider.
    static std::optional<InferenceRelayConfig> resolve(
        const std::optional<TenantID<WorkspaceScope>>& workspaceID,
        AccessTokenProvider accessTokenProvider,
        const std::map<std::string, std::string>& environment,
        const std::optional<std::string>& configuredRelayURL, bool developmentOrTestMode);
    // https, or http to localhost / 127.0.0.0/8 / [::1].
    static bool isAcceptableOverrideURL(const std::string& url);
};

}  // namespace velnor
