/*
 * Decides whether a parent agent may hand work to a child, and merges what the children report
 * back. The guard runs its checks in a fixed order, throws a refusal at the first that fails, and
 * otherwise returns an authorization holding a narrowed authority and budget. Reports built
 * through make lose their answer unless they completed, satisfies measures them against an output
 * contract, and the reconciler joins them into one result with warnings, disagreements and total
 * usage. JSON conversion and hashing support these types. Nothing is kept between calls: each step
 * works on its arguments alone.
 */
#include "core/agents/policy/agent_delegation_contract.h"

#include <algorithm>

#include "core/agents/policy/policy_json.h"
#include "core/platform/text/text.h"

namespace velnor {

// ---- refusals ---------------------------------------------------------------------------------

namespace {
using RefusalKind = AgentDelegationRefusal::Kind;

// Takes its list by value, so sorting leaves the caller's order alone. Sorting makes the text the
// same for any input order: {"write", "read"} gives "read, write", and an empty list gives an
// empty string.
std::string joinedSorted(std::vector<std::string> values) {
    std::sort(values.begin(), values.end());
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += values[i];
    }
    return out;
}

// Each case reads just the payload fields that the factory of the same name fills in, so a field
// added to a sentence must be set there too. There is no default label, which lets a compiler warn
// about a kind without a case.
std::string refusalSentence(RefusalKind kind, const AgentDelegationRefusal::Payload& p) {
    switch (kind) {
        case RefusalKind::depthLimitReached:
            return "delegation depth " + std::to_string(p.depth) + " exceeds the limit of " +
                   std::to_string(p.limit);
        case RefusalKind::outsideDelegationBoundary:
            return p.parent + " may not delegate to " + p.child +
                   "; re-planning must go through the coordinator";
        case RefusalKind::childNotSelectable:
            // The reason follows the name directly, so it has to be worded to read on from it.
            return p.child + " " + p.reason;
        case RefusalKind::widerAuthorityRequested:
            return "a child may not hold capabilities its parent lacks: " +
                   joinedSorted(p.capabilities);
        case RefusalKind::constraintsWeakened:
            return "the user's constraints were weakened: " + p.reason;
        case RefusalKind::cancelled:
            return "task " + p.taskID.uuidString() + " has been cancelled";
        case RefusalKind::crossWorkspace:
            return "child context belongs to workspace " + p.received.uuidString() +
                   " but the parent runs in " + p.expected.uuidString();
        case RefusalKind::parentDidNotAcceptInput:
            return p.child + " does not accept " + std::string(enumName(p.input)) + " work";
        case RefusalKind::widerBudgetRequested:
            return "a child may not hold a larger budget than its parent's remainder";
    }
    // Reached only by a value that is none of the enumerators; the function still has to return a
    // string then.
    return {};
}

// The machine-readable counterpart of the sentence. The views point at string literals, which live
// for the whole program, so returning them by view leaves nothing dangling.
std::string_view refusalCode(RefusalKind kind) {
    switch (kind) {
        case RefusalKind::depthLimitReached:
            return "depthLimitReached";
        case RefusalKind::outsideDelegationBoundary:
            return "outsideDelegationBoundary";
        case RefusalKind::childNotSelectable:
            return "childNotSelectable";
        case RefusalKind::widerAuthorityRequested:
            return "widerAuthorityRequested";
        case RefusalKind::constraintsWeakened:
            return "constraintsWeakened";
        case RefusalKind::cancelled:
            return "cancelled";
        case RefusalKind::crossWorkspace:
            return "crossWorkspace";
        case RefusalKind::parentDidNotAcceptInput:
            return "parentDidNotAcceptInput";
        case RefusalKind::widerBudgetRequested:
            return "widerBudgetRequested";
    }
    return {};
}
}  // namespace

// The base class is initialised before the members, so the sentence is made from the payload while
// it is still intact; only afterwards is the payload moved into its field.
AgentDelegationRefusal::AgentDelegationRefusal(Kind kind, Payload payload)
    : Error(std::string(refusalCode(kind)), refusalSentence(kind, payload)),
      kind_(kind),
      payload_(std::move(payload)) {}

