/*
 * Declares the finding type and the two static calls that turn a list of identities into a vector
 * of findings. Each finding joins a kind with an optional subject and a free-text detail, and
 * enumNames supplies the text spelling of each kind. Both calls read the identities by const
 * reference and return a new vector, and the class holds no data beyond one constant, so calls
 * share no state through it.
 */
#pragma once

// Checks a list of identities against the rules the organisation rests on and reports every
// violation, in a fixed order. Never stops at the first finding and never fails.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/agents/agent_identity.h"

namespace velnor {

struct AgentIdentityDefect {
    enum class Kind {
        wrongCount,
        duplicateID,
        duplicateRosterName,
        alternateIDCollidesWithPrimary,
        blankRequiredField,
        emptyRequiredList,
        missingCoordinator,
        multipleCoordinators,
        coordinatorHasEscalation,
        missingEscalationTarget,
        escalationDoesNotReachCoordinator,
        undefinedDelegationTarget,
        delegationCycle,
        selfDelegation,
        specialistDelegates,
        secretShapedValue,
        retiredAgentStillReferenced,
        capabilityLooksLikeCredential,
    };

    Kind kind;
    // No value and an empty string are different subjects when two findings are compared.
    std::optional<std::string> subject;
    std::string detail;

    // "[kind] subject: detail", the subject only when present.
    std::string description() const;
    bool operator==(const AgentIdentityDefect&) const = default;
    // Has to agree with operator==, which compares all three members: equal findings must give
    // equal hashes.
    std::size_t hashValue() const;
};

// The array takes its length from the list, so a kind added to the enum without a pair here still
// compiles.
constexpr auto enumNames(AgentIdentityDefect::Kind) {
    using K = AgentIdentityDefect::Kind;
    return std::array{
        std::pair{K::wrongCount, "wrongCount"},
        std::pair{K::duplicateID, "duplicateID"},
        std::pair{K::duplicateRosterName, "duplicateRosterName"},
        std::pair{K::alternateIDCollidesWithPrimary, "alternateIDCollidesWithPrimary"},
        std::pair{K::blankRequiredField, "blankRequiredField"},
        std::pair{K::emptyRequiredList, "emptyRequiredList"},
        std::pair{K::missingCoordinator, "missingCoordinator"},
        std::pair{K::multipleCoordinators, "multipleCoordinators"},
        std::pair{K::coordinatorHasEscalation, "coordinatorHasEscalation"},
        std::pair{K::missingEscalationTarget, "missingEscalationTarget"},
        std::pair{K::escalationDoesNotReachCoordinator, "escalationDoesNotReachCoordinator"},
        std::pair{K::undefinedDelegationTarget, "undefinedDelegationTarget"},
        std::pair{K::delegationCycle, "delegationCycle"},
        std::pair{K::selfDelegation, "selfDelegation"},
        std::pair{K::specialistDelegates, "specialistDelegates"},
        std::pair{K::secretShapedValue, "secretShapedValue"},
        std::pair{K::retiredAgentStillReferenced, "retiredAgentStillReferenced"},
        std::pair{K::capabilityLooksLikeCredential, "capabilityLooksLikeCredential"}};
}

class AgentIdentityValidation {
  public:
    // A call to validate that omits expectedCount passes nullopt, not this constant.
    static constexpr std::size_t expectedIdentityCount = 363;
    static std::vector<AgentIdentityDefect> validate(
        const std::vector<AgentIdentity>& identities,
        std::optional<std::size_t> expectedCount = std::nullopt);
    static std::vector<AgentIdentityDefect> delegationCycles(
        const std::vector<AgentIdentity>& identities);
};

}  // namespace velnor
