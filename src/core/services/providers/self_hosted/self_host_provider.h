#pragma once

#include "core/services/providers/common/agent_providers.h"
#include "core/services/providers/common/provider_http.h"
#include "core/services/providers/openai/openai_settings.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velnor {

// A user-run chat-completions server (vLLM, SGLang and the like). One attempt per request, no
// retry. It does not stream: a turn is one completion, and a reply is that completion's text
// delivered as a single piece.
class SelfHostProvider final : public AgentCompleting, public AgentReplyProviding {
  public:
    // Why the token may not go to `url`, or nothing when it may. By default it goes over https,
    // or over plain http only to a loopback port of a server of this user
    // (loopbackCredentialRefusal). A refusal fails the request unsent as `tokenWithheld`, with
    // that reason.
    using CredentialRouteCheck = std::function<std::optional<std::string>(std::string_view url)>;

    SelfHostProvider(SelfHostSettings settings, DataTransport completionTransport,
                     CredentialRouteCheck credentialRouteCheck = {});

    // The server is fixed at construction. The other fields may be changed afterwards, while no
    // call runs on the provider (before it is shared): a call reads them as it goes.
    const std::string& baseURL() const { return baseURL_; }
    std::string model;
    std::optional<std::string> token;
    std::int64_t maxTokens;
    DataTransport transport;

    CompletionResult completion(const std::vector<AgentMessage>& messages,
                                const std::vector<ToolSpec>& tools, const KimiAgentConfig& config,
                                std::stop_token stop) override;
    void produceReply(const std::string& system, const std::vector<AgentTurn>& history,
                      const TextEmit& emit, std::stop_token stop) override;

  private:
    ProviderRequest request(const std::vector<AgentMessage>& messages,
                            const std::vector<ToolSpec>& tools) const;

    std::string baseURL_;
    CredentialRouteCheck credentialRouteCheck_;
};

}  // namespace velnor
