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
// retry. It does not stream: a turn is one completion, and a reply is that completion's text
// delivered as a single piece.
class SelfHostProvider final : public AgentCompleting, public AgentReplyProviding {
  public:
    // Why the token may not go to `url`, or nothing when it may (loopbackCredentialRefusal by
    // default: over plain http to a loopback port, only to a server of this user).
    using CredentialRouteCheck = std::function<std::optional<std::string>(std::string_view url)>;

    SelfHostProvider(SelfHostSettings settings, DataTransport transport,
                     CredentialRouteCheck credentialRouteCheck = {});

    const SelfHostSettings& settings() const { return settings_; }

    CompletionResult completion(const std::vector<AgentMessage>& messages,
                                const std::vector<ToolSpec>& tools, const KimiAgentConfig& config,
                                std::stop_token stop) override;
    void produceReply(const std::string& system, const std::vector<AgentTurn>& history,
                      const TextEmit& emit, std::stop_token stop) override;

  private:
    ProviderRequest request(const std::vector<AgentMessage>& messages,
                            const std::vector<ToolSpec>& tools) const;

    SelfHostSettings settings_;
    DataTransport transport_;
    CredentialRouteCheck credentialRouteCheck_;
};

}  // namespace velnor
