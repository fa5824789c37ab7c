/*
 * Decides from the extension controls and the selected channel whether a skill can be handed to
 * the composer, and words the outcome for the user. The decision is made in resolve alone; plan
 * goes through it, so a plan it returns always has a channel. Arming then writes the plan's skill
 * to the slot, while steps merely describes the whole sequence and performs none of it.
 */
#include "core/services/skills/composer_pending_skill_handoff.h"

namespace velnor {

std::string ComposerHandoffBlock::headline() const {
    return controlBlock ? controlBlock->headline()
                        : std::string(ComposerPendingSkillCopy::noChannelHeadline);
}

std::string ComposerHandoffBlock::detail() const {
    return controlBlock ? controlBlock->detail()
                        : std::string(ComposerPendingSkillCopy::noChannelDetail);
}

std::array<ComposerHandoffStep, 3> ComposerPendingSkillPlan::steps() const {
    using S = ComposerHandoffStep;
    return {S{S::ArmPendingSkill{skillID}},
            S{S::ExitSecondaryRoot{SecondaryUnwindAction::closeRoot}},
            S{S::FocusComposer{channelID}}};
}

std::string ComposerPendingSkillCopy::actionLabel(std::string_view skillName) {
    return "Use " + std::string(skillName) + " in the composer";
}

// The joining full stop is added here, so a headline should not end with one. Without a channel
// this reads "Choose a channel. Open a channel before using a skill in the composer."
std::string ComposerPendingSkillCopy::disabledHint(const ComposerHandoffBlock& block) {
    return block.headline() + ". " + block.detail();
}

std::string ComposerPendingSkillCopy::armedAnnouncement(std::string_view skillName) {
    return std::string(skillName) + " is attached to the composer. Back in the channel.";
}

ExtensionControlSet ComposerPendingSkillHandoff::handoffOnlyControls() {
    return {{{ExtensionControl::useInComposer,
              {ExtensionControlAvailability::offered(),
               {ExtensionControlRationale::Kind::offered, std::nullopt}}}}};
}

ComposerHandoffAvailability ComposerPendingSkillHandoff::resolve(
    const ExtensionControlSet& controls, const ComposerChannelContext& channelContext) {
    using K = ExtensionControlAvailability::Kind;
    // The controls are judged before the channel. When a control is disabled and no channel is
    // selected either, the user is told about the control's block, and an absent control stays
    // absent whatever the channel.
    const auto availability = controls.availability(ExtensionControl::useInComposer);
    switch (availability.kind) {
        case K::absent:
            return ComposerHandoffAvailability::absent();
        case K::disabled:
            // A disabled control always carries its block; an entry without one reads as absent.
            if (!availability.block)
                return ComposerHandoffAvailability::absent();
            return ComposerHandoffAvailability::disabled(
                ComposerHandoffBlock::controlBlocked(*availability.block));
        case K::offered:
            break;
    }
    if (!channelContext.channelID)
        return ComposerHandoffAvailability::disabled(ComposerHandoffBlock::noChannelSelected());
    return ComposerHandoffAvailability::offered();
}

std::optional<ComposerPendingSkillPlan> ComposerPendingSkillHandoff::plan(
    const SkillID& skillID, const ExtensionControlSet& controls,
    const ComposerChannelContext& channelContext) {
    // This test also protects the dereference below: resolve answers offered only after it has
    // found a channel ID.
    if (resolve(controls, channelContext).kind != ComposerHandoffAvailability::Kind::offered)
        return std::nullopt;
    return ComposerPendingSkillPlan{skillID, *channelContext.channelID};
}

void ComposerPendingSkillHandoff::arm(const ComposerPendingSkillPlan& plan,
                                      ComposerPendingSkillSlot& slot) {
    // The slot stores the raw string, not a SkillID, so the typed identifier is unwrapped at this
    // point.
    slot.setPendingSkillID(plan.skillID.rawValue());
}

}  // namespace velnor
