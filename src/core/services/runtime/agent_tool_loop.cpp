/*
 * Drives the conversation between a model and its tools until the model answers without a tool
 * call. Each turn reserves budget, sends the transcript and the offered tools, records usage, then
 * appends the reply and one result per tool call, which the next turn sends back. When the turns
 * or the budget run out, one last call without tools forces an answer. A Run object holds
 * everything that changes, while the loop itself stays constant. The validity gate is consulted
 * around nearly every outside call, so a run that is no longer wanted stops early by exception.
 */
#include "core/services/runtime/agent_tool_loop.h"

#include <set>
#include <utility>

#include "core/foundation/log.h"
#include "core/services/runtime/tool_catalog.h"

namespace velnor {

namespace {

using Event = AgentActivityEvent;

// Failure is recognised by the text's opening alone, since executors return plain strings. It
// affects only the success flag of the ToolFinished event; the model gets the text either way.
bool isFailedResult(std::string_view result) {
    return result.starts_with("Error:") || result.starts_with("Not ");
}

// A model (or a parser) may repeat a call identifier; each identifier runs once, the first wins.
// Within one message a repeat is dropped; across turns the run answers it without running it.
void dropRepeatedCallIDs(AgentMessage& message) {
    if (!message.toolCalls)
        return;
    // The order of first appearance is kept: ids a, b, a become a, b.
    std::set<std::string> seen;
    std::vector<AgentToolCall> unique;
    for (auto& call : *message.toolCalls)
        if (seen.insert(call.id).second)
            unique.push_back(std::move(call));
    message.toolCalls = std::move(unique);
}

}  // namespace

// The fallback reads definition_.config, the member, because the parameter has already been moved
// from; this needs definition_ to be declared before config_, as members are initialised in
// declaration order. A negative maxIterations becomes 0, which skips the loop and goes straight to
// the forced answer.
AgentToolLoop::AgentToolLoop(std::shared_ptr<AgentCompleting> provider, AgentDefinition definition,
                             std::shared_ptr<AgentToolExecuting> executor,
                             std::optional<KimiAgentConfig> config, int maxIterations,
                             std::shared_ptr<AgentRunBudget> budget,
                             std::shared_ptr<AgentActivitySink> events,
                             AgentExecutionValidityGate validityGate, AgentToolConfirm confirm)
    : provider_(std::move(provider)),
      definition_(std::move(definition)),
      executor_(std::move(executor)),
      config_(config ? std::move(*config) : definition_.config),
      maxIterations_(maxIterations < 0 ? 0 : maxIterations),
      confirm_(std::move(confirm)),
      validityGate_(std::move(validityGate)),
      budget_(std::move(budget)),
      events_(std::move(events)),
      clock_(&SystemClock::shared()) {}

// The state of one run, kept in the run's own frame.
class AgentToolLoop::Run {
  public:
    Run(const AgentToolLoop& loop, std::stop_token stop) : loop_(loop), stop_(std::move(stop)) {}

    AgentToolLoopResult run(const std::vector<AgentMessage>& messages) {
        transcript_.push_back(AgentMessage::system(loop_.definition_.systemPrompt));
        transcript_.insert(transcript_.end(), messages.begin(), messages.end());

        // A tool the agent lists but lacks the capability for is not shown to the model at all.
        for (auto& spec : ToolCatalog::specs(loop_.definition_.toolNames))
            if (isToolGranted(spec.name, loop_.definition_.grantedCapabilities))
                offered_.push_back(std::move(spec));

        // A refused reservation leaves the loop rather than failing, so the run still ends with an
        // answer. With maxIterations_ at 3, k takes 0, 1 and 2, and a reply without calls at k = 1
        // reports 2 iterations.
        for (int k = 0; k < loop_.maxIterations_; ++k) {
            check();
            if (loop_.budget_ && !loop_.budget_->reserveIteration())
                break;
            auto [message, usage] = complete();
            recordUsage(usage);
            // Both id passes must finish before the message is stored: the results added later
            // carry call.id, and it has to match the id in the stored reply.
            dropRepeatedCallIDs(message);
            renameSynthesizedRepeats(message, k);
            transcript_.push_back(message);
            if (!message.toolCalls || message.toolCalls->empty()) {
                check();
                return AgentToolLoopResult{message.content.value_or(""), std::move(transcript_),
                                           k + 1, std::move(usages_), false};
            }
            for (const auto& call : *message.toolCalls)
                handle(call);
        }
        return forceFinalAnswer();
    }