// With depth 4 and limit 3 the message reads "delegation depth 4 exceeds the limit of 3". Both
// numbers also stay in the payload, so a handler need not parse the text.
AgentDelegationRefusal AgentDelegationRefusal::depthLimitReached(std::int64_t depth,
                                                                 std::int64_t limit) {
    Payload p;
    p.depth = depth;
    p.limit = limit;
    // The braced return picks the two-argument constructor implicitly, which would stop compiling
    // if that constructor were made explicit. The other factories depend on this as well.
    return {Kind::depthLimitReached, std::move(p)};
}

AgentDelegationRefusal AgentDelegationRefusal::outsideDelegationBoundary(std::string parent,
                                                                         std::string child) {
    Payload p;
    p.parent = std::move(parent);
    p.child = std::move(child);
    return {Kind::outsideDelegationBoundary, std::move(p)};
}

AgentDelegationRefusal AgentDelegationRefusal::childNotSelectable(std::string child,
                                                                  std::string reason) {
    Payload p;
    p.child = std::move(child);
    p.reason = std::move(reason);
    return {Kind::childNotSelectable, std::move(p)};
}

AgentDelegationRefusal AgentDelegationRefusal::widerAuthorityRequested(
    std::vector<std::string> capabilities) {
    Payload p;
    p.capabilities = std::move(capabilities);
    return {Kind::widerAuthorityRequested, std::move(p)};
}

// The detail travels in the payload's reason field, which childNotSelectable uses too, so the kind
// must be checked before that field is interpreted.
AgentDelegationRefusal AgentDelegationRefusal::constraintsWeakened(std::string detail) {
    Payload p;
    p.reason = std::move(detail);
    return {Kind::constraintsWeakened, std::move(p)};
}

AgentDelegationRefusal AgentDelegationRefusal::cancelled(const Uuid& taskID) {
    Payload p;
    p.taskID = taskID;
    return {Kind::cancelled, std::move(p)};
}

// Both arguments have the same type, so swapping them compiles and would reverse the message:
// expected is the parent's workspace, received the child context's.
AgentDelegationRefusal AgentDelegationRefusal::crossWorkspace(const Uuid& expected,
                                                              const Uuid& received) {
    Payload p;
    p.expected = expected;
    p.received = received;
    return {Kind::crossWorkspace, std::move(p)};
}

// Carries the child's name because the list of accepted inputs that authorize() searches is the
// child's.
AgentDelegationRefusal AgentDelegationRefusal::parentDidNotAcceptInput(std::string child,
                                                                       AgentInputType input) {
    Payload p;
    p.child = std::move(child);
    p.input = input;
    return {Kind::parentDidNotAcceptInput, std::move(p)};
}

AgentDelegationRefusal AgentDelegationRefusal::widerBudgetRequested() {
    return {Kind::widerBudgetRequested, {}};
}

// ---- guard ------------------------------------------------------------------------------------

