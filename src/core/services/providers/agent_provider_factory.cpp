/*
 * Picks and builds the one object that answers the agents, working down from the relay to backends
 * reached from the client. resolve runs its checks in order and returns at the first that
 * succeeds; fallbackChain is one of its steps and can also be called directly. Both find keys
 * through the same lookup and build providers over the transports and sleeper held in Inputs. Null
 * is an ordinary result at each level: a helper returns it when its backend is not configured, the
 * chain when it has too few rungs, and resolve when nothing is left.
 */
#include "core/services/providers/agent_provider_factory.h"

#include "core/services/providers/anthropic/anthropic_provider.h"
#include "core/services/providers/common/model_escalation_log.h"
#include "core/services/providers/common/provider_text.h"
#include "core/services/providers/kimi/kimi_agent_provider.h"
#include "core/services/providers/openai/openai_provider.h"
#include "core/services/providers/relay/inference_relay_provider.h"
#include "core/services/providers/self_hosted/self_host_provider.h"

namespace velnor {
namespace {

ProviderKeyLookup keyLookup(const AgentProviderFactory::Inputs& inputs) {
    return ProviderKeyLookup{inputs.environment, inputs.keychain, inputs.allowFileFallback,
                             inputs.policy, inputs.applicationSupportDirectory};
}

// Takes no key: the environment alone decides whether there is a self-hosted backend, and only the
// data transport is handed over.
std::shared_ptr<SelfHostProvider> selfHost(const AgentProviderFactory::Inputs& inputs) {
    auto settings = SelfHostSettings::fromEnvironment(inputs.environment);
    if (!settings)
        return nullptr;
    return std::make_shared<SelfHostProvider>(*settings, inputs.transports.data);
}

// make may answer with nothing; that becomes null here, so callers can test the result in an if
// and skip the backend.
std::shared_ptr<KimiAgentProvider> kimi(const AgentProviderFactory::Inputs& inputs,
                                        const std::optional<std::string>& key) {
    auto provider = KimiAgentProvider::make(key, inputs.transports.data, inputs.transports.stream,
                                            *inputs.transports.sleeper);
    return provider ? std::make_shared<KimiAgentProvider>(std::move(*provider)) : nullptr;
}

}  // namespace

std::shared_ptr<FallbackAgentProvider> AgentProviderFactory::fallbackChain(const Inputs& inputs) {
    // File reading is allowed only when asked for and in the modes that allow client keys; the
    // key lookup checks both.
    const auto keys = keyLookup(inputs);
    // Rungs are handed over in the order they are pushed: self-hosted, then the OpenAI models as
    // listed in openAIRungModels, then Kimi.
    std::vector<FallbackAgentProvider::Rung> rungs;
    if (auto provider = selfHost(inputs))
        rungs.push_back({"selfhost", provider});
    // One OpenAI key yields three rungs, one per model, so it is enough for a chain by itself.
    if (auto key = keys.key("OPENAI_API_KEY", "openai-api-key")) {
        // A blank value keeps the default: " high " becomes "high", while a value of spaces trims
        // to nothing and changes nothing.
        std::string effort(OpenAISettings::defaultEffort);
        if (auto it = inputs.environment.find("OPENAI_REASONING_EFFORT");
            it != inputs.environment.end()) {
            auto trimmed = providers::trimWhitespace(it->second);
            if (!trimmed.empty())
                effort = std::string(trimmed);
        }
        for (auto model : openAIRungModels) {
            // Filled in by hand, not through OpenAISettings::fromEnvironment, because the model
            // must come from the rung list.
            OpenAISettings settings;
            settings.apiKey = *key;
            settings.model = std::string(model);
            settings.reasoningEffort = effort;
            rungs.push_back({std::string(model),
                             std::make_shared<OpenAIProvider>(settings, inputs.transports.data,
                                                              inputs.transports.stream,
                                                              *inputs.transports.sleeper)});
        }
    }
    if (AgentProviderChoice::kimiRungEnabled(inputs.environment))
        if (auto provider = kimi(inputs, keys.key("MOONSHOT_API_KEY", "moonshot-api-key")))
            rungs.push_back({"kimi-k3", provider});
    // A single rung has nothing to fall back to. With Kimi alone the count is 1, so resolve gets
    // null and goes on to its single-provider loop.
    if (rungs.size() < 2)
        return nullptr;
    return std::make_shared<FallbackAgentProvider>(
        std::move(rungs),
        [](const std::string& from, const std::string& to, const std::string& reason) {
            ModelEscalationLog::session().record(from, to, reason);
        });
}

std::shared_ptr<AgentReplyProviding> AgentProviderFactory::resolve(const Inputs& inputs) {
    // Comes before the relay checks, so a test run gets null even when a relay is supplied.
    if (inputs.isTesting)
        return nullptr;
    if (inputs.relay)
        return inputs.relay;
    if (auto config =
            InferenceRelayConfig::resolve(inputs.relayWorkspaceID, inputs.relayAccessTokenProvider,
                                          inputs.environment, inputs.infoDictionary, inputs.policy))
        return std::make_shared<InferenceRelayProvider>(*config, inputs.transports.stream,
                                                        *inputs.transports.sleeper);
    // selfHost reads the environment without consulting the policy, so this return is what keeps
    // the self-hosted backend, too, out of the other data modes. Keep it above the chain and the
    // loop.
    if (!inputs.policy.allowsClientModelProviderKeys())
        return nullptr;
    // Naming a provider skips the chain, since a chain could answer with a different one.
    // Anthropic has no rung, so when an OpenAI key is also present its turn comes only if the
    // chain is switched off or a provider is named.
    if (!AgentProviderChoice::fallbackSwitchedOff(inputs.environment) &&
        !AgentProviderChoice::providerNamed(inputs.environment))
        if (auto chain = fallbackChain(inputs))
            return chain;

    const auto keys = keyLookup(inputs);
    for (auto backend : AgentProviderChoice::order(inputs.environment)) {
        switch (backend) {
            case AgentProviderBackend::selfhost:
                if (auto provider = selfHost(inputs))
                    return provider;
                // Leaves the switch, not the loop: an unconfigured backend passes the turn to the
                // next in the order.
                break;
            case AgentProviderBackend::kimi:
                if (auto provider = kimi(inputs, keys.key("MOONSHOT_API_KEY", "moonshot-api-key")))
                    return provider;
                break;
            case AgentProviderBackend::anthropic:
                if (auto settings = AnthropicSettings::fromEnvironment(
                        keys.key("ANTHROPIC_API_KEY", "anthropic-api-key"), inputs.environment))
                    return std::make_shared<AnthropicProvider>(*settings, inputs.transports.data,
                                                               inputs.transports.stream,
                                                               *inputs.transports.sleeper);
                break;
            case AgentProviderBackend::openai:
                if (auto settings = OpenAISettings::fromEnvironment(
                        keys.key("OPENAI_API_KEY", "openai-api-key"), inputs.environment))
                    return std::make_shared<OpenAIProvider>(*settings, inputs.transports.data,
                                                            inputs.transports.stream,
                                                            *inputs.transports.sleeper);
                break;
        }
    }
    return nullptr;
}

}  // namespace velnor
