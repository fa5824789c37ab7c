#pragma once

// Assigning one exact version of a skill to one installed agent of the mounted workspace, or
// removing it: the agent the user picked, the validated command (with the revision it expects to
// change and an idempotency key), why a command cannot be formed, and the possible answers.
// No transport sends it yet. Assignment never grants tool access, connects an account or makes a
// skill runnable.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/agents/agent_installation.h"
#include "core/foundation/error.h"
#include "core/foundation/timestamp.h"
#include "core/models/hashing.h"
#include "core/models/tenant_id.h"
#include "core/navigation/secondary_navigation_identifiers.h"
#include "core/services/extensions/extension_control_policy.h"
#include "core/services/release/feature_state.h"
#include "core/services/skills/skill_library_projection.h"

namespace velnor {

struct SkillAssignmentAgentChoice {
    TenantID<WorkspaceScope> workspaceID;
    AgentInstallationID agentInstallationID;
    std::string displayNameSnapshot;
    std::optional<std::string> roleContextSnapshot;

    const AgentInstallationID& id() const { return agentInstallationID; }
    std::string accessibilityLabel() const;
    bool operator==(const SkillAssignmentAgentChoice&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(workspaceID)
            .combine(agentInstallationID)
            .combine(displayNameSnapshot)
            .combine(roleContextSnapshot)
            .value();
    }
};

class SkillAssignmentCommandRefusal : public Error {
  public:
    enum class Kind { crossTenantSubject, emptyIdempotencyKey, negativeExpectedRevision };
    // The raw value is the whole of it: the code to log or show, as what() and userMessage().
    explicit SkillAssignmentCommandRefusal(Kind kind);
    Kind kind() const { return kind_; }
    const char* what() const noexcept override;
    // "cross_tenant_subject", "empty_idempotency_key", "negative_expected_revision"
    static std::string_view rawValue(Kind kind);

  private:
    Kind kind_;
};

struct SkillAssignmentCommand {
    enum class Operation { assign, unassign };
    static constexpr std::array allOperations{Operation::assign, Operation::unassign};
    static std::string_view rawValue(Operation operation);
    // The extension control the operation stands for, as the control policy judges it.
    static ExtensionControl control(Operation operation) {
        return operation == Operation::assign ? ExtensionControl::assign
                                              : ExtensionControl::unassign;
    }
    // Assigning's sentence is ExtensionCopy::assignmentDoesNotGrant.
    static std::string_view effectSentence(Operation operation);

    Operation operation;
    TenantID<WorkspaceScope> workspaceID;
    AgentInstallationID agentInstallationID;
    SkillID skillID;
    SemanticVersion version;
    std::int64_t expectedRevision;
    std::string idempotencyKey;

    // Throws SkillAssignmentCommandRefusal: the agent from another workspace first, then a blank
    // key, then a negative revision. The key is kept as given.
    static SkillAssignmentCommand make(Operation operation,
                                       TenantID<WorkspaceScope> mountedWorkspaceID,
                                       const SkillAssignmentAgentChoice& agent,
                                       const SkillLibraryEntry& entry,
                                       std::int64_t expectedRevision, std::string idempotencyKey);
    // The same change against the server's revision, under a new key.
    SkillAssignmentCommand afterConflict(std::int64_t expectedRevision,
                                         std::string idempotencyKey) const;
    // A new random UUID in its 36-character upper-case form.
    static std::string newIdempotencyKey();

    bool operator==(const SkillAssignmentCommand&) const = default;
    // The operation by its raw value, as stored.
    std::size_t hashValue() const {
        return Hasher()
            .combine(rawValue(operation))
            .combine(workspaceID)
            .combine(agentInstallationID)
            .combine(skillID)
            .combine(version)
            .combine(expectedRevision)
            .combine(idempotencyKey)
            .value();
    }
};

struct SkillAssignmentCommandOutcome {
    struct Applied {
        std::int64_t revision;
        Timestamp verifiedAt;
        bool operator==(const Applied&) const = default;
    };
    struct AlreadyApplied {
        std::int64_t revision;
        Timestamp verifiedAt;
        bool operator==(const AlreadyApplied&) const = default;
    };
    struct CasConflict {
        std::int64_t authoritativeRevision;
        Timestamp verifiedAt;
        bool operator==(const CasConflict&) const = default;
    };
    struct Denied {
        DenialReason reason;
        bool operator==(const Denied&) const = default;
    };
    struct Unavailable {
        AvailabilityReason reason;
        bool operator==(const Unavailable&) const = default;
    };
    struct CancelledByTenantSwitch {
        bool operator==(const CancelledByTenantSwitch&) const = default;
    };
    std::variant<Applied, AlreadyApplied, CasConflict, Denied, Unavailable, CancelledByTenantSwitch>
        value;

    // Only an unavailable feature may be asked again with the same key.
    bool mayRetryWithSameKey() const { return std::holds_alternative<Unavailable>(value); }
    bool operator==(const SkillAssignmentCommandOutcome&) const = default;
};

}  // namespace velnor
