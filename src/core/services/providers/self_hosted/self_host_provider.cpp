#include "core/services/providers/self_hosted/self_host_provider.h"

#include "core/platform/http/loopback_listener.h"
#include "core/services/providers/common/chat_completion_reply.h"
#include "core/services/providers/common/provider_text.h"
#include "core/services/providers/kimi/kimi_service_error.h"

namespace velnor {

SelfHostProvider::SelfHostProvider(SelfHostSettings settings, DataTransport transport,
                                   CredentialRouteCheck credentialRouteCheck)
    : settings_(std::move(settings)),
      transport_(std::move(transport)),
      credentialRouteCheck_(credentialRouteCheck ? std::move(credentialRouteCheck)
                                                 : [](std::string_view url) {
                                                       return loopbackCredentialRefusal(url);
                                                   }) {}

ProviderRequest SelfHostProvider::request(const std::vector<AgentMessage>& messages,
                                          const std::vector<ToolSpec>& tools) const {
    ProviderRequest request;
    request.url = settings_.chatURL();
    if (settings_.token) {
        // Checked before every request: the server may have gone and its port been taken since.
        if (auto refusal = credentialRouteCheck_(request.url))
            throw KimiServiceError::transport(std::move(*refusal));
        request.headers.emplace_back("Authorization", "Bearer " + *settings_.token);
    }
    request.headers.emplace_back("Content-Type", "application/json");
    request.body =
        SelfHostSettings::requestBody(settings_.model, settings_.maxTokens, false, messages, tools)
            .dump();
    return request;
}

CompletionResult SelfHostProvider::completion(const std::vector<AgentMessage>& messages,
                                              const std::vector<ToolSpec>& tools,
                                              const KimiAgentConfig&, std::stop_token stop) {
    auto [body, response] = transport_(request(messages, tools), stop);
    if (response.status < 200 || response.status > 299)
        throw KimiServiceError::http(response.status, providers::utf8OrEmpty(body));
    return parseChatCompletion(body);
}

void SelfHostProvider::produceReply(const std::string& system,
                                    const std::vector<AgentTurn>& history, const TextEmit& emit,
                                    std::stop_token stop) {
    auto [message, usage] = completion(replyConversation(system, history), {}, {}, stop);
    if (message.content && !message.content->empty())
        emit(std::move(*message.content));
}

}  // namespace velnor
