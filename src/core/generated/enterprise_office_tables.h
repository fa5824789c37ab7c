/*
 * Pairs each enumeration with an enumNames overload that gives its wire text, which is what
 * enumName, enumFromName and allCases work from. The state tables hold those same texts rather
 * than enumerators, so code holding an enumerator converts it with enumName before a lookup and
 * converts results back with enumFromName. A new state therefore has to be added to its
 * enumeration, to its name list and to either the terminal list or the transition map.
 */
#pragma once

// The agent-office contract ("enterprise-agent-office", schema version 1): run states, node
// states and event types with their wire forms, and the tables of terminal states and allowed
// moves, in the contract's raw-value form.

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/foundation/enum_names.h"

namespace velnor {

// Terminal and non-terminal states are mixed here (rejected and refused come early), so whether a
// run has ended must be read from runTerminalStates and not from an enumerator's position.
enum class EnterpriseOfficeRunState {
    received,
    // Reached only from received, whereas refused follows authorizing or awaiting_approval.
    rejected,
    authorizing,
    refused,
    planning,
    awaitingScope,
    queued,
    executing,
    awaitingInput,
    awaitingApproval,
    // Still a working state: the run may yet need reconciliation, synthesize a result, fail or
    // time out.
    cancellationRequested,
    reconciliationRequired,
    synthesizing,
    // Follows only the three awaiting states; timedOut is reached from queued, executing,
    // cancellation_requested or reconciliation_required instead.
    expired,
    cancelled,
    completed,
    partial,
    failed,
    timedOut,
};
// Found by argument-dependent lookup, so it must stay in the enumeration's namespace. The
// parameter only selects the overload. An enumerator left out would still compile, but enumName
// would return an empty text for it and allCases would skip it.
constexpr auto enumNames(EnterpriseOfficeRunState) {
    using S = EnterpriseOfficeRunState;
    return std::array{std::pair{S::received, "received"},
                      std::pair{S::rejected, "rejected"},
                      std::pair{S::authorizing, "authorizing"},
                      std::pair{S::refused, "refused"},
                      std::pair{S::planning, "planning"},
                      std::pair{S::awaitingScope, "awaiting_scope"},
                      std::pair{S::queued, "queued"},
                      std::pair{S::executing, "executing"},
                      std::pair{S::awaitingInput, "awaiting_input"},
                      std::pair{S::awaitingApproval, "awaiting_approval"},
                      std::pair{S::cancellationRequested, "cancellation_requested"},
                      std::pair{S::reconciliationRequired, "reconciliation_required"},
                      std::pair{S::synthesizing, "synthesizing"},
                      std::pair{S::expired, "expired"},
                      std::pair{S::cancelled, "cancelled"},
                      std::pair{S::completed, "completed"},
                      std::pair{S::partial, "partial"},
                      std::pair{S::failed, "failed"},
                      std::pair{S::timedOut, "timed_out"}};
}

// Several names also occur among the run states, such as partial and awaiting_input, so a text
// alone does not tell which machine it belongs to; the caller has to pick the enumeration when
// parsing.
enum class EnterpriseOfficeNodeState {
    proposed,
    policyCheck,
    ready,
    leased,
    running,
    // Unlike the waits for input and approval, this one can end in partial or failed, or move to
    // reconciliation_required, but has no move to timed_out.
    awaitingChild,
    awaitingInput,
    awaitingApproval,
    reconciliationRequired,
    cancelled,
    refused,
    failed,
    timedOut,
    // The node counterpart of a run's completed: enumFromName gives nothing for "completed" as a
    // node state, or for "succeeded" as a run state.
    succeeded,
    partial,
};
// Multiword enumerators become snake case, so policyCheck is "policy_check". Matching is exact,
// and "policyCheck" itself is not recognised.
constexpr auto enumNames(EnterpriseOfficeNodeState) {
    using S = EnterpriseOfficeNodeState;
    return std::array{std::pair{S::proposed, "proposed"},
                      std::pair{S::policyCheck, "policy_check"},
                      std::pair{S::ready, "ready"},
                      std::pair{S::leased, "leased"},
                      std::pair{S::running, "running"},
                      std::pair{S::awaitingChild, "awaiting_child"},
                      std::pair{S::awaitingInput, "awaiting_input"},
                      std::pair{S::awaitingApproval, "awaiting_approval"},
                      std::pair{S::reconciliationRequired, "reconciliation_required"},
                      std::pair{S::cancelled, "cancelled"},
                      std::pair{S::refused, "refused"},
                      std::pair{S::failed, "failed"},
                      std::pair{S::timedOut, "timed_out"},
                      std::pair{S::succeeded, "succeeded"},
                      std::pair{S::partial, "partial"}};
}

enum class EnterpriseOfficeEventType {
    runStateChanged,
    nodeStateChanged,
    nodeProgress,
    delegationCreated,
    delegationAccepted,
    delegationRejected,
    delegationCompleted,
    actionProposed,
    actionApproved,
    actionRejected,
    actionStarted,
    actionReceiptRecorded,
    actionReconciliationRequired,
    budgetWarning,
    budgetExhausted,
    policyRevoked,
    adapterUnavailable,
    leaseLost,
    notificationIntended,
    notificationDelivered,
    notificationFailed,
};
// Event names put a dot after the subject and underscores within the rest, so
// actionReceiptRecorded is "action.receipt_recorded". The state names have no dot, so one spelling
// rule cannot produce both.
constexpr auto enumNames(EnterpriseOfficeEventType) {
    using E = EnterpriseOfficeEventType;
    return std::array{std::pair{E::runStateChanged, "run.state_changed"},
                      std::pair{E::nodeStateChanged, "node.state_changed"},
                      std::pair{E::nodeProgress, "node.progress"},
                      std::pair{E::delegationCreated, "delegation.created"},
                      std::pair{E::delegationAccepted, "delegation.accepted"},
                      std::pair{E::delegationRejected, "delegation.rejected"},
                      std::pair{E::delegationCompleted, "delegation.completed"},
                      std::pair{E::actionProposed, "action.proposed"},
                      std::pair{E::actionApproved, "action.approved"},
                      std::pair{E::actionRejected, "action.rejected"},
                      std::pair{E::actionStarted, "action.started"},
                      std::pair{E::actionReceiptRecorded, "action.receipt_recorded"},
                      std::pair{E::actionReconciliationRequired, "action.reconciliation_required"},
                      std::pair{E::budgetWarning, "budget.warning"},
                      std::pair{E::budgetExhausted, "budget.exhausted"},
                      std::pair{E::policyRevoked, "policy.revoked"},
                      std::pair{E::adapterUnavailable, "adapter.unavailable"},
                      std::pair{E::leaseLost, "lease.lost"},
                      std::pair{E::notificationIntended, "notification.intended"},
                      std::pair{E::notificationDelivered, "notification.delivered"},
                      std::pair{E::notificationFailed, "notification.failed"}};
}

// Every case in declaration order.
template <NamedEnum E>
std::vector<E> allCases() {
    // E appears in no parameter, so callers must name it, as in
    // allCases<EnterpriseOfficeRunState>(), which gives 19 values. Order and completeness come
    // from the enumNames list, not from the enumeration itself.
    std::vector<E> out;
    for (const auto& [value, _] : enumNames(E{}))
        out.push_back(value);
    return out;
}

// The transparent std::less<> lets the string_view from enumName be used in find without building
// a std::string. Terminal states have no key, so a lookup must handle a missing entry as having no
// moves.
struct EnterpriseOfficeGeneratedTables {
    using Transitions = std::map<std::string, std::vector<std::string>, std::less<>>;
    static const std::vector<std::string>& runTerminalStates();
    static const std::vector<std::string>& nodeTerminalStates();
    // One entry per non-terminal state: the states it may move to, in table order.
    static const Transitions& runTransitions();
    // No row, here or for runs, lists its own state, so a repeated report of the current state
    // does not appear as an allowed move.
    static const Transitions& nodeTransitions();
};

}  // namespace velnor
