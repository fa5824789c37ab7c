/*
 * Models a skill's status as plain comparable values. A kind names the fact, a variant holds its
 * answer, and a reason explains why an answer is unavailable. A statement pairs one kind with one
 * value for display, and the facts struct holds a value for each kind and hands them out as
 * statements in a fixed order. Nothing here is shared or cached; an answer carries its own
 * freshness where it has one.
 */
#pragma once

// A skill's status told as five separate facts, each answered by its own authority. A fact that
// nobody could ask is unavailable or not checked, never a silent negative, and a saved answer
// says so.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/services/release/feature_state.h"

namespace velnor {

// The enumerators' numbers index the text tables of skill_status_fact, so a reordering or
// insertion here must be made there too.
enum class SkillStatusFactKind {
    catalogMembership,
    installation,
    assignment,
    authorization,
    readiness
};
// Sets the order in which statements() lists the facts. A further kind also means enlarging the
// five-element array that statements() returns.
inline constexpr std::array allSkillStatusFactKinds{
    SkillStatusFactKind::catalogMembership, SkillStatusFactKind::installation,
    SkillStatusFactKind::assignment, SkillStatusFactKind::authorization,
    SkillStatusFactKind::readiness};

namespace skill_status_fact {
std::string_view rawValue(SkillStatusFactKind kind);
std::string_view title(SkillStatusFactKind kind);
std::string_view authority(SkillStatusFactKind kind);
}  // namespace skill_status_fact

struct SkillFactUnavailableReason {
    enum class Kind {
        configuration,
        noInstallationRecordForSystemSkill,
        noAssignmentRecord,
        noAgentDimensionalGrantSource,
        noReadinessResolver,
    };
    // The default matches the text that headline() and explanation() fall back to.
    Kind kind = Kind::noReadinessResolver;
    AvailabilityReason configuration = AvailabilityReason::notLaunched;  // read for `configuration`

    static SkillFactUnavailableReason of(AvailabilityReason reason) {
        return {Kind::configuration, reason};
    }
    // The second field is only filler here; equality and the texts ignore it for these kinds.
    static SkillFactUnavailableReason of(Kind kind) {
        return {kind, AvailabilityReason::notLaunched};
    }

    std::string_view headline() const;
    std::string_view explanation() const;
    // Compares configuration only where it has a meaning: two noAssignmentRecord reasons are equal
    // whatever their configuration fields hold.
    bool operator==(const SkillFactUnavailableReason& other) const {
        return kind == other.kind &&
               (kind != Kind::configuration || configuration == other.configuration);
    }
};

struct SkillStatusFactValue {
    // Kept apart from Confirmed so that the text says "Built in" and not "Yes", although both
    // count as authoritative.
    struct BuiltIn {
        Freshness freshness;
        bool operator==(const BuiltIn&) const = default;
    };
    struct Confirmed {
        Freshness freshness;
        bool operator==(const Confirmed&) const = default;
    };
    struct ConfirmedAbsent {
        Freshness freshness;
        bool operator==(const ConfirmedAbsent&) const = default;
    };
    struct Unavailable {
        SkillFactUnavailableReason reason;
        bool operator==(const Unavailable&) const = default;
    };
    // Says that access was denied, not what the answer would be, so it has no freshness and makes
    // no claim about the fact.
    struct Forbidden {
        DenialReason denial;
        bool operator==(const Forbidden&) const = default;
    };
    struct NotYetAnswered {
        bool operator==(const NotYetAnswered&) const = default;
    };
    // A default-constructed value holds the first alternative, BuiltIn, so a fact without an
    // answer must be set to NotYetAnswered or Unavailable explicitly.
    std::variant<BuiltIn, Confirmed, ConfirmedAbsent, Unavailable, Forbidden, NotYetAnswered> value;

    std::string statementValue() const;
    bool isAuthoritative() const;
    std::optional<Freshness> freshness() const;
    bool isStale() const;
    // Only a confirmed absence is a negative claim.
    bool isNegativeClaim() const { return std::holds_alternative<ConfirmedAbsent>(value); }
    bool operator==(const SkillStatusFactValue&) const = default;
};

struct SkillStatusStatement {
    SkillStatusFactKind kind;
    SkillStatusFactValue value;

    std::string text() const;
    std::string accessibilityText() const;
    bool operator==(const SkillStatusStatement&) const = default;
};

struct SkillStatusFacts {
    // The order of these fields matters to systemSkillToday, which fills them by position.
    SkillStatusFactValue catalogMembership;
    SkillStatusFactValue installation;
    SkillStatusFactValue assignment;
    SkillStatusFactValue authorization;
    SkillStatusFactValue readiness;

    const SkillStatusFactValue& value(SkillStatusFactKind kind) const;
    std::array<SkillStatusStatement, 5> statements() const;
    // What this build can say about a skill that ships with it.
    static SkillStatusFacts systemSkillToday(Timestamp verifiedAt);
    bool operator==(const SkillStatusFacts&) const = default;
};

}  // namespace velnor
