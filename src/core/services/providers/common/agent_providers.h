#pragma once

// The three provider interfaces. Streaming operations are written as producers: a blocking call
// on the stream's own worker that hands each item to `emit`, returns when the stream ended well
// and throws when it failed; `stop` is the consumer ending the stream. The channel-returning
// forms wrap these producers.

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "core/foundation/error.h"
#include "core/platform/concurrency/async_channel.h"
#include "core/services/providers/common/agent_messaging.h"

namespace velnor {

using StreamEmit = std::function<void(StreamOutput)>;
using TextEmit = std::function<void(std::string)>;
using CompletionResult = std::pair<AgentMessage, std::optional<ChatUsage>>;

class AgentCompleting {
  public:
    virtual ~AgentCompleting() = default;
    virtual CompletionResult completion(const std::vector<AgentMessage>& messages,
                                        const std::vector<ToolSpec>& tools,
                                        const KimiAgentConfig& config, std::stop_token stop) = 0;
};

class AgentStreamingCompleting {
  public:
    virtual ~AgentStreamingCompleting() = default;
    virtual void produceCompletionStream(const std::vector<AgentMessage>& messages,
                                         const std::vector<ToolSpec>& tools,
                                         const KimiAgentConfig& config, const StreamEmit& emit,
                                         std::stop_token stop) = 0;
};

class AgentReplyProviding {
  public:
    virtual ~AgentReplyProviding() = default;
    virtual void produceReply(const std::string& system, const std::vector<AgentTurn>& history,
                              const TextEmit& emit, std::stop_token stop) = 0;
    // The usage of the reply streamed last; none unless a provider records it. With several
    // replies at once "last" is anybody's: a caller that needs its own reply's usage uses
    // produceMeasuredReply.
    virtual std::optional<AgentReplyUsage> reportedUsage() { return std::nullopt; }
    // Streams one reply like produceReply and hands back what that reply's own stream spent;
    // none when the provider does not measure.
    virtual std::optional<AgentReplyUsage> produceMeasuredReply(
        const std::string& system, const std::vector<AgentTurn>& history, const TextEmit& emit,
        std::stop_token stop) {
        produceReply(system, history, emit, stop);
        return reportedUsage();
    }

    // Consumes the reply to its end; a failure of the stream passes unchanged.
    std::string generateReply(const std::string& system, const std::vector<AgentTurn>& history,
                              std::stop_token stop = {}) {
        std::string text;
        produceReply(
            system, history, [&](std::string chunk) { text += chunk; }, stop);
        return text;
    }
};

// The stream of one completion, produced on a worker of its own that starts at once; the
// consumer ending the stream cancels the work. The provider is kept alive by the stream.
inline AsyncChannel<StreamOutput> streamCompletion(
    std::shared_ptr<AgentStreamingCompleting> provider, std::vector<AgentMessage> messages,
    std::vector<ToolSpec> tools, KimiAgentConfig config) {
    return AsyncChannel<StreamOutput>::start(
        [provider = std::move(provider), messages = std::move(messages), tools = std::move(tools),
         config = std::move(config)](ChannelSender<StreamOutput>& sender) {
            provider->produceCompletionStream(
                messages, tools, config,
                [&](StreamOutput item) {
                    if (!sender.push(std::move(item)))
                        throw CancelledError();
                },
                sender.stopToken());
        });
}

// The stream of one plain reply, as `streamCompletion`.
inline AsyncChannel<std::string> streamReply(std::shared_ptr<AgentReplyProviding> provider,
                                             std::string system, std::vector<AgentTurn> history) {
    return AsyncChannel<std::string>::start(
        [provider = std::move(provider), system = std::move(system),
         history = std::move(history)](ChannelSender<std::string>& sender) {
            provider->produceReply(
                system, history,
                [&](std::string chunk) {
                    if (!sender.push(std::move(chunk)))
                        throw CancelledError();
                },
                sender.stopToken());
        });
}

}  // namespace velnor
