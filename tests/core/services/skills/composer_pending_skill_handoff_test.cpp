/*
 * Checks the handoff that attaches a skill to a channel's composer. The control set and the
 * channel context are first resolved to absent, disabled with a block, or offered, and a plan
 * exists just when the result is offered. A plan names the skill and the channel and yields the
 * steps to carry out, while arming it writes the skill id into a slot. The last test covers the
 * wording of labels, announcements and hints, which is built from the skill name or from the
 * block.
 */
#include "core/services/skills/composer_pending_skill_handoff.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

using H = ComposerPendingSkillHandoff;
using Availability = ComposerHandoffAvailability;
using Block = ComposerHandoffBlock;

// Builds a control set in which the availability of useInComposer is the one thing that differs
// between calls.
ExtensionControlSet controlsWith(ExtensionControlAvailability useInComposer) {
    ExtensionControlSet set;
    // The rationale stays "offered" even when the availability is absent or disabled, so the
    // expected results must follow from availability.
    set.entries[ExtensionControl::useInComposer] = {
        std::move(useInComposer), {ExtensionControlRationale::Kind::offered, std::nullopt}};
    // A control beside it changes nothing.
    set.entries[ExtensionControl::install] = {
        ExtensionControlAvailability::offered(),
        {ExtensionControlRationale::Kind::offered, std::nullopt}};
    return set;
}

// Counts writes as well as keeping the value, so a test can tell one write from two.
struct Slot final : ComposerPendingSkillSlot {
    std::optional<std::string> skill;
    int writes = 0;
    const std::optional<std::string>& pendingSkillID() const override { return skill; }
    void setPendingSkillID(std::optional<std::string> id) override {
        skill = std::move(id);
        ++writes;
    }
};

// Drawn once at start-up and shared by the tests, so comparisons against it hold within a run
// although the id changes between runs.
const TenantID<ChannelScope> kChannel{Uuid::random()};

TEST(ComposerPendingSkillHandoff, ResolvesTheControlThenTheChannel) {
    const auto denied = ExtensionControlBlock::denied({DenialReason::Code::insufficientRole, {}});
    const auto off = ExtensionControlBlock::unavailable(AvailabilityReason::disabledByOperator);
    const auto channel = ComposerChannelContext::channel(kChannel);
    const auto none = ComposerChannelContext::none();
    // Each row pairs a control state with a channel state. In "turned off, none" both stand in the
    // way, and the expected block is the control's, so the channel matters only once the control
    // is offered. A missing control gives the same result as an absent one.
    const struct {
        const char* name;
        ExtensionControlSet controls;
        ComposerChannelContext context;
        Availability expected;
    } rows[] = {
        {"missing control, channel", ExtensionControlSet{}, channel, Availability::absent()},
        {"missing control, none", ExtensionControlSet{}, none, Availability::absent()},
        {"absent", controlsWith(ExtensionControlAvailability::absent()), channel,
         Availability::absent()},
        {"denied, channel", controlsWith(ExtensionControlAvailability::disabled(denied)), channel,
         Availability::disabled(Block::controlBlocked(denied))},
        {"turned off, none", controlsWith(ExtensionControlAvailability::disabled(off)), none,
         Availability::disabled(Block::controlBlocked(off))},
        {"offered, none", controlsWith(ExtensionControlAvailability::offered()), none,
         Availability::disabled(Block::noChannelSelected())},
        {"offered, channel", controlsWith(ExtensionControlAvailability::offered()), channel,
         Availability::offered()},
    };
    const auto skill = *SkillID::parse("research-brief");
    for (const auto& row : rows) {
        // Adds the row's name to a failure message, since the rows share the same expectations.
        SCOPED_TRACE(row.name);
        const auto got = H::resolve(row.controls, row.context);
        EXPECT_EQ(got, row.expected);
        // Compared for absent and offered rows too, so a block may not turn up where the expected
        // value has none.
        EXPECT_EQ(got.blockWhenDisabled(), row.expected.block);
        const auto plan = H::plan(skill, row.controls, row.context);
        // Ties the two entry points together: a plan exists exactly when the expected availability
        // is offered.
        EXPECT_EQ(plan.has_value(), row.expected.kind == Availability::Kind::offered);
    }
    EXPECT_TRUE(H::resolve(controlsWith(ExtensionControlAvailability::offered()), none)
                    .blockWhenDisabled()
                    ->isNoChannelSelected());
}

