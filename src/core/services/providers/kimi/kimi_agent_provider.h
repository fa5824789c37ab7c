#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/concurrency/clock.h"
#include "core/services/providers/common/agent_providers.h"
#include "core/services/providers/common/provider_http.h"

namespace velnor {

// The client of the Moonshot (Kimi) chat-completions API: non-streamed completions with retries
// and one model fallback, the event stream, and a plain reply stream.
class KimiAgentProvider final : public AgentCompleting, public AgentReplyProviding {
  public:
    using EventEmit = std::function<void(AgentEvent)>;

    // Nothing when the key is absent or empty (not trimmed).
    static std::optional<KimiAgentProvider> make(const std::optional<std::string>& apiKey,
                                                 DataTransport dataTransport,
                                                 StreamTransport streamTransport, Sleeper& sleeper);

    // The key is fixed at construction; every other field may be changed afterwards.
    const std::string& apiKey() const { return apiKey_; }
    // The reply stream's model, reasoning effort and URL.
    std::string model = "kimi-k3";
    std::string reasoningEffort = "low";
    std::string endpoint = KimiAgentConfig{}.chatEndpoint();
    // The network of the non-streamed completion alone.
    DataTransport dataTransport;

    CompletionResult completion(const std::vector<AgentMessage>& messages,
                                const std::vector<ToolSpec>& tools, const KimiAgentConfig& config,
                                std::stop_token stop) override;
    void produceEvents(const std::vector<AgentMessage>& messages,
                       const std::vector<ToolSpec>& tools, const KimiAgentConfig& config,
                       const EventEmit& emit, std::stop_token stop);
    // A single attempt; a reply cut off before "[DONE]" or carrying an error payload ends with an
    // error.
    void produceReply(const std::string& system, const std::vector<AgentTurn>& history,
                      const TextEmit& emit, std::stop_token stop) override;

    // The Moonshot API key: MOONSHOT_API_KEY trimmed of white space and line breaks, else the
    // private key file "moonshot-api-key" of the user's application-support folder (or of
    // `folder`), else none. The provider factory does its own lookup.
    static std::optional<std::string> resolveKey();
    static std::optional<std::string> resolveKey(
        const Environment& environment, const std::optional<std::filesystem::path>& folder);

    // All waits of one request together stay within the request timeout.
    static constexpr std::chrono::milliseconds waitBudget = std::chrono::seconds(120);

  private:
    KimiAgentProvider(std::string key, DataTransport completionTransport,
                      StreamTransport streamTransport, Sleeper& sleeper);

    ProviderRequest chatRequest(const KimiAgentConfig& config, const std::string& model,
                                bool stream, const std::vector<AgentMessage>& messages,
                                const std::vector<ToolSpec>& tools) const;
    std::pair<std::string, ProviderResponse> send(const KimiAgentConfig& config,
                                                  const std::string& model,
                                                  const std::vector<AgentMessage>& messages,
                                                  const std::vector<ToolSpec>& tools,
                                                  std::stop_token stop) const;
    StreamExchange openStream(const ProviderRequest& request, std::int64_t retriesLeft,
                              std::chrono::milliseconds& waited, std::stop_token stop) const;

    std::string apiKey_;
    StreamTransport streamTransport_;
    Sleeper* sleeper_;
};

// The Moonshot event stream, produced on a worker of its own; the consumer ending the stream
// cancels the work. The provider is kept alive by the stream.
inline AsyncChannel<AgentEvent> streamEvents(std::shared_ptr<KimiAgentProvider> provider,
                                             std::vector<AgentMessage> messages,
                                             std::vector<ToolSpec> tools, KimiAgentConfig config) {
    return AsyncChannel<AgentEvent>::start(
        [provider = std::move(provider), messages = std::move(messages), tools = std::move(tools),
         config = std::move(config)](ChannelSender<AgentEvent>& sender) {
            provider->produceEvents(
                messages, tools, config,
                [&](AgentEvent event) {
                    if (!sender.push(std::move(event)))
                        throw CancelledError();
                },
                sender.stopToken());
        });
}

}  // namespace velnor