AgentChildAuthorization AgentDelegationGuard::authorize(const AgentDelegationRequest& r) const {
    // The limit itself is allowed: with a limit of 3, depth 3 passes and depth 4 is refused. As
    // every check throws, a request that breaks several rules reports only the first one in this
    // order.
    if (depthLimit < r.depth)
        throw AgentDelegationRefusal::depthLimitReached(r.depth, depthLimit);
    // A token of another task says nothing about this one, whatever its version: only the
    // parent task's own token can show that it has not been cancelled. The refusal names the
    // token's task, as every cancellation refusal does.
    if (r.cancellationToken.taskID != r.parentTaskID ||
        r.cancellationToken.version < r.currentCancellationVersion)
        throw AgentDelegationRefusal::cancelled(r.cancellationToken.taskID);
    // The parent's side of the boundary. The child's side is asked further down through
    // acceptsWork, and a failure of either gives the same kind of refusal.
    if (!r.parent.mayDelegate(r.child))
        throw AgentDelegationRefusal::outsideDelegationBoundary(r.parent.canonicalDisplayName,
                                                                r.child.canonicalDisplayName);
    // The reason is optional, so an empty string stands in where the lifecycle offers none.
    if (!isSelectable(r.child.lifecycle))
        throw AgentDelegationRefusal::childNotSelectable(
            r.child.canonicalDisplayName, unavailabilityReason(r.child.lifecycle).value_or(""));
    // The kind of input must be listed by the child explicitly; an empty list therefore refuses
    // every kind.
    const auto& accepted = r.child.acceptedInputs;
    if (std::find(accepted.begin(), accepted.end(), r.inputKind) == accepted.end())
        throw AgentDelegationRefusal::parentDidNotAcceptInput(r.child.canonicalDisplayName,
                                                              r.inputKind);
    // Permission to delegate is not enough: the child must also take work from the parent's
    // department.
    if (!r.child.acceptsWork(r.parent.department))
        throw AgentDelegationRefusal::outsideDelegationBoundary(r.parent.canonicalDisplayName,
                                                                r.child.canonicalDisplayName);

    // The child holds only the parent's approvals for actions its own role needs approved;
    // taking all of the parent's would hand it approvals unrelated to its role.
    const std::set<std::string> childApprovalActions(r.child.actionsRequiringApproval.begin(),
                                                     r.child.actionsRequiringApproval.end());
    // set_intersection needs both ranges sorted the same way, which is why the child's list was
    // first copied into a set. If the child's role needs approval for {"deploy", "refund"} and the
    // parent has recorded {"hire", "refund"}, only "refund" is passed on.
    std::set<std::string> approvalFilter;
    std::set_intersection(childApprovalActions.begin(), childApprovalActions.end(),
                          r.parentAuthority.recordedApprovals.begin(),
                          r.parentAuthority.recordedApprovals.end(),
                          std::inserter(approvalFilter, approvalFilter.end()));
    // The wanted capabilities come from the child's identity, not from a separate field of the
    // request. Putting them in a set also drops duplicates.
    const std::set<std::string> requested(r.child.requestedCapabilities.begin(),
                                          r.child.requestedCapabilities.end());
    const auto narrowed = r.parentAuthority.narrowed(requested, approvalFilter, std::nullopt);
    // The narrowed authority is compared with the parent's again before it is handed out, so this
    // rule does not rest on the narrowing step alone. The list collects the granted capabilities
    // the parent lacks, for the message.
    if (!r.parentAuthority.encompasses(narrowed)) {
        std::vector<std::string> lacking;
        for (const auto& capability : narrowed.grantedCapabilities)
            if (!r.parentAuthority.grantedCapabilities.contains(capability))
                lacking.push_back(capability);
        throw AgentDelegationRefusal::widerAuthorityRequested(std::move(lacking));
    }
    // Activity is judged at the time given in the request, not by a clock read here, so the caller
    // fixes the moment. No single capability is at fault in this case, hence the empty list.
    if (!narrowed.isActive(r.now))
        throw AgentDelegationRefusal::widerAuthorityRequested({});

    // The child gets the result of narrowing the parent's remainder by the requested share, never
    // the share as it was asked for. A result with any scale below 1 is refused, so no child
    // starts with, say, 2000 tokens but 0 tool calls.
    const auto budget = r.parentBudget.narrowed(r.childBudgetShare);
    if (budget.isExhausted())
        throw AgentDelegationRefusal::widerBudgetRequested();

    // Filled by position, so the order must match that of the result type. The user's constraints
    // and the token are passed on as received, which leaves the child bound to the parent task's
    // cancellation.
    return {r.parentRunID, r.childRunID, r.parentTaskID,    r.child.id,         r.depth,
            narrowed,      budget,       r.userConstraints, r.cancellationToken};
}

// A separate step that authorize() does not perform, so callers with a proposed plan have to call
// it themselves. Returning normally means the constraints held. The user's constraints are the
// yardstick and the proposal is what gets measured, so the arguments are not interchangeable.
void AgentDelegationGuard::verifyConstraintsPreserved(
    const AgentMethodConstraints& user, const AgentMethodConstraints& proposed) const {
    if (!user.areHonoured(proposed))
        throw AgentDelegationRefusal::constraintsWeakened(
            "proposed plan does not carry every pinned tool, source, format, order, deadline and "
            "prohibition");
}

// ---- child results ----------------------------------------------------------------------------