  private:
    // Has no result to test, so it can end the run only by throwing. stillWanted asks the same
    // question as a bool, for catch blocks that must choose between the original error and
    // CancelledError.
    void check() const { loop_.validityGate_.check(stop_); }
    bool stillWanted() const { return !stop_.stop_requested() && loop_.validityGate_.isValid(); }

    void emitEvent(const Event& event) {
        check();
        if (!loop_.events_)
            return;
        // The second check catches a stop that arrived while the sink was handling the event.
        loop_.events_->emit(event);
        check();
    }

    void recordUsage(const std::optional<ChatUsage>& usage) {
        check();
        if (usage)
            usages_.push_back(*usage);
        check();
        if (loop_.budget_)
            loop_.budget_->record(usage);
        check();
    }

    void answer(const AgentToolCall& call, std::string result) {
        transcript_.push_back(AgentMessage::toolResult(call.id, call.name, std::move(result)));
    }

    // An id the parser made up (the server sent none) is the tool's name and position, the same
    // every turn: such a call is a new one, so it gets an id of its own in this run before the
    // run-wide check. Ids the server chose are left as they are.
    void renameSynthesizedRepeats(AgentMessage& message, int turn) const {
        if (!message.toolCalls)
            return;
        // The new name must clash neither with ids handled earlier nor with others in this
        // message. If "x_0" was handled before and comes back with turn 2, it becomes "x_0_turn2",
        // with underscores added while that is taken.
        std::set<std::string> inMessage;
        for (const auto& call : *message.toolCalls)
            inMessage.insert(call.id);
        for (auto& call : *message.toolCalls) {
            if (!call.idSynthesized || !handledIDs_.contains(call.id))
                continue;
            std::string renamed = call.id + "_turn" + std::to_string(turn);
            while (handledIDs_.contains(renamed) || inMessage.contains(renamed))
                renamed += "_";
            inMessage.insert(renamed);
            call.id = std::move(renamed);
        }
    }

    // Every normal return leaves exactly one result for the call in the transcript. Refusals are
    // answered as text, so the model can react and the run goes on. The id is marked as handled
    // before the permission tests, so a refused call that is repeated is not reconsidered.
    void handle(const AgentToolCall& call) {
        check();
        const auto& definition = loop_.definition_;
        // A call delivered again (in a later turn too) must not run the tool a second time.
        if (!handledIDs_.insert(call.id).second) {
            answer(call, "Not executed: this tool call was already handled.");
            return;
        }
        // Models can name tools they were not offered, so permission and capability are tested
        // again here.
        if (!definition.toolNames.count(call.name)) {
            emitEvent(Event::ToolRefused{
                call.id, call.name, {Event::RefusalReason::NotPermittedForAgent{}}});
            answer(call, "Error: tool '" + call.name + "' is not permitted for this agent.");
            return;
        }
        if (auto capability = requiredCapability(call.name);
            capability && !definition.grantedCapabilities.count(*capability)) {
            check();
            log::emit(log::Level::error, logCategory,
                      "Refused tool '{}': capability '{}' is not granted to agent '{}'", call.name,
                      *capability, definition.name);
            emitEvent(Event::ToolRefused{
                call.id, call.name, {Event::RefusalReason::CapabilityNotGranted{*capability}}});
            answer(call, "Error: capability '" + *capability + "' is not granted to agent '" +
                             definition.name + "'.");
            return;
        }
        if (ToolCatalog::isSideEffectful(call.name)) {
            check();
            // Without a confirm callback the action counts as declined. The call can wait on a
            // person, hence the check straight after it.
            const bool approved = loop_.confirm_ && loop_.confirm_(call, stop_);
            check();
            if (!approved) {
                emitEvent(
                    Event::ToolRefused{call.id, call.name, {Event::RefusalReason::UserDeclined{}}});
                answer(call, "Not executed: the user declined this action.");
                return;
            }
        }
        emitEvent(Event::ToolStarted{call.id, call.name,
                                     Event::displaySummaryForArguments(call.arguments)});
        check();
        std::string result;
        if (auto* aware =
                dynamic_cast<CancellationAwareAgentToolExecuting*>(loop_.executor_.get())) {
            // Once the run is unwanted, whatever the executor threw is replaced by CancelledError,
            // so callers see a cancellation and not a tool failure.
            try {
                result = aware->executeCancellably(call, definition.id, stop_);
            } catch (...) {
                if (stillWanted())
                    throw;
                throw CancelledError();
            }
        } else {
            result = loop_.executor_->execute(call, definition.id, stop_);
        }
        check();
        // The event must be built before answer, which moves result away.
        emitEvent(Event::ToolFinished{call.id, call.name, Event::displaySummaryForResult(result),
                                      !isFailedResult(result)});
        answer(call, std::move(result));
    }

