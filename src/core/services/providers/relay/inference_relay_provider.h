#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/concurrency/clock.h"
#include "core/services/providers/common/agent_providers.h"
#include "core/services/providers/common/provider_http.h"
#include "core/services/providers/relay/inference_relay_config.h"

namespace velnor {

// Usage of the relay's streams. Each stream keeps its own usage and publishes it when it ends;
// the usage of the most recently started stream that has ended wins, so overlapping streams never
// read each other's usage.
class RelayUsageRecorder {
  public:
    std::uint64_t beginRun();
    void publish(std::uint64_t run, const std::optional<ChatUsage>& usage);
    std::optional<ChatUsage> latest() const;

  private:
    mutable std::mutex mutex_;
    std::uint64_t nextRun_ = 0;
    std::uint64_t publishedRun_ = 0;
    std::optional<ChatUsage> value_;
};

// Whether streamed text already reached the consumer, so the final text is not sent twice.
class StreamedTextBox {
  public:
    bool wasDelivered() const {
        std::lock_guard lock(mutex_);
        return delivered_;
    }
    void markDelivered() {
        std::lock_guard lock(mutex_);
        delivered_ = true;
    }

  private:
    mutable std::mutex mutex_;
    bool delivered_ = false;
};

// The model provider of the main road: agent turns stream through the backend's inference relay,
// addressed with the user's own access token and the workspace ID. The token is fetched once per
// stream; a refusal other than a rate limit or a server error (401 and 403 included) ends the
// stream at once.
class InferenceRelayProvider final : public AgentCompleting,
                                     public AgentStreamingCompleting,
                                     public AgentReplyProviding {
  public:
    static constexpr std::string_view noSessionMessage =
        "no signed-in session; the relay requires the user's own access token";

    InferenceRelayProvider(InferenceRelayConfig config, StreamTransport relayTransport,
                           Sleeper& waits);

    // The configuration is fixed at construction. The fields below may be changed afterwards,
    // while no stream runs on the provider (before it is shared): a stream reads them as it goes.
    int maxRetries = 2;
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(120);
    // Opens the relay exchange of each attempt.
    StreamTransport streamTransport;
    // Waits between attempts.
    std::reference_wrapper<Sleeper> sleeper;

    const InferenceRelayConfig& config() const { return config_; }

    ProviderRequest makeRequest(const std::vector<AgentMessage>& messages,
                                const std::vector<ToolSpec>& tools, const KimiAgentConfig& config,
                                const SecretString& token) const;

    void produceCompletionStream(const std::vector<AgentMessage>& messages,
                                 const std::vector<ToolSpec>& tools, const KimiAgentConfig& config,
                                 const StreamEmit& emit, std::stop_token stop) override;
    CompletionResult completion(const std::vector<AgentMessage>& messages,
                                const std::vector<ToolSpec>& tools, const KimiAgentConfig& config,
                                std::stop_token stop) override;
    void produceReply(const std::string& system, const std::vector<AgentTurn>& history,
                      const TextEmit& emit, std::stop_token stop) override;
    std::optional<AgentReplyUsage> reportedUsage() override;
    std::optional<AgentReplyUsage> produceMeasuredReply(const std::string& system,
                                                        const std::vector<AgentTurn>& history,
                                                        const TextEmit& emit,
                                                        std::stop_token stop) override;

    // The wait a refused request asks for: a "Retry-After" number, else the body's
    // "retryAfterSeconds" (inside "error" when that is an object); finite and not negative.
    static std::optional<double> serverRequestedWait(const std::optional<std::string>& header,
                                                     const std::string& body);
    static nlohmann::json relayWire(const AgentMessage& message);

  private:
    InferenceRelayConfig config_;
    std::shared_ptr<RelayUsageRecorder> usage_ = std::make_shared<RelayUsageRecorder>();
};

}  // namespace velnor