TEST(ComposerPendingSkillHandoff, APlanArmsClosesTheRootAndFocusesThatChannelsComposer) {
    // Goes through selected() with the raw id, and the plan must still carry the typed channel id.
    const auto skill = *SkillID::parse("research-brief");
    const auto plan = H::plan(skill, H::handoffOnlyControls(),
                              ComposerChannelContext::selected(kChannel.rawValue));
    ASSERT_TRUE(plan);
    EXPECT_EQ(*plan, (ComposerPendingSkillPlan{skill, kChannel}));
    using S = ComposerHandoffStep;
    // The arrays are compared position by position, so the order is part of the check: arm the
    // skill, close the secondary root, then focus the composer.
    const std::array<S, 3> expected{S{S::ArmPendingSkill{skill}},
                                    S{S::ExitSecondaryRoot{SecondaryUnwindAction::closeRoot}},
                                    S{S::FocusComposer{kChannel}}};
    EXPECT_EQ(plan->steps(), expected);

    // Arming writes the slot and nothing else; a second plan replaces the first skill.
    Slot slot;
    H::arm(*plan, slot);
    const auto other = *SkillID::parse("standup-notes");
    H::arm(*H::plan(other, H::handoffOnlyControls(), ComposerChannelContext::channel(kChannel)),
           slot);
    EXPECT_EQ(slot.skill, "standup-notes");
    // Two calls to arm give two writes, so arming overwrites the slot without clearing it first.
    EXPECT_EQ(slot.writes, 2);
    // The same controls produced a plan above, so it is the lack of a selected channel that
    // prevents one here.
    EXPECT_FALSE(H::plan(skill, H::handoffOnlyControls(), ComposerChannelContext::selected({})));
}

TEST(ComposerPendingSkillHandoff, TextsUseTheNameAsGivenAndTheBlocksOwnWords) {
    using C = ComposerPendingSkillCopy;
    EXPECT_EQ(C::actionLabel("Research brief"), "Use Research brief in the composer");
    // The name is neither trimmed nor replaced. The spaces around x add to those of the sentence,
    // which gives two on either side.
    EXPECT_EQ(C::actionLabel(" x "), "Use  x  in the composer");
    EXPECT_EQ(C::actionLabel(""), "Use  in the composer");
    EXPECT_EQ(C::armedAnnouncement("Research brief"),
              "Research brief is attached to the composer. Back in the channel.");
    EXPECT_EQ(C::armedAnnouncement(""), " is attached to the composer. Back in the channel.");
    // A hint is the block's headline, a full stop and a space, then its detail.
    EXPECT_EQ(C::disabledHint(Block::noChannelSelected()),
              "Choose a channel. Open a channel before using a skill in the composer.");
    EXPECT_EQ(C::disabledHint(Block::controlBlocked(
                  ExtensionControlBlock::unavailable(AvailabilityReason::disabledByOperator))),
              "Turned off for this workspace. A workspace owner can turn this back on.");
    // The block must borrow its words from the surface state. Comparing with the state itself, not
    // with literal text, lets the wording change without breaking this check.
    const auto state = ExtensionSurfaceState(ExtensionSurfaceState::Simple::offline);
    const auto notLive = Block::controlBlocked(ExtensionControlBlock::notLive(state));
    EXPECT_EQ(notLive.headline(), state.headline());
    EXPECT_EQ(notLive.detail(), state.detail());
    const DenialReason denial{DenialReason::Code::membershipRevoked, {}};
    const auto denied = Block::controlBlocked(ExtensionControlBlock::denied(denial));
    // The same headline and detail pattern, here with both parts taken from the denial reason.
    EXPECT_EQ(C::disabledHint(denied),
              std::string(denial.headline()) + ". " + std::string(denial.detail()));
}

}  // namespace
}  // namespace velnor