    AgentToolLoopResult forceFinalAnswer() {
        check();
        // The nudge goes into a copy, so the returned transcript does not contain it. The empty
        // tool list leaves the model nothing to call. No iteration is reserved, which lets this
        // call happen after the budget has refused; its tokens are still recorded.
        auto request = transcript_;
        request.push_back(AgentMessage::system(std::string(finalAnswerNudge)));
        CompletionResult completion;
        try {
            completion = loop_.provider_->completion(request, {}, loop_.config_, stop_);
        } catch (...) {
            if (stillWanted())
                throw;
            throw CancelledError();
        }
        recordUsage(completion.second);
        transcript_.push_back(completion.first);
        return AgentToolLoopResult{completion.first.content.value_or(""), std::move(transcript_),
                                   loop_.maxIterations_, std::move(usages_), true};
    }

    // ---- the model turn ----------------------------------------------------------------------

    CompletionResult complete() {
        check();
        auto* streaming = dynamic_cast<AgentStreamingCompleting*>(loop_.provider_.get());
        // Streaming serves only to show text as it arrives, so without an event sink a plain call
        // is enough.
        if (!streaming || !loop_.events_)
            return plainTurn();
        return streamedTurn(*streaming);
    }

    CompletionResult plainTurn() {
        try {
            auto result = loop_.provider_->completion(transcript_, offered_, loop_.config_, stop_);
            check();
            return result;
        } catch (const CancelledError&) {
            throw;
        } catch (...) {
            if (stillWanted())
                throw;
            throw CancelledError();
        }
    }

    // fullText gathers the whole reply for the transcript, while pending holds only the part not
    // yet sent to the sink.
    struct StreamState {
        std::string fullText;
        std::string pending;
        std::optional<Clock::Instant> lastDelivery;
        std::vector<AgentToolCall> toolCalls;
        std::set<std::string> toolCallIDs;
        std::optional<ChatUsage> usage;
    };

    void deliver(StreamState& state) {
        if (state.pending.empty())
            return;
        check();
        loop_.events_->emit(Event::Text{state.pending});
        check();
        state.pending.clear();
        state.lastDelivery = loop_.clock_->monotonicNow();
    }

    void consume(StreamState& state, StreamOutput item) {
        check();
        if (auto* text = std::get_if<OutputText>(&item)) {
            state.fullText += text->text;
            state.pending += text->text;
            // The first piece goes out at once; later ones wait until the interval has passed
            // since the last delivery. If the interval were 50 ms, pieces at 0, 20 and 60 ms would
            // give two events, the second holding the last two pieces. A held piece has no timer:
            // it leaves with a later piece or at the end of the stream.
            const auto now = loop_.clock_->monotonicNow();
            if (state.lastDelivery && now - *state.lastDelivery < streamCoalesceInterval)
                return;
            deliver(state);
        } else if (auto* completed = std::get_if<OutputToolCallCompleted>(&item)) {
            if (state.toolCallIDs.insert(completed->call.id).second)
                state.toolCalls.push_back(std::move(completed->call));
        } else if (auto* usage = std::get_if<OutputUsage>(&item)) {
            // A later usage item replaces the earlier one; they are not summed.
            state.usage = usage->usage;
        }
    }

    CompletionResult streamedTurn(AgentStreamingCompleting& streaming) {
        StreamState state;
        try {
            check();
            streaming.produceCompletionStream(
                transcript_, offered_, loop_.config_,
                [&](StreamOutput item) { consume(state, std::move(item)); }, stop_);
            check();
            deliver(state);
        } catch (...) {
            if (!stillWanted())
                throw CancelledError();
            // The stream itself failed, so text still held back is delivered before the error goes
            // on.
            deliver(state);
            throw;
        }
        // A stream that ended without text or tool calls is no usable reply, so the same
        // transcript is sent again as a plain request.
        if (state.fullText.empty() && state.toolCalls.empty()) {
            check();
            return plainTurn();
        }
        check();
        return {AgentMessage::assistantReply(std::move(state.fullText), std::move(state.toolCalls)),
                state.usage};
    }

    const AgentToolLoop& loop_;
    std::stop_token stop_;
    std::vector<AgentMessage> transcript_;
    std::vector<ToolSpec> offered_;
    std::vector<ChatUsage> usages_;
    std::set<std::string> handledIDs_;
};

AgentToolLoopResult AgentToolLoop::run(const std::vector<AgentMessage>& messages,
                                       std::stop_token stop) const {
    // A fresh Run per call means that handled ids, usage and transcript never carry over. It
    // refers to this loop, which must outlive the call.
    return Run(*this, std::move(stop)).run(messages);
}

}  // namespace velnor
