/*
 * Decides whether a conversation with an agent can be opened, and runs the open request while
 * reporting outcomes to the caller. activate checks availability, records the request's key as in
 * flight and hands the opener a completion that ends in finish. finish maps the answer to an
 * outcome and, unless the request was merely accepted, frees the key for another attempt.
 */
#include "core/services/runtime/agent_conversation.h"

#include <array>

namespace velnor {

AgentConversationIdempotencyKey::AgentConversationIdempotencyKey(
    const SecondaryNavigationTenant& tenant, const TenantID<AgentInstallationScope>& installationID)
    : rawValue("agent-dm:" + tenant.workspaceID.rawValue.lowercaseString() + ":" +
               std::to_string(tenant.mountGeneration) + ":" +
               installationID.rawValue.lowercaseString()) {}

AgentConversationAvailability AgentConversationCommand::availability(
    const std::optional<AgentConversationSeam>& seam, const Uuid& agentMemberID) {
    // The directory is asked only while the tenant is current; without a seam or with a lapsed
    // tenant, the answer is notLaunched whatever the agent.
    if (!seam || !seam->tenantValidity.isValid())
        return AgentConversationAvailability::unavailable(AvailabilityReason::notLaunched);
    const auto subject = seam->directory->subject(agentMemberID);
    if (subject.installationID)
        return AgentConversationAvailability::ready(*subject.installationID);
    return AgentConversationAvailability::unavailable(subject.reason);
}

std::optional<AgentConversationIdempotencyKey> AgentConversationCommand::idempotencyKey(
    const std::optional<AgentConversationSeam>& seam, const Uuid& agentMemberID) {
    const auto a = availability(seam, agentMemberID);
    if (!a.readyInstallation)
        return std::nullopt;
    // Dereferencing the seam needs no check here: availability is ready only when a seam exists.
    return AgentConversationIdempotencyKey(seam->tenant, *a.readyInstallation);
}

void AgentConversationCommand::activate(const std::optional<AgentConversationSeam>& seam,
                                        const Uuid& agentMemberID, Completion done) {
    const auto a = availability(seam, agentMemberID);
    if (!a.readyInstallation) {
        outcome_ = AgentConversationOutcome::unavailable(a.reason);
        done(outcome_);
        return;
    }
    AgentConversationIdempotencyKey key(seam->tenant, *a.readyInstallation);
    // Set before the opener runs, because an opener that answers at once reaches finish inside the
    // call below, and a later assignment would overwrite its result.
    outcome_ = AgentConversationOutcome::of(AgentConversationOutcome::Kind::pending);
    // A second activation with the same key reports pending and stops here, so the opener is
    // called once for both.
    if (!inFlight_.insert(key).second) {
        done(outcome_);
        return;
    }
    // A weak reference keeps a slow request from prolonging the command's life. Once the command
    // is gone, the answer is dropped and done is not called.
    auto self = weak_from_this();
    seam->opener->openOrCreateAgentConversation(
        *a.readyInstallation, seam->tenant, key,
        // Only the gate is kept: holding the whole seam would let an opener that holds this
        // completion keep itself alive.
        [self, validity = seam->tenantValidity, key,
         done = std::move(done)](AgentConversationServerResult result) {
            if (auto command = self.lock())
                command->finish(validity, key, result, done);
        });
}

void AgentConversationCommand::finish(const AgentExecutionValidityGate& tenantValidity,
                                      const AgentConversationIdempotencyKey& key,
                                      const AgentConversationServerResult& result,
                                      const Completion& done) {
    using R = AgentConversationServerResult::Kind;
    using O = AgentConversationOutcome;
    // An answer for a tenant that is no longer current is discarded whatever its kind: the key is
    // released, even for an accepted request, and the caller receives nullopt.
    if (!tenantValidity.isValid()) {
        inFlight_.erase(key);
        outcome_.reset();
        done(std::nullopt);
        return;
    }
    O mapped = O::of(O::Kind::failed);
    switch (result.kind) {
        case R::conversation:
            // A conversation answer without a channel ID leaves nothing to open, so it counts as
            // failed.
            mapped = result.channelID ? O::opened(*result.channelID) : O::of(O::Kind::failed);
            break;
        case R::forbidden:
            mapped = O::forbidden(result.denial.value_or(DenialReason{}));
            break;
        case R::unavailable:
            mapped = O::unavailable(result.reason.value_or(AvailabilityReason::notLaunched));
            break;
        case R::accepted:
            mapped = O::of(O::Kind::pending);
            break;
        case R::offline:
            mapped = O::of(O::Kind::offline);
            break;
        case R::failed:
            mapped = O::of(O::Kind::failed);
            break;
    }
    // An accepted request stays in flight for the life of the command: the backend has it.
    if (result.kind != R::accepted)
        inFlight_.erase(key);
    outcome_ = mapped;
    done(outcome_);
}

}  // namespace velnor
