#pragma once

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
    OpenAIProvider(OpenAISettings settings, DataTransport transport,
                   StreamTransport streamTransport, Sleeper& sleeper);

    const OpenAISettings& settings() const { return settings_; }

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

    OpenAISettings settings_;
    DataTransport transport_;
    StreamTransport streamTransport_;
    Sleeper& sleeper_;
};

// Reads the data lines of a Chat Completions reply stream into text chunks; shared by the OpenAI
// and Moonshot reply streams. Ends at "[DONE]"; throws on an error payload and on a body that ends
// without "[DONE]" (`vendor` names the service in that error).
void readChatReplyStream(ByteChunkStream& body, const TextEmit& emit, std::stop_token stop,
                         const std::string& vendor);

}  // namespace velnor
