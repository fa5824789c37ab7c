/*
 * Chooses which agent answers a user's text, runs that agent's tool loop and reports the result.
 * AgentRouter looks for a mentioned role agent, resolveResponder falls back to the preferred
 * member or the coordinator, and definition turns the choice into what the loop needs. run then
 * ties these together with an optional budget shared by loop and executor, emits events for the
 * start and the end, and tests the validity gate between steps, so that work no longer valid ends
 * in CancelledError.
 */
#include "core/services/runtime/agent_orchestrator.h"

#include <limits>

#include "core/agents/agent_org_catalog.h"
#include "core/agents/agent_skill_assignment.h"
#include "core/agents/chief_of_staff_identity.h"
#include "core/models/skill_catalog.h"
#include "core/platform/text/text.h"
#include "core/services/providers/common/secret_redaction.h"
#include "core/services/runtime/orchestrator_executor.h"

namespace velnor {

namespace {

using Event = AgentActivityEvent;

// The order is the precedence in routing: a text that mentions both research and qa goes to
// research. The coordinator is absent because it is the fallback.
constexpr std::array kRoleAgents{AgentKind::research, AgentKind::delivery, AgentKind::qa,
                                 AgentKind::risk};

bool mentions(AgentKind kind, const std::string& normalizedText) {
    const auto display = ChiefOfStaffIdentity::normalized(displayName(kind));
    const auto firstWord = display.substr(0, display.find(' '));
    for (const auto& token : {ChiefOfStaffIdentity::normalized(rawValue(kind)), display, firstWord})
        if (ChiefOfStaffIdentity::containsMentionToken(token, normalizedText))
            return true;
    return false;
}

// Negative amounts count as 0. `total` must not be negative, or max - total would overflow. With
// total at max - 5 and an amount of 10, 10 > 5 holds and the result stays at max.
std::int64_t saturatingAdd(std::int64_t total, std::int64_t amount) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    amount = std::max<std::int64_t>(amount, 0);
    return amount > max - total ? max : total + amount;
}

// Fixture mode grants even in a release configuration; local development and unit tests grant only
// outside one, and other modes never do.
bool grantsRosterCapabilities(const EnvironmentPolicy& policy) {
    using K = RuntimeDataMode::Kind;
    if (policy.mode.kind == K::qaFixtures)
        return true;
    return (policy.mode.kind == K::localDevelopment || policy.mode.kind == K::unitTest) &&
           !policy.isReleaseConfiguration;
}

}  // namespace

RoutingDecision AgentRouter::route(std::string_view userText) {
    const auto normalized = ChiefOfStaffIdentity::normalized(userText);
    for (auto kind : kRoleAgents)
        if (mentions(kind, normalized))
            return {RoutingDecision::Direct{kind}};
    return {RoutingDecision::Coordinator{}};
}

PreferredResponder::PreferredResponder(const WorkspaceMember& member,
                                       const EnvironmentPolicy& policy)
    : name(member.name),
      role(member.role),
      charter(AgentOrgCatalog::charter(member.name)),
      memberID(member.id) {
    // A member without a catalog department keeps an empty skill list, and a policy without roster
    // grants leaves the capabilities at their default.
    if (AgentOrgCatalog::department(member.name))
        skillIDs = AgentSkillAssignment::skillIDs(member.name, policy);
    if (grantsRosterCapabilities(policy))
        grantedCapabilities = AgentOrgCatalog::grants(member.name);
}

std::vector<std::string> PreferredResponder::skillNames() const {
    std::vector<std::string> names;
    for (const auto& skill : SkillCatalog::skills(skillIDs))
        names.push_back(skill.name);
    return names;
}

std::string ResolvedResponder::name() const {
    if (const auto* kind = std::get_if<AgentKind>(&value))
        return std::string(displayName(*kind));
    return std::get<PreferredResponder>(value).name;
}

std::optional<AgentKind> ResolvedResponder::kind() const {
    if (const auto* kind = std::get_if<AgentKind>(&value))
        return *kind;
    return std::nullopt;
}

ResolvedResponder AgentOrchestrator::resolveResponder(
    std::string_view userText, const std::optional<PreferredResponder>& preferred) {
    // A mention in the text outranks the preferred member, who is considered only when no role
    // agent is named.
    const auto decision = AgentRouter::route(userText);
    if (const auto* direct = std::get_if<RoutingDecision::Direct>(&decision.value))
        return {direct->kind};
    if (!preferred)
        return {AgentKind::velnor};
    // A built-in agent is known by its stable identity first: the coordinator's display name can
    // be changed, its identity cannot.
    if (preferred->memberID) {
        if (*preferred->memberID == ChiefOfStaffIdentity::stableID())
            return {AgentKind::velnor};
        for (auto kind : kRoleAgents)
            if (*preferred->memberID == seedID(kind))
                return {kind};
    }
    // Names are compared without regard to case, as a last resort when no ID matched; a member
    // that fits no built-in name answers as itself.
    const auto lowered = text::lowercased(preferred->name);
    for (auto kind : allAgentKinds) {
        // A member whose identity is known and is not the coordinator's does not become the
        // coordinator by carrying its default name.
        if (kind == AgentKind::velnor && preferred->memberID)
            continue;
        if (lowered == text::lowercased(displayName(kind)))
            return {kind};
    }
    return {*preferred};
}

