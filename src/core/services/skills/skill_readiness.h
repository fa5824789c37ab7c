#pragma once

// Whether a skill can run, from the server's readiness answer and the skill's status facts, and
// how to say so: each readiness reason placed on the nine-step checklist of a runnable skill, the
// effective state (unavailable, forbidden, ready, blocked or still checking), its explanation,
// and whether the skill's argument form may be offered. A reason that only means "could not be
// read" never reads as a refusal.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/services/extensions/extension_readiness.h"
#include "core/services/skills/skill_library_projection.h"
#include "core/services/skills/skill_status_facts.h"

namespace velnor {

enum class SkillReadinessRequirement {
    reviewedExactVersion,
    liveInstallation,
    stableAssignment,
    compatibleRuntime,
    connectedProvider,
    unexpiredGrants,
    workspaceAndClassPolicy,
    availableBudget,
    enabledKillSwitches,
};
constexpr auto enumNames(SkillReadinessRequirement) {
    using R = SkillReadinessRequirement;
    return std::array{std::pair{R::reviewedExactVersion, "reviewedExactVersion"},
                      std::pair{R::liveInstallation, "liveInstallation"},
                      std::pair{R::stableAssignment, "stableAssignment"},
                      std::pair{R::compatibleRuntime, "compatibleRuntime"},
                      std::pair{R::connectedProvider, "connectedProvider"},
                      std::pair{R::unexpiredGrants, "unexpiredGrants"},
                      std::pair{R::workspaceAndClassPolicy, "workspaceAndClassPolicy"},
                      std::pair{R::availableBudget, "availableBudget"},
                      std::pair{R::enabledKillSwitches, "enabledKillSwitches"}};
}
std::optional<SkillReadinessRequirement> skillReadinessRequirementFromRaw(std::string_view raw);
std::string_view title(SkillReadinessRequirement requirement);
constexpr int order(SkillReadinessRequirement requirement) {
    return static_cast<int>(requirement);
}
// Only the budget has no readiness reason of its own.
constexpr bool hasReasonVocabulary(SkillReadinessRequirement requirement) {
    return requirement != SkillReadinessRequirement::availableBudget;
}

// One readiness reason, placed on the checklist. Identified by the reason's wire word (the raw
// text of an unsupported one).
struct SkillBlockingReason {
    ExtensionReadinessReason reason;

    std::string id() const { return std::string(reason.wireValue()); }
    std::optional<SkillReadinessRequirement> requirement() const;
    int order() const;  // 9 without a requirement
    ExtensionReadinessReasonCategory category() const { return velnor::category(reason); }
    // The state could not be read; nothing is decided.
    bool isAwaitingCheck() const { return category() == ExtensionReadinessReasonCategory::unknown; }
    std::string_view headline() const;
    std::string_view nextStep() const;
    std::string accessibleDescription() const;
    bool operator==(const SkillBlockingReason&) const = default;

    // Ascending order, then ascending id; stable.
    static std::vector<SkillBlockingReason> sorted(std::vector<SkillBlockingReason> reasons);
};

class SkillEffectiveReadiness {
  public:
    struct Unavailable {
        SkillFactUnavailableReason reason;
        bool operator==(const Unavailable&) const = default;
    };
    struct Forbidden {
        DenialReason denial;
        bool operator==(const Forbidden&) const = default;
    };
    struct Ready {
        Freshness freshness;
        bool operator==(const Ready&) const = default;
    };
    struct Blocked {
        std::vector<SkillBlockingReason> reasons;
        Freshness freshness;
        bool operator==(const Blocked&) const = default;
    };
    struct Partial {
        std::vector<SkillBlockingReason> reasons;
        std::vector<SkillReadinessRequirement> awaiting;
        Freshness freshness;
        bool operator==(const Partial&) const = default;
    };
    using Variant = std::variant<Unavailable, Forbidden, Ready, Blocked, Partial>;

    SkillEffectiveReadiness(Variant v) : value(std::move(v)) {}  // NOLINT: cases convert
    template <typename Case>
    requires std::is_constructible_v<Variant, Case> SkillEffectiveReadiness(Case c)
        : value(std::move(c)) {}  // NOLINT: cases convert

    static SkillEffectiveReadiness resolve(const std::optional<ExtensionReadinessProjection>& p,
                                           const SkillStatusFacts& facts);
    // The projection's origin and time, made older or less certain by the facts it rests on.
    static Freshness inheritedFreshness(const ExtensionReadinessProjection& projection,
                                        const SkillStatusFacts& facts);
    static std::vector<SkillReadinessRequirement> orderedRequirements(
        const std::vector<SkillBlockingReason>& reasons);

    bool isReady() const { return std::holds_alternative<Ready>(value); }
    std::vector<SkillBlockingReason> reasons() const;
    std::optional<Freshness> freshness() const;
    // A blocked skill is a confirmed absence; one still being checked is not yet answered.
    SkillStatusFactValue factValue() const;
    bool operator==(const SkillEffectiveReadiness&) const = default;

    Variant value;
};

struct SkillReadinessExplanation {
    SkillEffectiveReadiness readiness;

    std::string headline() const;
    std::string detail() const;
    std::string announcement() const;
    std::vector<SkillBlockingReason> reasons() const { return readiness.reasons(); }
    std::size_t reasonCount() const { return reasons().size(); }
    std::vector<SkillReadinessRequirement> unmetRequirements() const {
        return SkillEffectiveReadiness::orderedRequirements(reasons());
    }
    bool operator==(const SkillReadinessExplanation&) const = default;
};

struct SkillArgumentDisclosure {
    struct AbsentBecauseBlocked {
        std::size_t unmetCount;
        bool operator==(const AbsentBecauseBlocked&) const = default;
    };
    struct Offered {
        std::vector<std::string> requiredArguments;
        bool operator==(const Offered&) const = default;
    };
    struct NotApplicablePromptOnly {
        bool operator==(const NotApplicablePromptOnly&) const = default;
    };
    struct AbsentBecauseReadinessNotAnswered {
        bool operator==(const AbsentBecauseReadinessNotAnswered&) const = default;
    };
    std::variant<AbsentBecauseBlocked, Offered, NotApplicablePromptOnly,
                 AbsentBecauseReadinessNotAnswered>
        value;

    // A form only for a ready, tool-bound skill.
    static SkillArgumentDisclosure resolve(const SkillEffectiveReadiness& readiness,
                                           const SkillExecutionModePresentation& executionMode,
                                           std::vector<std::string> requiredArguments);
    bool offersForm() const { return std::holds_alternative<Offered>(value); }
    bool operator==(const SkillArgumentDisclosure&) const = default;
};

}  // namespace velnor