AgentRunUsage AgentRunUsage::operator+(const AgentRunUsage& o) const {
    // Tokens and tool calls add up, but the time is the longer of the two, not their sum. For
    // example {100, 20, 2, 30} plus {50, 10, 1, 45} gives {150, 30, 3, 45}.
    return {promptTokens + o.promptTokens, completionTokens + o.completionTokens,
            toolCalls + o.toolCalls, std::max(wallClockSeconds, o.wallClockSeconds)};
}

// Drops the answer text of a run that did not complete, so partial output cannot be taken for a
// finished answer. Evidence, warnings, usage and the other fields are kept, since they still
// describe what happened.
AgentChildResult AgentChildResult::make(AgentChildResult fields) {
    if (fields.status != AgentChildStatus::completed)
        fields.result.clear();
    return fields;
}

namespace {
// Counts the places where a word starts, so runs of spaces and line breaks count once and leading
// or trailing ones not at all: "two  words\n" gives 2, and "re-plan" is one word. Working on code
// points lets separators beyond ASCII be recognised.
std::size_t wordCount(std::string_view text) {
    std::size_t words = 0;
    bool inWord = false;
    for (const char32_t c : text::toCodePoints(text)) {
        const bool separator = text::isWhitespace(c) || text::isNewline(c);
        if (!separator && !inWord)
            ++words;
        inWord = !separator;
    }
    return words;
}
}  // namespace

// Returns the shortfalls as sentences, so an empty list means that the contract is met. A run that
// did not complete gets one entry about its status, and its contents are not examined.
std::vector<std::string> AgentChildResult::satisfies(const AgentOutputContract& contract) const {
    if (status != AgentChildStatus::completed)
        return {"status is " + std::string(enumName(status)) +
                "; the output contract does not apply to a non-success"};
    std::vector<std::string> out;
    // Trimming applies to the test alone: a result of nothing but blanks counts as empty, while
    // the stored text is left unchanged.
    if (text::trimmed(result).empty())
        out.emplace_back("result is empty");
    if (contract.requiresCitations && evidence.empty())
        out.emplace_back("the contract requires citations and no evidence was returned");
    if (contract.requiresRecommendedNextAction && text::trimmed(recommendedNextAction).empty())
        out.emplace_back("the contract requires a recommended next action");
    // Without a maximum there is no word check. The maximum itself is allowed: with 200, a result
    // of 200 words passes and one of 201 is reported.
    if (contract.maximumWords) {
        const auto count = static_cast<std::int64_t>(wordCount(result));
        if (count > *contract.maximumWords)
            out.push_back("result is " + std::to_string(count) + " words, above the " +
                          std::to_string(*contract.maximumWords) + "-word ceiling");
    }
    return out;
}

OrderedJson toJson(const AgentEvidenceItem& v) {
    OrderedJson j = OrderedJson::object();
    j["claim"] = v.claim;
    j["provenance"] = toJson(v.provenance);
    return j;
}

// Reads the same keys that the encoder above writes, so a key must be renamed in both. Fields are
// stored one at a time, so if a later one fails, the earlier ones in out have already been
// overwritten.
void decodeJsonValue(const JsonValue& v, AgentEvidenceItem& out) {
    requireObject(v, "evidence");
    out.claim = required<std::string>(v, "claim");
    out.provenance = required<AgentFactProvenance>(v, "provenance");
}

OrderedJson toJson(const AgentToolCallRecord& v) {
    OrderedJson j = OrderedJson::object();
    j["toolName"] = v.toolName;
    // Written through the optional helper and read back with optional<>, so a call without a
    // capability stays distinct from one with an empty identifier.
    policy_json::putOptional(j, "capabilityID", v.capabilityID);
    j["idempotencyKey"] = v.idempotencyKey;
    j["succeeded"] = v.succeeded;
    j["at"] = policy_json::dateText(v.at);
    return j;
}

void decodeJsonValue(const JsonValue& v, AgentToolCallRecord& out) {
    requireObject(v, "tool call");
    out.toolName = required<std::string>(v, "toolName");
    out.capabilityID = optional<std::string>(v, "capabilityID");
    out.idempotencyKey = required<std::string>(v, "idempotencyKey");
    out.succeeded = required<bool>(v, "succeeded");
    out.at = policy_json::requiredDate(v, "at");
}

