#pragma once

// How the agents of a workspace reach a real model: for a mounted workspace with the signed-in
// user's tokens at hand, the backend's inference relay the application names, in every data mode;
// otherwise, only where the data mode allows client-held keys, a vendor key held by this device
// (environment or keychain) or a self-hosted chat-completions endpoint. Without any the road has
// no model provider, and the store falls back to the simulated reply where that is allowed.

#include <filesystem>
#include <memory>
#include <optional>

#include <map>
#include <string>
#include "core/models/tenant_id.h"
#include "core/platform/concurrency/clock.h"
#include "core/platform/http/http_transport.h"
#include "core/platform/storage/keychain_storing.h"
#include "core/platform/storage/property_list.h"

#include "core/models/environment_policy.h"
#include "core/stores/workspace/agent_reply_road.h"
#include "core/stores/workspace/agent_reply_services.h"

namespace velnor {

class AccessTokenProviding;

struct LocalAgentModel {
    LocalAgentModel() = delete;

    struct Inputs {
        // The variables the providers read (VELNOR_SELFHOST_ENDPOINT, ANTHROPIC_API_KEY, ...).
        std::map<std::string, std::string> environment;
        EnvironmentPolicy policy;
        // Where vendor keys are kept; none: the environment (and key files) only.
        std::shared_ptr<const KeychainStoring> keychain;
        std::shared_ptr<HttpTransport> http;  // never null
        Sleeper& sleeper;                     // outlives the road
        std::optional<std::filesystem::path> applicationSupportDirectory;
        // The approval prompt and connector the application lends later; none: declined, none.
        std::shared_ptr<const AgentReplyServices> services;
        // The mounted workspace and the signed-in user's tokens; with both, and a relay URL in
        // `infoDictionary` (or, in the development and test modes, the environment), the agents
        // answer through the inference relay.
        std::optional<TenantID<WorkspaceScope>> workspaceID;
        std::shared_ptr<AccessTokenProviding> accessTokens;
        // The application's information dictionary; none: the application has none.
        std::optional<PropertyListDict> infoDictionary;
    };

    // The variables of this process.
    static std::map<std::string, std::string> processEnvironment();

    // The road over the provider these inputs configure; AgentReplyRoad::none() when none is.
    static std::shared_ptr<AgentReplyRoad> road(const Inputs& inputs);
};

}  // namespace velnor
