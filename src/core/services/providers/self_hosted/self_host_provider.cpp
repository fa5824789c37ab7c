/*
 * Sends one chat completion per call to a user-run server and parses the whole answer. Both public
 * calls go through completion(), which builds the request, sends it over `transport` and turns a
 * refused status into an exception. The token is attached in request() only after the route check
 * has agreed to the address.
 */
#include "core/services/providers/self_hosted/self_host_provider.h"

#include "core/platform/http/loopback_listener.h"
#include "core/services/providers/common/chat_completion_reply.h"
#include "core/services/providers/common/provider_text.h"
#include "core/services/providers/kimi/kimi_service_error.h"

namespace velnor {

namespace {

// A token set after construction is held to the rule a token from the environment meets: never
// in clear to another computer; and to a loopback port only when a server of this user listens.
std::optional<std::string> defaultCredentialRefusal(std::string_view url) {
    // The clear-text rule comes first; only an address that passes it is examined for who listens
    // on the loopback port.
    if (SelfHostSettings::tokenWouldTravelInClear(url))
        return std::string(
            "the model server's address is neither https nor this computer, so "
            "its token was not sent");
    return loopbackCredentialRefusal(url);
}

}  // namespace

// An empty check is replaced by the default, so request() can call it without testing it. A check
// that is passed in replaces the default entirely.
SelfHostProvider::SelfHostProvider(SelfHostSettings settings, DataTransport completionTransport,
                                   CredentialRouteCheck credentialRouteCheck)
    : model(std::move(settings.model)),
      token(std::move(settings.token)),
      maxTokens(settings.maxTokens),
      transport(std::move(completionTransport)),
      baseURL_(std::move(settings.baseURL)),
      credentialRouteCheck_(credentialRouteCheck ? std::move(credentialRouteCheck)
                                                 : CredentialRouteCheck(defaultCredentialRefusal)) {
}

ProviderRequest SelfHostProvider::request(const std::vector<AgentMessage>& messages,
                                          const std::vector<ToolSpec>& tools) const {
    ProviderRequest request;
    request.url = SelfHostSettings::chatURL(baseURL_);
    // Without a token there is nothing to protect: the check is skipped and no Authorization
    // header is sent. The check gets the same URL the request will use, and a refusal throws
    // before the transport is called.
    if (token) {
        // Checked before every request: the server may have gone and its port been taken since.
        if (auto refusal = credentialRouteCheck_(request.url))
            throw KimiServiceError::tokenWithheld(std::move(*refusal));
        request.headers.emplace_back("Authorization", "Bearer " + *token);
    }
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = SelfHostSettings::requestBody(model, maxTokens, false, messages, tools).dump();
    return request;
}

CompletionResult SelfHostProvider::completion(const std::vector<AgentMessage>& messages,
                                              const std::vector<ToolSpec>& tools,
                                              const KimiAgentConfig&, std::stop_token stop) {
    // The agent configuration is ignored; model and token limit come from the provider's fields.
    auto [body, response] = transport(request(messages, tools), stop);
    // Anything outside 200 to 299 is an error, redirects included, and its body is never parsed as
    // a completion.
    if (response.status < 200 || response.status > 299)
        throw KimiServiceError::http(response.status, providers::utf8OrEmpty(body));
    return parseChatCompletion(body);
}

void SelfHostProvider::produceReply(const std::string& system,
                                    const std::vector<AgentTurn>& history, const TextEmit& emit,
                                    std::stop_token stop) {
    // A reply is a completion without tools; its usage is discarded here and its errors reach the
    // caller.
    auto [message, usage] = completion(replyConversation(system, history), {}, {}, stop);
    // Missing or empty content emits nothing, and the call still returns normally.
    if (message.content && !message.content->empty())
        emit(std::move(*message.content));
}

}  // namespace velnor