OrderedJson toJson(const AgentRunUsage& v) {
    OrderedJson j = OrderedJson::object();
    j["promptTokens"] = v.promptTokens;
    j["completionTokens"] = v.completionTokens;
    j["toolCalls"] = v.toolCalls;
    j["wallClockSeconds"] = v.wallClockSeconds;
    return j;
}

// All four counts are required, so a missing one is not silently taken as 0.
void decodeJsonValue(const JsonValue& v, AgentRunUsage& out) {
    requireObject(v, "usage");
    out.promptTokens = required<std::int64_t>(v, "promptTokens");
    out.completionTokens = required<std::int64_t>(v, "completionTokens");
    out.toolCalls = required<std::int64_t>(v, "toolCalls");
    out.wallClockSeconds = required<std::int64_t>(v, "wallClockSeconds");
}

namespace {
// The toJson overload is chosen by the element type, so any type with such an overload can be
// listed. An empty vector becomes an empty array, not null.
template <typename T>
OrderedJson listJson(const std::vector<T>& values) {
    OrderedJson out = OrderedJson::array();
    for (const auto& value : values)
        out.push_back(toJson(value));
    return out;
}
}  // namespace

OrderedJson toJson(const AgentChildResult& v) {
    OrderedJson j = OrderedJson::object();
    j["runID"] = v.runID.uuidString();
    policy_json::putOptionalUuid(j, "parentRunID", v.parentRunID);
    j["taskID"] = v.taskID.uuidString();
    j["agentID"] = v.agentID.uuidString();
    j["agentDisplayName"] = v.agentDisplayName;
    // The status is stored by name, so reordering the enumerators leaves stored data readable,
    // while renaming one does not.
    j["status"] = enumName(v.status);
    j["result"] = v.result;
    j["evidence"] = listJson(v.evidence);
    j["artifacts"] = listJson(v.artifacts);
    j["toolCalls"] = listJson(v.toolCalls);
    // Lists of plain strings convert directly; listJson is needed only for lists of this program's
    // own structs.
    j["approvalsConsumed"] = v.approvalsConsumed;
    j["usage"] = toJson(v.usage);
    j["warnings"] = v.warnings;
    j["unresolvedQuestions"] = v.unresolvedQuestions;
    j["recommendedNextAction"] = v.recommendedNextAction;
    policy_json::putOptional(j, "blockingRequirement", v.blockingRequirement);
    j["finishedAt"] = policy_json::dateText(v.finishedAt);
    return j;
}

// This path does not go through make(), so a decoded report may hold answer text beside a status
// other than completed. Code that uses the text has to look at the status first.
void decodeJsonValue(const JsonValue& v, AgentChildResult& out) {
    requireObject(v, "child result");
    out.runID = required<Uuid>(v, "runID");
    out.parentRunID = optional<Uuid>(v, "parentRunID");
    out.taskID = required<Uuid>(v, "taskID");
    out.agentID = required<Uuid>(v, "agentID");
    out.agentDisplayName = required<std::string>(v, "agentDisplayName");
    out.status = required<AgentChildStatus>(v, "status");
    // Decoded as written: only construction clears the answer of a non-success.
    out.result = required<std::string>(v, "result");
    out.evidence = required<std::vector<AgentEvidenceItem>>(v, "evidence");
    out.artifacts = required<std::vector<AgentArtifactReference>>(v, "artifacts");
    out.toolCalls = required<std::vector<AgentToolCallRecord>>(v, "toolCalls");
    out.approvalsConsumed = required<std::vector<std::string>>(v, "approvalsConsumed");
    out.usage = required<AgentRunUsage>(v, "usage");
    out.warnings = required<std::vector<std::string>>(v, "warnings");
    out.unresolvedQuestions = required<std::vector<std::string>>(v, "unresolvedQuestions");
    out.recommendedNextAction = required<std::string>(v, "recommendedNextAction");
    out.blockingRequirement = optional<std::string>(v, "blockingRequirement");
    out.finishedAt = policy_json::requiredDate(v, "finishedAt");
}

