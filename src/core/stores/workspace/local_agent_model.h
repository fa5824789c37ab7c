#pragma once

// How the agents of a workspace without a backend reach a real model: a vendor key held by this
// device (environment or keychain) or a self-hosted chat-completions endpoint, only where the data
// mode allows client-held keys. Without either the road has no model provider, and the store falls
// back to the simulated reply where that is allowed.

#include <filesystem>
#include <memory>
#include <optional>

#include <map>
#include <string>
#include "core/platform/concurrency/clock.h"
#include "core/platform/http/http_transport.h"
#include "core/platform/storage/keychain_storing.h"

#include "core/services/release/environment_policy.h"
#include "core/stores/workspace/agent_reply_road.h"
#include "core/stores/workspace/agent_reply_services.h"

namespace velnor {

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
    };

    // The variables of this process.
    static std::map<std::string, std::string> processEnvironment();

    // The road over the provider these inputs configure; AgentReplyRoad::none() when none is.
    static std::shared_ptr<AgentReplyRoad> road(const Inputs& inputs);
};

}  // namespace velnor
