#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/concurrency/clock.h"
#include "core/services/providers/anthropic/anthropic_messages.h"
#include "core/services/providers/common/agent_messaging.h"
#include "core/services/providers/common/agent_providers.h"
#include "core/services/providers/common/provider_http.h"
#include "core/services/providers/common/provider_key_lookup.h"

namespace velnor {

// The client of Anthropic's Messages API.
class AnthropicProvider final : public AgentCompleting,
                                public AgentStreamingCompleting,
                                public AgentReplyProviding {
  public:
    AnthropicProvider(AnthropicSettings settings, DataTransport completionTransport,
                      StreamTransport streamTransport, Sleeper& sleeper);

    // The key is fixed at construction. Every other field may be changed afterwards, while no
    // call runs on the provider (before it is shared): a call reads them as it goes.
    const std::string& apiKey() const { return apiKey_; }
    std::string model;
    std::string baseURL;
    std::int64_t maxTokens;
    std::string version;
    std::int64_t maxRetries;
    // The exchange of the non-streamed completion; the streams keep the one they were made with.
    DataTransport transport;

    // The API key from ANTHROPIC_API_KEY in this process's environment (trimmed), else from the key
    // file "anthropic-api-key" in the user's application-support folder under the key-file rule of
    // ProviderKeyLookup; none otherwise. Reads a file: for configuration time only.
    static std::optional<std::string> resolveKey(
        const EnvironmentPolicy& policy = EnvironmentPolicy::current());

    // One non-streamed completion with the status retry of 429 and 5xx.
    CompletionResult completion(const std::vector<AgentMessage>& messages,
                                const std::vector<ToolSpec>& tools, const KimiAgentConfig& config,
                                std::stop_token stop) override;

    // One streamed completion, item by item through `emit`; returns when the stream ended well
    // and throws otherwise (a cut stream or an error event included).
    void produceCompletionStream(const std::vector<AgentMessage>& messages,
                                 const std::vector<ToolSpec>& tools, const KimiAgentConfig& config,
                                 const StreamEmit& emit, std::stop_token stop) override;

    // A plain streamed reply. A reply cut off before "message_stop", or interrupted by an error
    // event, ends with an error rather than passing for a whole answer.
    void produceReply(const std::string& system, const std::vector<AgentTurn>& history,
                      const TextEmit& emit, std::stop_token stop) override;

    ProviderRequest makeRequest(bool stream, const std::vector<AgentMessage>& messages,
                                const std::vector<ToolSpec>& tools) const;

  private:
    StreamExchange open(const ProviderRequest& request, std::stop_token stop) const;

    std::string apiKey_;
    StreamTransport streamTransport_;
    Sleeper& sleeper_;
};

}  // namespace velnor
