/*
 * Decides, from values passed in, what follows a run that gave no answer. isRequest() is the
 * shared test behind both message lookups: retryTarget() applies it to the last message,
 * requestAnsweredBy() to the nearest earlier one that no agent wrote. runtimeNotice() turns the
 * runtime's state into a notice or none. The returned message pointers point into the caller's
 * vector, so they hold only until that vector changes or goes.
 */
#include "core/stores/workspace/agent_run_retry_policy.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "core/platform/text/text.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor::agent_run_retry {

namespace {

// A message a retry may answer: not seeded, a prompt or a message, not an agent's, a message
// only when the signed-in person wrote it, and not blank.
bool isRequest(const WorkspaceMessage& message) {
    using K = WorkspaceMessage::Kind;
    if (message.isSeeded || (message.kind != K::prompt && message.kind != K::message))
        return false;
    if (message.author && message.author->isAgent)
        return false;
    // A prompt is not held to this check, so one without an author can still be retried; a message
    // without an author cannot.
    if (message.kind == K::message &&
        (!message.author ||
         message.author->avatarStyle != WorkspaceMember::AvatarStyle::currentUser))
        return false;
    return !text::trimmed(message.text).empty();
}

}  // namespace

const WorkspaceMessage* retryTarget(const std::vector<WorkspaceMessage>& messages) {
    if (messages.empty() || !isRequest(messages.back()))
        return nullptr;
    return &messages.back();
}

const WorkspaceMessage* requestAnsweredBy(const std::vector<WorkspaceMessage>& messages,
                                          std::size_t answer) {
    using K = WorkspaceMessage::Kind;
    // Starts just before `answer`: for 3 it looks at 2, 1 and 0, for 0 at nothing, and an index
    // past the end is clamped to the size.
    for (std::size_t i = std::min(answer, messages.size()); i-- > 0;) {
        const auto& message = messages[i];
        // Agents' answers and channel events stand between an answer and its request.
        if ((message.kind != K::prompt && message.kind != K::message) ||
            (message.author && message.author->isAgent))
            continue;
        // The first prompt or message not by an agent ends the search either way: if it is blank
        // or seeded the result is none, not some older request that this answer did not belong to.
        return isRequest(message) ? &message : nullptr;
    }
    return nullptr;
}

std::optional<WorkspaceMember> responder(const std::vector<WorkspaceMember>& members,
                                         const Uuid& coordinatorID) {
    // The ID alone is not enough: a member who has it but is not an agent is passed over, and the
    // first agent in member order answers instead.
    const auto coordinator = std::ranges::find_if(
        members, [&](const WorkspaceMember& m) { return m.isAgent && m.id == coordinatorID; });
    if (coordinator != members.end())
        return *coordinator;
    const auto agent = std::ranges::find_if(members, &WorkspaceMember::isAgent);
    if (agent != members.end())
        return *agent;
    return std::nullopt;
}

bool isUnlocked(const std::optional<RetryDescriptor>& retry, Timestamp now) {
    if (!retry)
        return false;
    return !retry->earliestRetry || now >= *retry->earliestRetry;
}

std::optional<TruthStateNotice> runtimeNotice(const FeatureState<AgentRuntimeStatus>& state,
                                              const std::set<std::string>& retriedFailureIDs,
                                              bool canRetry) {
    return std::visit(
        [&](const auto& value) -> std::optional<TruthStateNotice> {
            using S = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<S, feature_state::Unavailable>) {
                return TruthStateNotice{TruthStateKind::unavailable,
                                        "Agents \u2014 " + std::string(headline(value.reason)),
                                        std::string(nextStep(value.reason)),
                                        std::nullopt,
                                        std::nullopt,
                                        false};
            } else if constexpr (std::is_same_v<S, feature_state::Denied>) {
                return TruthStateNotice::denied("Agents", value.reason);
            } else if constexpr (std::is_same_v<S, feature_state::Degraded<AgentRuntimeStatus>>) {
                // Only a degraded state that carries a budget stop is reported; other degradation
                // gives no notice.
                if (value.value && value.value->budgetStop)
                    return TruthStateNotice::truncatedRun("The agent run",
                                                          *value.value->budgetStop);
                return std::nullopt;
            } else if constexpr (std::is_same_v<S, feature_state::Failed>) {
                // Failures are told apart by correlation ID, so a retried one stays silent while a
                // later failure with another ID still shows.
                if (retriedFailureIDs.contains(value.error.correlationID))
                    return std::nullopt;
                return TruthStateNotice::failed("The agent run", value.error, canRetry);
            } else {
                return std::nullopt;
            }
        },
        state.variant());
}

}  // namespace velnor::agent_run_retry