// ---- reconciliation ---------------------------------------------------------------------------

std::optional<std::string> AgentDisagreement::betterEvidencedAgent() const {
    // More evidence wins, whatever it contains: 2 items against 1 picks the left agent, while 1
    // against 1 or 0 against 0 picks nobody. The reconciler escalates on that empty answer.
    if (leftEvidenceCount > rightEvidenceCount)
        return leftAgent;
    if (rightEvidenceCount > leftEvidenceCount)
        return rightAgent;
    return std::nullopt;
}

// One sentence for each group that is not empty, in a fixed order, with the status in brackets
// after every agent that did not complete.
std::string AgentReconciledResult::executionSummary() const {
    if (usableResults.empty() && nonSuccesses.empty())
        return "No specialist was called.";
    std::vector<std::string> parts;
    if (!usableResults.empty()) {
        std::string part = "Completed: ";
        for (std::size_t i = 0; i < usableResults.size(); ++i)
            part += (i > 0 ? ", " : "") + usableResults[i].agentDisplayName;
        parts.push_back(std::move(part));
    }
    if (!nonSuccesses.empty()) {
        std::string part = "Did not complete: ";
        for (std::size_t i = 0; i < nonSuccesses.size(); ++i)
            part += (i > 0 ? ", " : "") + nonSuccesses[i].agentDisplayName + " (" +
                    std::string(enumName(nonSuccesses[i].status)) + ")";
        parts.push_back(std::move(part));
    }
    // The early return above ensures that at least one group has members, so parts[0] exists here.
    return parts.size() == 2 ? parts[0] + ". " + parts[1] + "." : parts[0] + ".";
}