AgentDefinition AgentOrchestrator::definition(const ResolvedResponder& responder) {
    if (auto kind = responder.kind())
        return AgentRegistry::definition(*kind);
    const auto& p = std::get<PreferredResponder>(responder.value);
    return AgentRegistry::fallbackGeneric(p.name, p.role, p.charter, p.skillIDs,
                                          p.grantedCapabilities);
}

OrchestratorResult AgentOrchestrator::run(const std::string& userText, std::stop_token stop) const {
    const auto responder = resolveResponder(userText, preferredResponder);
    const auto agent = definition(responder);

    // Stays null when neither limit is set. With 8 iterations and no token limit the budget is (8,
    // int64 max), so in practice only the iterations can run out.
    std::shared_ptr<AgentRunBudget> budget;
    if (maxTotalIterations || maxTotalTokens) {
        constexpr auto unlimited = std::numeric_limits<std::int64_t>::max();
        budget = std::make_shared<AgentRunBudget>(maxTotalIterations.value_or(unlimited),
                                                  maxTotalTokens.value_or(unlimited));
    }
    auto executor =
        std::make_shared<OrchestratorExecutor>(provider, context, confirm, 0, maxDelegationDepth,
                                               connector, budget, messenger, events, validityGate);
    AgentToolLoop loop(provider, agent, executor, std::nullopt, 6, budget, events, validityGate,
                       confirm);

    // The gate is tested on both sides of emit, because the workspace may be closed or the run
    // stopped while the event is handled.
    auto emitEvent = [&](const Event& event) {
        validityGate.check(stop);
        if (!events)
            return;
        events->emit(event);
        validityGate.check(stop);
    };

    AgentToolLoopResult loopResult;
    try {
        validityGate.check(stop);
        emitEvent(Event::Routed{agent.name});
        auto messages = context->recentHistoryFor(historyLimit, agent.name);
        messages.push_back(AgentMessage::user(userText));
        loopResult = loop.run(messages, stop);
    } catch (const CancelledError&) {
        // Emitted directly, because emitEvent would test the stop token again and throw before
        // sending. A stopped run in a valid workspace is thus reported, while a closed one ends
        // silently.
        if (validityGate.isValid() && events)
            events->emit(Event::Finished{{Event::RunOutcome::Cancelled{}}});
        throw CancelledError();
    } catch (const std::exception& error) {
        if (validityGate.isValid() && events)
            events->emit(Event::Finished{{Event::RunOutcome::Failed{redactedDescription(error)}}});
        // A failure keeps its own type for the caller as long as the gate is valid; afterwards it
        // counts as a cancellation.
        if (validityGate.isValid())
            throw;
        throw CancelledError();
    }

    std::optional<BudgetReport> report;
    if (budget)
        report = budget->report();
    validityGate.check(stop);
    // Running out of budget is not an error: the loop's final text is still returned, with the
    // reason in budgetStopReason.
    if (report && report->stopReason)
        emitEvent(Event::Finished{{Event::RunOutcome::BudgetExhausted{}}});
    else
        emitEvent(Event::Finished{{Event::RunOutcome::Completed{}}});
    validityGate.check(stop);

    OrchestratorResult result;
    // A roster member has no AgentKind, so the coordinator's is reported and responderName tells
    // who answered.
    result.responder = responder.kind().value_or(AgentKind::velnor);
    result.responderName = responder.name();
    result.finalText = loopResult.finalText;
    result.hitIterationCap = loopResult.hitIterationCap;
    // The budget's report takes precedence, since the executor holds the same budget; the loop's
    // own usages are summed only without one.
    if (report) {
        result.totalTokens = report->tokens;
        result.promptTokens = report->promptTokens;
        result.completionTokens = report->completionTokens;
        result.totalIterations = report->iterations;
        result.budgetStopReason = report->stopReason;
    } else {
        for (const auto& usage : loopResult.usages) {
            result.totalTokens = saturatingAdd(result.totalTokens, usage.totalTokens);
            result.promptTokens = saturatingAdd(result.promptTokens, usage.promptTokens);
            result.completionTokens =
                saturatingAdd(result.completionTokens, usage.completionTokens);
        }
        result.totalIterations = loopResult.iterations;
    }
    return result;
}

}  // namespace velnor
