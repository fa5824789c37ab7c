/*
 * Forms the command that assigns a skill version to an agent or removes it, refusing bad input
 * before any command exists. The usual path takes a key from newIdempotencyKey into make, and
 * after a revision conflict derives a follow-up with afterConflict. Refusals are exceptions whose
 * text is a fixed code.
 */
#include "core/services/skills/skill_assignment_command.h"

#include "core/platform/crypto/uuid.h"
#include "core/platform/text/text.h"

namespace velnor {

std::string SkillAssignmentAgentChoice::accessibilityLabel() const {
    if (!roleContextSnapshot)
        return displayNameSnapshot;
    return displayNameSnapshot + ", " + *roleContextSnapshot;
}

std::string_view SkillAssignmentCommandRefusal::rawValue(Kind kind) {
    switch (kind) {
        case Kind::crossTenantSubject:
            return "cross_tenant_subject";
        case Kind::emptyIdempotencyKey:
            return "empty_idempotency_key";
        case Kind::negativeExpectedRevision:
            break;
    }
    return "negative_expected_revision";
}

// Since rawValue is static, it can supply the base class's texts before this object's own members
// are set.
SkillAssignmentCommandRefusal::SkillAssignmentCommandRefusal(Kind kind)
    : Error(std::string(rawValue(kind)), std::string(rawValue(kind))), kind_(kind) {}

const char* SkillAssignmentCommandRefusal::what() const noexcept {
    // The pointer refers to static storage, so it outlives the exception, and nothing is allocated
    // in this noexcept function.
    return rawValue(kind_).data();  // the raw values are literals, so terminated
}

std::string_view SkillAssignmentCommand::rawValue(Operation operation) {
    return operation == Operation::assign ? "assign" : "unassign";
}

std::string_view SkillAssignmentCommand::effectSentence(Operation operation) {
    if (operation == Operation::assign)
        return ExtensionCopy::assignmentDoesNotGrant;
    return "Unassigning removes this skill's eligibility for new work. It deletes no history and "
           "does not stop work already running.";
}

SkillAssignmentCommand SkillAssignmentCommand::make(Operation operation,
                                                    TenantID<WorkspaceScope> mountedWorkspaceID,
                                                    const SkillAssignmentAgentChoice& agent,
                                                    const SkillLibraryEntry& entry,
                                                    std::int64_t expectedRevision,
                                                    std::string idempotencyKey) {
    using Kind = SkillAssignmentCommandRefusal::Kind;
    // The first failing check decides the refusal: an agent of another workspace combined with
    // revision -1 reports cross_tenant_subject.
    if (agent.workspaceID != mountedWorkspaceID)
        throw SkillAssignmentCommandRefusal(Kind::crossTenantSubject);
    // Trimming serves this test only. A key of two blanks is refused, while " k1 " is stored with
    // its blanks.
    if (text::trimmed(idempotencyKey).empty())
        throw SkillAssignmentCommandRefusal(Kind::emptyIdempotencyKey);
    if (expectedRevision < 0)
        throw SkillAssignmentCommandRefusal(Kind::negativeExpectedRevision);
    // The values fill the struct by position, so they must follow the declaration order of its
    // fields.
    return {operation,     mountedWorkspaceID, agent.agentInstallationID, entry.skillID,
            entry.version, expectedRevision,   std::move(idempotencyKey)};
}

SkillAssignmentCommand SkillAssignmentCommand::afterConflict(std::int64_t expectedRevision,
                                                             std::string idempotencyKey) const {
    // Works on a copy, leaving the conflicting command as it was. The operation, workspace, agent,
    // skill and version carry over.
    auto next = *this;
    next.expectedRevision = expectedRevision;
    next.idempotencyKey = std::move(idempotencyKey);
    return next;
}

std::string SkillAssignmentCommand::newIdempotencyKey() {
    // Every call gives a new key, so a retry meant to reuse the key must keep the earlier command.
    return Uuid::random().uuidString();
}

}  // namespace velnor
