#pragma once

#include "core/services/providers/common/agent_providers.h"
#include "core/services/providers/common/provider_http.h"
#include "core/services/providers/openai/openai_settings.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velnor {

// A user-run chat-completions server (vLLM, SGLang and the like). One attempt per request, no
// retry. With a stream transport its turns and replies stream ("stream": true, the chat-completions
// event stream); without one they arrive whole.
class SelfHostProvider final : public AgentCompleting,
                               public AgentStreamingCompleting,
                               public AgentReplyProviding {
  public:
    // Why the token may not go to `url`, or nothing when it may (loopbackCredentialRefusal by
    // default: over plain http to a loopback port, only to a server of this user).
    using CredentialRouteCheck = std::function<std::optional<std::string>(std::string_view url)>;

    SelfHostProvider(SelfHostSettings settings, DataTransport transport,
                     StreamTransport streamTransport = {},
                     CredentialRouteCheck credentialRouteCheck = {});

    const SelfHostSettings& settings() const { return settings_; }

    CompletionResult completion(const std::vector<AgentMessage>& messages,
                                const std::vector<ToolSpec>& tools, const KimiAgentConfig& config,
                                std::stop_token stop) override;
    // A stream that ends without "[DONE]" or carries an error payload fails; its unfinished tool
    // calls are never delivered.
    void produceCompletionStream(const std::vector<AgentMessage>& messages,
                                 const std::vector<ToolSpec>& tools, const KimiAgentConfig& config,
                                 const StreamEmit& emit, std::stop_token stop) override;
    void produceReply(const std::string& system, const std::vector<AgentTurn>& history,
                      const TextEmit& emit, std::stop_token stop) override;

  private:
    ProviderRequest request(const std::vector<AgentMessage>& messages,
                            const std::vector<ToolSpec>& tools, bool stream) const;

    SelfHostSettings settings_;
    DataTransport transport_;
    StreamTransport streamTransport_;
    CredentialRouteCheck credentialRouteCheck_;
};

}  // namespace velnor