// Works on the reports in one pass per concern and copies what it keeps, so the returned value
// does not depend on the arguments staying alive. The registry may be null; it only helps to name
// agents that have a claim but no report.
AgentReconciledResult AgentResultReconciler::combine(const std::vector<AgentChildResult>& results,
                                                     const ContradictionTopics& topics,
                                                     const AgentIdentityRegistry* registry) {
    AgentReconciledResult out;
    // The conditional selects which of the two lists receives the copy. Reports keep their input
    // order within each list.
    for (const auto& result : results)
        (isSuccess(result.status) ? out.usableResults : out.nonSuccesses).push_back(result);
    // Warnings from all children come first, successful or not; the notices about unfinished work
    // are added after them.
    for (const auto& result : results)
        out.warnings.insert(out.warnings.end(), result.warnings.begin(), result.warnings.end());
    // Turns each non-success into a visible warning, with the blocking requirement when one was
    // given, so that a gap in the answer is not passed over in silence.
    for (const auto& result : out.nonSuccesses) {
        std::string warning =
            result.agentDisplayName + " returned " + std::string(enumName(result.status));
        if (result.blockingRequirement)
            warning += ": " + *result.blockingRequirement;
        out.warnings.push_back(warning + " \u2014 its work is NOT included in this answer.");
    }

    // One entry per agent; should an agent report twice, its earliest-finished report (then the
    // lower run identifier) speaks for it, so the outcome does not hang on the input order.
    std::map<Uuid, const AgentChildResult*> byAgent;
    // The map stores pointers into results, which is not changed during the call. emplace leaves
    // an existing entry alone, so a second report replaces the first only if it sorts earlier: of
    // two finished at 10:00 and 10:05, the 10:00 one stays, whichever was listed first.
    for (const auto& result : results) {
        auto [it, inserted] = byAgent.emplace(result.agentID, &result);
        if (!inserted && std::tie(result.finishedAt, result.runID) <
                             std::tie(it->second->finishedAt, it->second->runID))
            it->second = &result;
    }
    // Empty for an agent that made a claim but sent no report; each caller picks its own fallback.
    const auto displayName = [&](const Uuid& id) -> std::optional<std::string> {
        if (const auto it = byAgent.find(id); it != byAgent.end())
            return it->second->agentDisplayName;
        return std::nullopt;
    };
    // Counts all evidence in the agent's chosen report, not just items about the topic at hand. An
    // agent without a report counts as 0.
    const auto evidenceCount = [&](const Uuid& id) -> std::int64_t {
        const auto it = byAgent.find(id);
        return it == byAgent.end() ? 0 : static_cast<std::int64_t>(it->second->evidence.size());
    };

    for (const auto& [topic, claims] : topics) {  // ascending topic order
        // The text is a pointer to the claim held by topics, which saves a copy but means that
        // comparisons must dereference it.
        struct Claim {
            std::string sortName;
            Uuid agent;
            const std::string* text;
        };
        std::vector<Claim> ordered;
        for (const auto& [agent, claim] : claims) {
            // The name used for sorting: the one in the agent's report, else the registry's, else
            // the identifier. The entries added below use only the report's name or the
            // identifier.
            std::string name;
            if (auto shown = displayName(agent))
                name = std::move(*shown);
            else if (const AgentIdentity* identity = registry ? registry->identity(agent) : nullptr)
                name = identity->canonicalDisplayName;
            else
                name = agent.uuidString();
            ordered.push_back({std::move(name), agent, &claim});
        }
        // A topic with a single claim has nothing to disagree with. This also makes ordered[0]
        // valid in the comparison that follows.
        if (ordered.size() < 2)
            continue;
        // Claims are compared as exact text, so a difference in case or spacing already counts as
        // a different claim.
        const bool allSame = std::all_of(ordered.begin(), ordered.end(), [&](const Claim& c) {
            return *c.text == *ordered[0].text;
        });
        if (allSame)
            continue;
        // Agents of equal names keep the order of their identifiers, so the result is repeatable.
        std::sort(ordered.begin(), ordered.end(), [](const Claim& a, const Claim& b) {
            return std::tie(a.sortName, a.agent) < std::tie(b.sortName, b.agent);
        });
        // Only neighbours in the sorted order are compared. Claims "ship", "ship", "hold" give one
        // entry, for the second and third agents; "ship", "hold", "ship" give two. Since not all
        // claims are equal, at least one pair must differ. Writing i + 1 < size avoids subtracting
        // from an unsigned size.
        for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
            const auto& left = ordered[i];
            const auto& right = ordered[i + 1];
            if (*left.text == *right.text)
                continue;
            // Filled by position: the topic, then name, claim and evidence count for the left
            // agent, then the same for the right. The claim texts are copied here because the
            // result outlives the pointers.
            out.disagreements.push_back(
                {topic, displayName(left.agent).value_or(left.agent.uuidString()), *left.text,
                 evidenceCount(left.agent),
                 displayName(right.agent).value_or(right.agent.uuidString()), *right.text,
                 evidenceCount(right.agent)});
        }
    }

    // Sums over every report, including those that did not complete and repeated ones from the
    // same agent, because their cost was incurred too. The time ends up as that of the longest
    // run.
    out.combinedUsage = AgentRunUsage::zero();
    for (const auto& result : results)
        out.combinedUsage = out.combinedUsage + result.usage;
    // One disagreement with equal evidence on both sides is enough. With no disagreements any_of
    // gives false, and so it does when each has a better evidenced side.
    out.requiresEscalation =
        std::any_of(out.disagreements.begin(), out.disagreements.end(),
                    [](const AgentDisagreement& d) { return !d.betterEvidencedAgent(); });
    return out;
}

// ---- hashing ----------------------------------------------------------------------------------

std::size_t AgentEvidenceItem::hashValue() const {
    // Equal items must hash alike, so only fields that equality compares may be added to these
    // chains.
    return Hasher().combine(claim).combine(provenance).value();
}

std::size_t AgentToolCallRecord::hashValue() const {
    return Hasher()
        .combine(toolName)
        .combine(capabilityID)
        .combine(idempotencyKey)
        .combine(succeeded)
        .combine(at)
        .value();
}

// Covers all four counts, so usages that differ only in time usually land on different hashes. A
// new count left out here would still be valid but cause more collisions.
std::size_t AgentRunUsage::hashValue() const {
    return Hasher()
        .combine(promptTokens)
        .combine(completionTokens)
        .combine(toolCalls)
        .combine(wallClockSeconds)
        .value();
}

}  // namespace velnor
