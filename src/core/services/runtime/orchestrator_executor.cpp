/*
 * Dispatches a tool call by name to the channel context, the outside messenger, a connector or a
 * nested agent loop, and answers bad arguments, unknown names and an absent connector with text
 * the model can read. Delegation builds a child executor one level deeper that shares this one's
 * provider, context, budget, event sink and validity gate, so nested agents draw on the same
 * budget and end with the same run. The gate is checked on both sides of messenger and connector
 * calls, so a run that ended meanwhile gives CancelledError instead of a result. execute wraps
 * executeCancellably and turns whatever it throws into text.
 */
#include "core/services/runtime/orchestrator_executor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/services/providers/common/secret_redaction.h"
#include "core/services/runtime/tool_catalog.h"

namespace velnor {

namespace {

using Event = AgentActivityEvent;

// The `false` switches parse exceptions off, so malformed text and valid JSON that is not an
// object both become an empty object. `{bad` and `[1]` end the same way: callers find their
// members absent and need no error path of their own.
nlohmann::json argumentObject(const std::string& arguments) {
    auto parsed = nlohmann::json::parse(arguments, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return nlohmann::json::object();
    return parsed;
}

// A member of another type counts as absent, so {"to": 5} gives nullopt for "to".
std::optional<std::string> stringMember(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

// A JSON number with an integral value that fits an int.
std::optional<int> integralMember(const nlohmann::json& object, const char* key) {
    // 12 and 12.0 both give 12, while 12.5, "12" and a number beyond the range of int give
    // nullopt.
    auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    if (it->is_number_integer()) {
        // The library keeps non-negative parsed integers as unsigned, and is_number_integer is
        // true for both kinds. They are compared as unsigned because reading 18446744073709551615
        // as a signed value would turn it into -1 and pass the range test.
        if (it->is_number_unsigned()) {
            auto v = it->get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                return std::nullopt;
            return static_cast<int>(v);
        }
        auto v = it->get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(v);
    }
    if (it->is_number_float()) {
        const double v = it->get<double>();
        // The range is tested before the cast, since converting a double outside int's range is
        // undefined behaviour. Truncation exposes fractions: 12.5 becomes 12, differs from the
        // original and is refused.
        if (!std::isfinite(v) || std::trunc(v) != v || v < std::numeric_limits<int>::min() ||
            v > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(v);
    }
    return std::nullopt;
}

// Two known kinds are no valid targets for delegation. They give nullopt just like an unknown
// name, so delegate answers all three with the same invalid-arguments text.
std::optional<AgentKind> specialistKind(const std::string& raw) {
    auto kind = agentKindFromRawValue(raw);
    if (!kind || *kind == AgentKind::velnor || *kind == AgentKind::roster)
        return std::nullopt;
    return kind;
}

}  // namespace

OrchestratorExecutor::OrchestratorExecutor(std::shared_ptr<AgentCompleting> provider,
                                           std::shared_ptr<const AgentChannelContext> context,
                                           AgentToolConfirm confirm, int depth, int maxDepth,
                                           std::shared_ptr<ConnectorExecuting> connector,
                                           std::shared_ptr<AgentRunBudget> budget,
                                           std::shared_ptr<OutboundMessenger> messenger,
                                           std::shared_ptr<AgentActivitySink> events,
                                           AgentExecutionValidityGate validityGate)
    : provider_(std::move(provider)),
      context_(std::move(context)),
      confirm_(std::move(confirm)),
      depth_(depth),
      maxDepth_(maxDepth),
      connector_(std::move(connector)),
      budget_(std::move(budget)),
      messenger_(std::move(messenger)),
      events_(std::move(events)),
      validityGate_(std::move(validityGate)) {}

std::string OrchestratorExecutor::execute(const AgentToolCall& call, const Uuid& agentID,
                                          std::stop_token stop) {
    // Both texts begin with the prefixes that AgentToolExecuting defines for a failed call, "Not "
    // and "Error:"; rewording them must keep those beginnings. The exception's own message is left
    // out of the text.
    try {
        return executeCancellably(call, agentID, std::move(stop));
    } catch (const CancelledError&) {
        return "Not executed: the agent run was cancelled.";
    } catch (...) {
        return "Error: tool execution failed.";
    }
}

std::string OrchestratorExecutor::executeCancellably(const AgentToolCall& call, const Uuid&,
                                                     std::stop_token stop) {
    validityGate_.check(stop);
    const auto& name = call.name;
    if (name == "delegate_to_specialist")
        return delegate(call, stop);
    if (name == "read_channel") {
        validityGate_.check(stop);
        // An absent, fractional, non-numeric or oversized limit falls back to 12. Zero and
        // negative values are not replaced; they reach the context as given.
        const auto limit = integralMember(argumentObject(call.arguments), "limit").value_or(12);
        return context_->readChannelText(limit);
    }
    if (name == "post_message")
        return "Not posted: your reply reaches the channel when you answer. Put the text in your "
               "final answer "
               "instead of calling post_message.";
    if (name == "send_message")
        return sendOutside(call, stop);
    if (std::find(connectorTools.begin(), connectorTools.end(), name) != connectorTools.end()) {
        if (!connector_)
            return name +
                   " is not connected in this build yet \xE2\x80\x94 proceed with what you know "
                   "and note the gap.";
        validityGate_.check(stop);
        // The tool loop puts every side-effectful call to the person before it reaches this
        // executor and drops the declined ones, so such a call arriving here was confirmed.
        const auto approval = ToolCatalog::isSideEffectful(name)
                                  ? ConnectorApproval::confirmedByUser
                                  : ConnectorApproval::notAsked;
        auto outcome = connector_->execute(name, argumentObject(call.arguments), approval, stop);
        // The connector may have run for a long time. If the run ended meanwhile, its text is
        // dropped and CancelledError is thrown, though whatever the connector did stays done.
        validityGate_.check(stop);
        return std::move(outcome.text);
    }
    return "Unknown tool '" + name + "'.";
}

std::string OrchestratorExecutor::sendOutside(const AgentToolCall& call,
                                              const std::stop_token& stop) {
    const auto arguments = argumentObject(call.arguments);
    const auto to = stringMember(arguments, "to");
    const auto body = stringMember(arguments, "body");
    if (!to || !body || to->empty() || body->empty())
        return "Invalid send_message arguments: expected non-empty 'to' and 'body'.";
    validityGate_.check(stop);
    std::string result;
    // Without a messenger the same call goes to a local substitute, so both cases return their
    // text through the same gate checks.
    if (messenger_) {
        result = messenger_->send(*to, *body, stop);
    } else {
        UnconnectedOutboundMessenger unconnected;
        result = unconnected.send(*to, *body, stop);
    }
    // By now the message may already be out; this check withholds the result from an ended run but
    // does not take the message back.
    validityGate_.check(stop);
    return result;
}

void OrchestratorExecutor::emitEvent(const AgentActivityEvent& event, const std::stop_token& stop) {
    // The gate is checked even when there is no sink, so each emitted event is also a point where
    // a cancelled run stops. The second check catches a run that ended while the sink was working.
    validityGate_.check(stop);
    if (!events_)
        return;
    events_->emit(event);
    validityGate_.check(stop);
}

std::string OrchestratorExecutor::delegate(const AgentToolCall& call, std::stop_token stop) {
    validityGate_.check(stop);
    // This bound ends the recursion, because each child gets depth_ + 1. With maxDepth_ 2,
    // executors at depths 0 and 1 may delegate and one at depth 2 refuses.
    if (depth_ >= maxDepth_)
        return "Delegation depth limit reached; answer directly.";
    const auto arguments = argumentObject(call.arguments);
    const auto specialist = stringMember(arguments, "specialist");
    const auto task = stringMember(arguments, "task");
    const auto kind = specialist ? specialistKind(*specialist) : std::nullopt;
    if (!kind || !task)
        return "Invalid delegate_to_specialist arguments.";

    const auto& definition = AgentRegistry::definition(*kind);
    // Passing on confirm_ and budget_ keeps a specialist under the same user approval and the same
    // spending limit as the agent that called it.
    auto child = std::make_shared<OrchestratorExecutor>(provider_, context_, confirm_, depth_ + 1,
                                                        maxDepth_, connector_, budget_, messenger_,
                                                        events_, validityGate_);
    // The 6 is the nested loop's own iteration cap and applies besides the shared budget, so
    // whichever runs out first ends the specialist's work.
    AgentToolLoop loop(provider_, definition, child, std::nullopt, 6, budget_, events_,
                       validityGate_, confirm_);
    const int childDepth = depth_ + 1;
    emitEvent(Event::DelegationStarted{definition.name, childDepth}, stop);

    try {
        // History is read under the specialist's name, with a limit of 8. The task goes in last as
        // a user message, so it is the turn the specialist answers.
        auto messages = context_->recentHistoryFor(8, definition.name);
        messages.push_back(AgentMessage::user(*task));
        auto result = loop.run(messages, stop);
        emitEvent(Event::DelegationFinished{definition.name, childDepth}, stop);
        validityGate_.check(stop);
        return "[" + definition.name + "] " + result.finalText;
    } catch (const CancelledError&) {
        // The sink is called directly because emitEvent checks the gate and could throw again
        // inside the handler. The closing event is sent only while the gate is valid, so an ended
        // run gets no late one.
        if (validityGate_.isValid() && events_)
            events_->emit(Event::DelegationFinished{definition.name, childDepth});
        throw CancelledError();
    } catch (const std::exception& error) {
        if (validityGate_.isValid() && events_)
            events_->emit(Event::DelegationFinished{definition.name, childDepth});
        // The gate is read again after the emit. If the run has ended by now, cancellation takes
        // precedence over the failure text.
        if (!validityGate_.isValid())
            throw CancelledError();
        // A specialist's failure becomes an ordinary tool result, so the delegating agent can
        // carry on without it. The error text goes through redaction first because it enters the
        // model's conversation.
        return "[" + definition.name + "] failed: " + redactedDescription(error);
    }
}

}  // namespace velnor
