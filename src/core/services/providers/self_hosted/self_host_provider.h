#pragma once

#include "core/services/providers/common/agent_providers.h"
#include "core/services/providers/common/provider_http.h"
#include "core/services/providers/openai/openai_settings.h"

namespace velnor {

// A user-run chat-completions server (vLLM, SGLang and the like). One attempt per request, no
// retry; its reply "stream" is one completion delivered as a single piece.
class SelfHostProvider final : public AgentCompleting, public AgentReplyProviding {
  public:
    SelfHostProvider(SelfHostSettings settings, DataTransport transport);

    const SelfHostSettings& settings() const { return settings_; }

    CompletionResult completion(const std::vector<AgentMessage>& messages,
                                const std::vector<ToolSpec>& tools, const KimiAgentConfig& config,
                                std::stop_token stop) override;
    void produceReply(const std::string& system, const std::vector<AgentTurn>& history,
                      const TextEmit& emit, std::stop_token stop) override;

  private:
    SelfHostSettings settings_;
    DataTransport transport_;
};

}  // namespace velnor
