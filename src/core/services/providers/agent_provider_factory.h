#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "core/platform/concurrency/clock.h"
#include "core/platform/crypto/uuid.h"
#include "core/services/providers/common/agent_provider_backend.h"
#include "core/services/providers/common/agent_providers.h"
#include "core/services/providers/common/environment_policy.h"
#include "core/services/providers/common/provider_http.h"
#include "core/services/providers/common/provider_key_lookup.h"
#include "core/services/providers/fallback_agent_provider.h"
#include "core/services/providers/relay/inference_relay_config.h"

namespace velnor {

// The exchanges and the sleeper every built provider uses.
struct ProviderTransports {
    DataTransport data;
    StreamTransport stream;
    Sleeper* sleeper = nullptr;  // must outlive the providers

    // The default exchanges over one HTTP transport.
    static ProviderTransports over(std::shared_ptr<HttpTransport> transport, Sleeper& sleeper) {
        return {makeDataTransport(transport), makeStreamTransport(transport), &sleeper};
    }
};

// Decides which model provider answers the agents of this process: the inference relay whenever
// its configuration resolves; otherwise, only in the development, QA-fixture and unit-test data
// modes, a fallback chain or the first vendor that can be configured.
struct AgentProviderFactory {
    struct Inputs {
        Environment environment;
        bool isTesting = false;
        bool allowFileFallback = false;
        EnvironmentPolicy policy;
        std::optional<TenantID<WorkspaceScope>> relayWorkspaceID;
        std::shared_ptr<AccessTokenProviding> relayAccessTokenProvider;
        std::shared_ptr<AgentReplyProviding> relay;
        std::optional<std::filesystem::path> applicationSupportDirectory;
        std::optional<InfoDictionary> infoDictionary;
        ProviderKeyLookup::KeychainReader keychain;
        ProviderTransports transports;
    };

    static constexpr std::array<std::string_view, 3> openAIRungModels{
        "gpt-5.6-luna", "gpt-5.6-terra", "gpt-5.6-sol"};

    static std::shared_ptr<AgentReplyProviding> resolve(const Inputs& inputs);
    static std::shared_ptr<FallbackAgentProvider> fallbackChain(const Inputs& inputs);
};

}  // namespace velnor
