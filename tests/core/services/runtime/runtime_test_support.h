/*
 * Supplies test doubles for the parts an agent run talks to: the model provider, the tool executor
 * and the channel context. A test queues answers or streams first, then starts the run, and the
 * provider hands them out in the order they were queued. Requests, tool calls and read limits are
 * stored in public members, so the test can inspect them afterwards. Small builders make the
 * messages, usage figures and agent definition that the scripts need.
 */
#pragma once

// Scripted providers, executors and contexts for driving agent runs in virtual time.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/agents/agent_definition.h"
#include "core/services/providers/common/agent_providers.h"
#include "core/services/runtime/agent_run_services.h"
#include "core/services/runtime/agent_tool_loop.h"

namespace velnor::testing_support {

inline AgentToolCall call(std::string id, std::string name, std::string arguments = "{}") {
    return AgentToolCall{std::move(id), std::move(name), std::move(arguments)};
}

// Without text the content stays unset rather than becoming an empty string, which gives an
// assistant message that holds just tool calls.
inline AgentMessage callsMessage(std::vector<AgentToolCall> calls,
                                 std::optional<std::string> text = std::nullopt) {
    AgentMessage m;
    m.role = AgentRole::assistant;
    m.content = std::move(text);
    m.toolCalls = std::move(calls);
    return m;
}

// The total is derived, so usage(100, 20) reports 120 tokens. The last two fields stay unset.
inline ChatUsage usage(std::int64_t prompt, std::int64_t completion) {
    return ChatUsage{prompt, completion, prompt + completion, std::nullopt, std::nullopt};
}

// Starts from the registry's research agent and replaces four fields, so whatever else a
// definition holds still comes from the registry.
inline AgentDefinition testDefinition(std::set<std::string> tools,
                                      std::set<std::string> grants = {}) {
    AgentDefinition d = AgentRegistry::definition(AgentKind::research);
    d.name = "Tester";
    d.systemPrompt = "You test.";
    d.toolNames = std::move(tools);
    d.grantedCapabilities = std::move(grants);
    return d;
}

// Holds copies of the messages and tools, so a test can look at them after the run has changed or
// dropped its own lists.
struct ProviderRequest {
    std::vector<AgentMessage> messages;
    std::vector<ToolSpec> tools;
    bool streamed = false;
};

// Answers completions from a script; every request is recorded. A step may throw.
class ScriptedProvider : public AgentCompleting {
  public:
    using Step = std::function<CompletionResult(const ProviderRequest&)>;

    // The lambda captures by value because it runs later, when the arguments of this call are
    // gone.
    void answer(AgentMessage message, std::optional<ChatUsage> u = std::nullopt) {
        steps_.push_back([message, u](const ProviderRequest&) {
            return CompletionResult{message, u};
        });
    }
    // Takes a function instead of a fixed answer, for steps that throw or that depend on the
    // request.
    void then(Step step) { steps_.push_back(std::move(step)); }
    // Once the script runs out, every further completion gets this answer.
    void otherwise(AgentMessage message, std::optional<ChatUsage> u = std::nullopt) {
        fallback_ = [message, u](const ProviderRequest&) { return CompletionResult{message, u}; };
    }

    // Records the request, runs the hook, then uses the next step, or the fallback when no step is
    // left. Recording comes first, so a request is kept even if the hook or the step throws.
    CompletionResult completion(const std::vector<AgentMessage>& messages,
                                const std::vector<ToolSpec>& tools, const KimiAgentConfig&,
                                std::stop_token) override {
        requests.push_back({messages, tools, false});
        if (onCall)
            onCall();
        if (steps_.empty()) {
            if (fallback_)
                return fallback_(requests.back());
            // With no fallback set, an unplanned completion throws instead of getting a made-up
            // answer.
            throw std::logic_error("script ran out");
        }
        // The step leaves the queue before it runs, so one that throws is used up and the next
        // completion gets the step after it.
        auto step = std::move(steps_.front());
        steps_.pop_front();
        return step(requests.back());
    }

    std::vector<ProviderRequest> requests;
    std::function<void()> onCall;

  protected:
    std::deque<Step> steps_;
    Step fallback_;
};

// Also streams: each stream script hands out its items (running `beforeItem` first) and may end
// with a failure.
class ScriptedStreamingProvider final : public ScriptedProvider, public AgentStreamingCompleting {
  public:
    // One scripted stream. The hook receives the index of the item about to be emitted, and a null
    // failure means the stream ends normally.
    struct Stream {
        std::vector<StreamOutput> items;
        std::function<void(std::size_t)> beforeItem;
        std::exception_ptr failure;
    };
    void stream(Stream s) { streams_.push_back(std::move(s)); }

    // Takes one queued stream per call, so a test must queue as many as the run will open. Streams
    // have their own queue and leave the completion steps untouched.
    void produceCompletionStream(const std::vector<AgentMessage>& messages,
                                 const std::vector<ToolSpec>& tools, const KimiAgentConfig&,
                                 const StreamEmit& emit, std::stop_token) override {
        requests.push_back({messages, tools, true});
        if (onCall)
            onCall();
        auto s = std::move(streams_.front());
        streams_.pop_front();
        for (std::size_t i = 0; i < s.items.size(); ++i) {
            if (s.beforeItem)
                s.beforeItem(i);
            emit(s.items[i]);
        }
        // Thrown after the last item, so the consumer has already received the partial output.
        // With no items the stream fails straight away.
        if (s.failure)
            std::rethrow_exception(s.failure);
    }

  private:
    std::deque<Stream> streams_;
};

// Records the calls it runs and answers from a function (by default "ok <name>").
class RecordingExecutor : public CancellationAwareAgentToolExecuting {
  public:
    // Forwards to the cancellable form, so a call is recorded once whichever entry point is used.
    std::string execute(const AgentToolCall& c, const Uuid& agentID,
                        std::stop_token stop) override {
        return executeCancellably(c, agentID, stop);
    }
    std::string executeCancellably(const AgentToolCall& c, const Uuid&, std::stop_token) override {
        // Recorded before the answer is computed, so a call whose respond function throws still
        // shows up.
        calls.push_back(c);
        if (respond)
            return respond(c);
        return "ok " + c.name;
    }
    std::vector<AgentToolCall> calls;
    std::function<std::string(const AgentToolCall&)> respond;
};

class StaticContext final : public AgentChannelContext {
  public:
    std::vector<AgentMessage> history;
    std::string channelText = "No prior messages in this channel.";
    // Mutable because readChannelText is const yet has to note the limit it was given.
    mutable std::vector<int> readLimits;

    // Returns the last messages up to the limit, in their stored order. Five messages with limit 2
    // start at index 3, and a limit of zero or less gives none.
    std::vector<AgentMessage> recentHistory(int limit) const override {
        if (limit <= 0)
            return {};
        auto start = history.size() > static_cast<std::size_t>(limit) ? history.end() - limit
                                                                      : history.begin();
        return {start, history.end()};
    }
    // The limit is noted but does not shorten the fixed text.
    std::string readChannelText(int limit) const override {
        readLimits.push_back(limit);
        return channelText;
    }
};

}  // namespace velnor::testing_support
