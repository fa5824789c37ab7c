#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/platform/concurrency/clock.h"
#include "core/services/providers/common/agent_providers.h"
#include "core/services/providers/common/provider_http.h"
#include "core/services/providers/common/provider_key_lookup.h"
#include "core/services/providers/openai/openai_settings.h"

namespace velnor {

// The client of OpenAI's HTTP API: the Responses API for reasoning calls of the "gpt-5" family,
// Chat Completions for everything else.
class OpenAIProvider final : public AgentCompleting,
                             public AgentStreamingCompleting,
                             public AgentReplyProviding {
  public:
    OpenAIProvider(OpenAISettings settings, DataTransport completionTransport,
                   StreamTransport streamingTransport, Sleeper& sleeper);

    // The key and the model are fixed at construction. The other fields may be changed
    // afterwards, while no call runs on the provider (before it is shared): a call reads them as
    // it goes.
    const std::string& apiKey() const { return apiKey_; }
    const std::string& model() const { return model_; }
    std::string baseURL;
    std::int64_t maxTokens;
    std::optional<double> temperature;
    std::int64_t maxRetries;
    // The exchange of a non-streamed request, and that of a streamed one.
    DataTransport transport;
    StreamTransport streamTransport;
    std::optional<std::string> reasoningEffort;

    // Whether calls go to the Responses API (a "gpt-5" model with a reasoning effort).
    bool usesResponsesAPI() const;

    // The API key from OPENAI_API_KEY in this process's environment (trimmed), else from the key
    // file "openai-api-key" in the user's application-support folder under the key-file rule of
    // ProviderKeyLookup; none otherwise. Reads a file: for configuration time only.
    static std::optional<std::string> resolveKey(
        const EnvironmentPolicy& policy = EnvironmentPolicy::current());

    CompletionResult completion(const std::vector<AgentMessage>& messages,
                                const std::vector<ToolSpec>& tools, const KimiAgentConfig& config,
                                std::stop_token stop) override;
    void produceCompletionStream(const std::vector<AgentMessage>& messages,
                                 const std::vector<ToolSpec>& tools, const KimiAgentConfig& config,
                                 const StreamEmit& emit, std::stop_token stop) override;
    // A plain reply from the Chat Completions stream. A reply cut off before "[DONE]", or carrying
    // an error payload, ends with an error rather than passing for a whole answer.
    void produceReply(const std::string& system, const std::vector<AgentTurn>& history,
                      const TextEmit& emit, std::stop_token stop) override;

  private:
    ProviderRequest makeChatRequest(bool stream, const std::vector<AgentMessage>& messages,
                                    const std::vector<ToolSpec>& tools) const;
    ProviderRequest makeResponsesRequest(bool stream, const std::vector<AgentMessage>& messages,
                                         const std::vector<ToolSpec>& tools) const;

    std::string apiKey_;
    std::string model_;
    Sleeper& sleeper_;
};

// Reads the data lines of a Chat Completions reply stream into text chunks; shared by the OpenAI
// and Moonshot reply streams. Ends at "[DONE]"; throws on an error payload and on a body that ends
// without "[DONE]" (`vendor` names the service in that error).
void readChatReplyStream(ByteChunkStream& body, const TextEmit& emit, std::stop_token stop,
                         const std::string& vendor);

}  // namespace velnor
