#pragma once

// Handing a skill chosen outside the conversation to the composer of the current channel:
// whether the hand-off is offered, why it is disabled, the steps that carry it out and the texts
// that explain it. Pure, but for `arm`, the one write, which sets the skill the composer attaches
// to the next message it sends.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/models/tenant_id.h"
#include "core/navigation/secondary_navigation_identifiers.h"
#include "core/navigation/secondary_navigation_reducer.h"
#include "core/services/extensions/extension_control_policy.h"

namespace velnor {

// The channel the composer would serve; none when no channel is selected.
struct ComposerChannelContext {
    std::optional<TenantID<ChannelScope>> channelID;
    static ComposerChannelContext channel(TenantID<ChannelScope> id) { return {id}; }
    static ComposerChannelContext none() { return {}; }
    // The store's selected channel, if any.
    static ComposerChannelContext selected(const std::optional<Uuid>& selectedChannel) {
        return selectedChannel ? channel(TenantID<ChannelScope>(*selectedChannel)) : none();
    }
    bool operator==(const ComposerChannelContext&) const = default;
};

// Why the hand-off is disabled: the extension controls block it, or there is no channel.
struct ComposerHandoffBlock {
    std::optional<ExtensionControlBlock> controlBlock;  // none: no channel selected
    static ComposerHandoffBlock controlBlocked(ExtensionControlBlock block) {
        return {std::move(block)};
    }
    static ComposerHandoffBlock noChannelSelected() { return {}; }
    bool isNoChannelSelected() const { return !controlBlock; }
    std::string headline() const;
    std::string detail() const;
    bool operator==(const ComposerHandoffBlock&) const = default;
};

struct ComposerHandoffAvailability {
    enum class Kind { disabled, offered, absent };
    Kind kind = Kind::absent;
    std::optional<ComposerHandoffBlock> block;  // for `disabled`

    static ComposerHandoffAvailability disabled(ComposerHandoffBlock b) {
        return {Kind::disabled, std::move(b)};
    }
    static ComposerHandoffAvailability offered() { return {Kind::offered, std::nullopt}; }
    static ComposerHandoffAvailability absent() { return {Kind::absent, std::nullopt}; }
    const std::optional<ComposerHandoffBlock>& blockWhenDisabled() const& { return block; }
    // Of a temporary, a copy: a reference into it would dangle once the full expression ends.
    std::optional<ComposerHandoffBlock> blockWhenDisabled() && { return std::move(block); }
    bool operator==(const ComposerHandoffAvailability&) const = default;
};

// One step of carrying out a hand-off.
struct ComposerHandoffStep {
    struct ArmPendingSkill {
        SkillID skillID;
        bool operator==(const ArmPendingSkill&) const = default;
    };
    struct ExitSecondaryRoot {
        SecondaryUnwindAction action;
        bool operator==(const ExitSecondaryRoot&) const = default;
    };
    struct FocusComposer {
        TenantID<ChannelScope> channelID;
        bool operator==(const FocusComposer&) const = default;
    };
    std::variant<ArmPendingSkill, ExitSecondaryRoot, FocusComposer> value;
    bool operator==(const ComposerHandoffStep&) const = default;
};

// An offered hand-off: the skill to arm and the channel whose composer receives it.
struct ComposerPendingSkillPlan {
    SkillID skillID;
    TenantID<ChannelScope> channelID;

    // Always arm the skill, close the secondary root, then focus that channel's composer.
    std::array<ComposerHandoffStep, 3> steps() const;
    bool operator==(const ComposerPendingSkillPlan&) const = default;
};

// Where the armed skill is kept: the workspace store's pending skill.
class ComposerPendingSkillSlot {
  public:
    virtual ~ComposerPendingSkillSlot() = default;
    virtual const std::optional<std::string>& pendingSkillID() const = 0;
    virtual void setPendingSkillID(std::optional<std::string> skillID) = 0;
};

// The slot of any store with the workspace store's pending-skill reads and writes.
template <typename Store>
class PendingSkillSlotOf final : public ComposerPendingSkillSlot {
  public:
    explicit PendingSkillSlotOf(Store& store) : store_(store) {}
    const std::optional<std::string>& pendingSkillID() const override {
        return store_.pendingSkillID();
    }
    void setPendingSkillID(std::optional<std::string> skillID) override {
        store_.setPendingSkillID(std::move(skillID));
    }

  private:
    Store& store_;
};

struct ComposerPendingSkillCopy {
    static constexpr std::string_view noChannelHeadline = "Choose a channel";
    static constexpr std::string_view noChannelDetail =
        "Open a channel before using a skill in the composer.";
    // The names go in unchanged: no trimming, no quotation marks.
    static std::string actionLabel(std::string_view skillName);
    static std::string disabledHint(const ComposerHandoffBlock& block);
    static std::string armedAnnouncement(std::string_view skillName);
};

struct ComposerPendingSkillHandoff {
    // Controls that offer the hand-off and nothing else: those of a skill that runs as it is
    // (the composer's own skills, a passport's runnable skill).
    static ExtensionControlSet handoffOnlyControls();
    static ComposerHandoffAvailability resolve(const ExtensionControlSet& controls,
                                               const ComposerChannelContext& channelContext);
    static std::optional<ComposerPendingSkillPlan> plan(
        const SkillID& skillID, const ExtensionControlSet& controls,
        const ComposerChannelContext& channelContext);
    // Replaces whatever skill was armed before; leaving the secondary surface and focusing the
    // composer are the plan's other steps, the caller's to carry out.
    static void arm(const ComposerPendingSkillPlan& plan, ComposerPendingSkillSlot& slot);
};

}  // namespace velnor
