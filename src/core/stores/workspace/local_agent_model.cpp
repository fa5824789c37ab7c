#include "core/stores/workspace/local_agent_model.h"

#include "core/services/providers/agent_provider_factory.h"
#include "core/services/providers/common/provider_key_lookup.h"
#include "core/stores/workspace/provider_agent_reply_road.h"

namespace velnor {

std::map<std::string, std::string> LocalAgentModel::processEnvironment() {
    return velnor::processEnvironment();
}

std::shared_ptr<AgentReplyRoad> LocalAgentModel::road(const Inputs& inputs) {
    // The factory decides: the relay first, in every data mode; where client-held keys are not
    // allowed it reads no key at all.
    AgentProviderFactory::Inputs factory;
    factory.environment = inputs.environment;
    factory.allowFileFallback = true;
    factory.policy = inputs.policy;
    factory.applicationSupportDirectory = inputs.applicationSupportDirectory;
    factory.relayWorkspaceID = inputs.workspaceID;
    factory.relayAccessTokenProvider = inputs.accessTokens;
    factory.infoDictionary = inputs.infoDictionary;
    if (inputs.keychain)
        factory.keychain = ProviderKeyLookup::keychainReader(inputs.keychain);
    factory.transports = ProviderTransports::over(inputs.http, inputs.sleeper);
    return ProviderAgentReplyRoad::resolve(factory, inputs.services);
}

}  // namespace velnor
