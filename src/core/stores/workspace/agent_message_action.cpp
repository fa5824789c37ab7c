/*
 * Opens a conversation with one agent and words the progress and result for the page. activate
 * records a pending outcome and hands the command a callback; finish stores the answer and, if it
 * is "opened", has the channel selected before reporting success. gate, announcement and helpText
 * derive their answers from that same outcome, and changed tells the page to read them again. The
 * callbacks made here hold the store and the action weakly, so they keep neither alive.
 */
#include "core/stores/workspace/agent_message_action.h"

#include "core/stores/workspace/capability_gate.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

using Outcome = AgentConversationOutcome;

// Shared ownership is required: activate relies on weak_from_this, and without a shared owner the
// command's answer would find nobody to deliver to.
std::shared_ptr<AgentMessageAction> AgentMessageAction::create(Uuid agentMemberID,
                                                               Dependencies deps) {
    return std::shared_ptr<AgentMessageAction>(
        new AgentMessageAction(std::move(agentMemberID), std::move(deps)));
}

std::shared_ptr<AgentMessageAction> AgentMessageAction::overStore(
    std::shared_ptr<WorkspaceStore> store, Uuid agentMemberID, std::function<void()> onOpened,
    std::function<void()> onChange) {
    std::weak_ptr<WorkspaceStore> weak = store;
    Dependencies deps;
    // Once the store is gone this gives no seam, the same value availability and activate use when
    // no seam function is set.
    deps.seam = [weak]() -> std::optional<AgentConversationSeam> {
        if (auto s = weak.lock())
            return s->agentConversationSeam();
        return std::nullopt;
    };
    deps.openChannel = [weak](const TenantID<ChannelScope>& channel) {
        auto s = weak.lock();
        if (!s)
            return false;
        s->openChannel(channel.rawValue);
        // Reports whether the store really selected the channel, not merely that it was asked;
        // finish treats false as a failure.
        return s->selectedChannelID() == channel.rawValue;
    };
    deps.onOpened = std::move(onOpened);
    deps.onChange = std::move(onChange);
    return create(std::move(agentMemberID), std::move(deps));
}

AgentMessageAction::AgentMessageAction(Uuid agentMemberID, Dependencies deps)
    : agentMemberID_(std::move(agentMemberID)), deps_(std::move(deps)) {}

AgentConversationAvailability AgentMessageAction::availability() const {
    return AgentConversationCommand::availability(deps_.seam ? deps_.seam() : std::nullopt,
                                                  agentMemberID_);
}

// Current availability is checked first, so its reason wins over a remembered outcome. Only
// unavailable and forbidden outcomes close the gate: after an offline or failed attempt it stays
// available and the user can try again.
FeatureAvailability AgentMessageAction::gate() const {
    const auto a = availability();
    if (!a.isReady())
        return FeatureAvailability::unavailable(a.reason);
    if (outcome_ && outcome_->kind == Outcome::Kind::unavailable)
        return FeatureAvailability::unavailable(
            outcome_->reason.value_or(AvailabilityReason::notLaunched));
    if (outcome_ && outcome_->kind == Outcome::Kind::forbidden)
        return FeatureAvailability::denied(outcome_->denial.value_or(DenialReason{}));
    return FeatureAvailability::available();
}

bool AgentMessageAction::isPending() const {
    return outcome_ && outcome_->kind == Outcome::Kind::pending;
}

// Empty before the first attempt and after a successful one; the other outcomes are put into
// words.
std::string AgentMessageAction::announcement() const {
    if (!outcome_)
        return {};
    switch (outcome_->kind) {
        case Outcome::Kind::opened:
            return {};
        case Outcome::Kind::pending:
            return "Opening the conversation.";
        case Outcome::Kind::offline:
            return "Cannot reach Velnor. No conversation was opened.";
        case Outcome::Kind::failed:
            return "The conversation did not open.";
        case Outcome::Kind::unavailable: {
            const auto r = outcome_->reason.value_or(AvailabilityReason::notLaunched);
            return std::string(headline(r)) + ". " + std::string(nextStep(r));
        }
        case Outcome::Kind::forbidden: {
            const auto d = outcome_->denial.value_or(DenialReason{});
            return std::string(d.headline()) + ". " + std::string(d.detail());
        }
    }
    return {};
}

std::string AgentMessageAction::helpText(const std::string& title) const {
    const auto closed = CapabilityGate::of(title, gate());
    return closed.enabled ? title : closed.label + ": " + closed.headline + ". " + closed.detail;
}

void AgentMessageAction::activate() {
    // A second press while an attempt is pending is ignored, so it cannot start another one.
    if (!availability().isReady() || isPending())
        return;
    // Set and announced before the command starts. If the command answered at once, setting it
    // afterwards would overwrite the answer with pending.
    outcome_ = Outcome::of(Outcome::Kind::pending);
    changed();
    std::weak_ptr<AgentMessageAction> weak = weak_from_this();
    command_->activate(deps_.seam ? deps_.seam() : std::nullopt, agentMemberID_,
                       [weak](std::optional<Outcome> outcome) {
                           // The card or page may be gone by now: then nobody hears it.
                           if (auto self = weak.lock())
                               self->finish(std::move(outcome));
                       });
}

// An empty answer clears the pending state, which leaves the action as it was before the first
// press.
void AgentMessageAction::finish(std::optional<Outcome> outcome) {
    // A pending answer from the command means this attempt is still running elsewhere.
    outcome_ = std::move(outcome);
    if (outcome_ && outcome_->kind == Outcome::Kind::opened) {
        // An opened outcome must carry its channel ID, since it is read here without a check.
        const auto channel = *outcome_->channelID;
        // Opened counts only once the channel is selected. A missing openChannel or a false result
        // turns the outcome into failed, so the announcement becomes "The conversation did not
        // open."
        if (deps_.openChannel && deps_.openChannel(channel)) {
            // The page hears of the new outcome before onOpened runs.
            changed();
            if (deps_.onOpened)
                deps_.onOpened();
            return;
        }
        outcome_ = Outcome::of(Outcome::Kind::failed);
    }
    changed();
}

void AgentMessageAction::changed() const {
    if (deps_.onChange)
        deps_.onChange();
}

}  // namespace velnor
