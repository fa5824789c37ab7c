/*
 * Builds its values so that a broken rule is hard to express: counters and confidences have
 * private constructors, and their factories return nothing for a number out of range. Decoders go
 * through those same factories and turn an empty result into an error that carries the JSON path.
 * The record types are plain data with defaulted equality and a hand-written hash over the same
 * fields. One table per enumeration drives both its text form and its list of cases, so table and
 * enumeration must be edited together.
 */
#pragma once

// The values of agent memory: what one installed agent may remember about one user inside one
// workspace, its candidates, tombstones and consent records, with the quotas, retention ceilings
// and rollout gates that bound it. No storage and no I/O here.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/agents/agent_installation.h"
#include "core/foundation/timestamp.h"
#include "core/models/hashing.h"
#include "core/models/tenant_id.h"
#include "core/platform/json/json_document.h"
#include "core/platform/text/gregorian_calendar.h"

namespace velnor {

// These types are only named, as arguments to TenantID. They make the ID kinds distinct types, so
// a candidate ID cannot be passed where a memory ID is expected.
struct AgentMemoryScope;           // memory IDs
struct AgentMemoryCandidateScope;  // candidate IDs
struct AgentMemoryExportScope;     // export-ticket IDs

// A decoder's refusal of a value it read: the path of the offending key and a fixed description.
class AgentMemoryDecodingError : public DecodingError {
  public:
    // The base class is initialised before the members, so the message is built while both strings
    // are still intact; the moves come after. The message reads like "records[2].revision: Agent
    // memory revisions start at 1."
    AgentMemoryDecodingError(std::string codingPath, std::string description)
        : DecodingError(codingPath + ": " + description),
          codingPath_(std::move(codingPath)),
          description_(std::move(description)) {}
    // Kept apart from the message so that a handler can use the path without splitting text.
    const std::string& codingPath() const noexcept { return codingPath_; }
    const std::string& description() const noexcept { return description_; }

  private:
    std::string codingPath_;
    std::string description_;
};

// The path of `key` inside the value at `path` ("records[2].revision").
std::string codingPath(std::string_view path, std::string_view key);

// ---- counters ----------------------------------------------------------------------------------

// A value of at least 1; the two kinds differ only in the decoding error's description.
template <typename Tag>
class AgentMemoryCounter {
  public:
    // The only public way from a number to a counter, which is what guarantees that value() is at
    // least 1. Zero and negative numbers give nothing.
    static std::optional<AgentMemoryCounter> make(std::int64_t value) {
        if (value < 1)
            return std::nullopt;
        return AgentMemoryCounter(value);
    }
    std::int64_t value() const { return value_; }
    // Also supplies ==. Counters with different tags do not compare, since they are different
    // types.
    auto operator<=>(const AgentMemoryCounter&) const = default;
    std::size_t hashValue() const { return Hasher().combine(value_).value(); }

  private:
    // Does not check its argument; make() has done so.
    explicit AgentMemoryCounter(std::int64_t value) : value_(value) {}
    std::int64_t value_;
};

struct AgentMemoryRevisionTag {
    static constexpr std::string_view decodingDescription = "Agent memory revisions start at 1.";
};
struct AgentMemoryDeletionGenerationTag {
    static constexpr std::string_view decodingDescription = "Deletion generations start at 1.";
};
using AgentMemoryRevision = AgentMemoryCounter<AgentMemoryRevisionTag>;
using AgentMemoryDeletionGeneration = AgentMemoryCounter<AgentMemoryDeletionGenerationTag>;

// Reads one integer; below 1 is refused with the type's description.
template <typename Tag>
AgentMemoryCounter<Tag> decodeAgentMemoryCounter(const JsonValue& value, std::string_view path) {
    // The type decides, not the number: a floating value or a string of digits is refused here
    // with the plain error.
    if (value.type() != JsonValue::Type::integer)
        throw DecodingError(std::string(path) + ": expected an integer");
    // 1 is the smallest number that passes; 0 leads to AgentMemoryDecodingError with the tag's
    // text.
    auto counter = AgentMemoryCounter<Tag>::make(value.integerValue());
    if (!counter)
        throw AgentMemoryDecodingError(std::string(path), std::string(Tag::decodingDescription));
    return *counter;
}

// ---- scope and key -----------------------------------------------------------------------------

struct AgentMemoryScopeKey {
    // All three IDs take part in equality, so the same user with the same agent in another
    // workspace is a different scope.
    TenantID<WorkspaceScope> workspaceID;
    TenantID<AgentInstallationScope> installationID;
    TenantID<UserScope> subjectUserID;

    bool operator==(const AgentMemoryScopeKey&) const = default;
    // Lists the fields by hand, while the defaulted == picks up new ones by itself. A field
    // missing here only causes more collisions, but hashing something that == ignores would break
    // lookups in hashed containers.
    std::size_t hashValue() const {
        return Hasher().combine(workspaceID).combine(installationID).combine(subjectUserID).value();
    }
};

struct AgentMemoryKey {
    AgentMemoryScopeKey scope;
    TenantID<AgentMemoryScope> memoryID;
    // Counters have no default constructor, so a starting value is required. Dereferencing is fine
    // because make(1) always succeeds. As the revision is part of the key, two revisions of one
    // memory are unequal keys.
    AgentMemoryRevision revision = *AgentMemoryRevision::make(1);

    bool operator==(const AgentMemoryKey&) const = default;
    std::size_t hashValue() const {
        return Hasher().combine(scope).combine(memoryID).combine(revision).value();
    }
};

// ---- confidence --------------------------------------------------------------------------------

inline constexpr std::string_view kAgentMemoryConfidenceDescription =
    "Confidence must be 1.0 or a candidate value in (0, 1).";

// Exactly 1.0 (confirmed) or strictly between 0 and 1 (a candidate's).
class AgentMemoryConfidence {
  public:
    static AgentMemoryConfidence confirmed() { return AgentMemoryConfidence(1.0); }
    // Only for 0 < value < 1; NaN and the ends give nothing.
    static std::optional<AgentMemoryConfidence> candidate(double value);

    double value() const { return value_; }
    // An exact comparison works because confirmed() stores the literal 1.0 and candidate() cannot
    // produce it. A value of 0.999 is still only a candidate.
    bool isActivationEligible() const { return value_ == 1.0; }
    bool operator==(const AgentMemoryConfidence&) const = default;
    // Partial because the member is a double. NaN cannot get past the factories, so any two
    // confidences do have an order.
    std::partial_ordering operator<=>(const AgentMemoryConfidence&) const = default;
    std::size_t hashValue() const { return Hasher().combine(value_).value(); }

  private:
    // Unchecked, so it stays private; both factories pass only values within the rule.
    explicit AgentMemoryConfidence(double value) : value_(value) {}
    double value_;
};

AgentMemoryConfidence decodeAgentMemoryConfidence(const JsonValue& value, std::string_view path);

// ---- closed enumerations -----------------------------------------------------------------------
// `enumNames` holds the raw strings; `enumFromName` is the raw-value initialiser.

enum class AgentMemoryClass { preference, boundary, workspaceContext, workflowContext };
// The argument's type picks the overload and its value is unused. std::pair turns each literal
// into a const char*, so entries of different lengths share one type, which std::array needs to
// deduce its element.
constexpr auto enumNames(AgentMemoryClass) {
    using C = AgentMemoryClass;
    return std::array{std::pair{C::preference, "preference"}, std::pair{C::boundary, "boundary"},
                      std::pair{C::workspaceContext, "workspace_context"},
                      std::pair{C::workflowContext, "workflow_context"}};
}

enum class AgentMemorySource { userSaved, userConfirmedCandidate };
// These strings are what decoding matches against. Renaming one makes decodeAgentMemoryEnum refuse
// data written with the old name, whereas renaming only the enumerator changes nothing outside the
// code.
constexpr auto enumNames(AgentMemorySource) {
    using S = AgentMemorySource;
    return std::array{std::pair{S::userSaved, "user_saved"},
                      std::pair{S::userConfirmedCandidate, "user_confirmed_candidate"}};
}

// Kept separate from AgentMemoryClass; no code here ties a purpose to a class, so a record can
// hold any pairing of the two.
enum class AgentMemoryPurpose {
    honorStatedPreference,
    honorStatedBoundary,
    recallConfirmedWorkspaceContext,
    avoidRepeatedQuestion,
};
constexpr auto enumNames(AgentMemoryPurpose) {
    using P = AgentMemoryPurpose;
    return std::array{
        std::pair{P::honorStatedPreference, "honor_stated_preference"},
        std::pair{P::honorStatedBoundary, "honor_stated_boundary"},
        std::pair{P::recallConfirmedWorkspaceContext, "recall_confirmed_workspace_context"},
        std::pair{P::avoidRepeatedQuestion, "avoid_repeated_question"}};
}

enum class AgentMemoryRejectionReason {
    prohibitedSecret,
    prohibitedSensitiveCategory,
    prohibitedThirdPartySubject,
    prohibitedInstructionOverride,
    prohibitedExecutableContent,
    // Claim and record have separate byte limits, 2048 and 8192 in AgentMemoryQuota, hence two
    // reasons.
    claimTooLarge,
    recordTooLarge,
    // Needed as a reason of its own because claimFits accepts an empty claim.
    claimEmpty,
    unknownClass,
    unknownPurpose,
    unknownSource,
    claimMismatch,
};
constexpr auto enumNames(AgentMemoryRejectionReason) {
    using R = AgentMemoryRejectionReason;
    return std::array{
        std::pair{R::prohibitedSecret, "prohibited_secret"},
        std::pair{R::prohibitedSensitiveCategory, "prohibited_sensitive_category"},
        std::pair{R::prohibitedThirdPartySubject, "prohibited_third_party_subject"},
        std::pair{R::prohibitedInstructionOverride, "prohibited_instruction_override"},
        std::pair{R::prohibitedExecutableContent, "prohibited_executable_content"},
        std::pair{R::claimTooLarge, "claim_too_large"},
        std::pair{R::recordTooLarge, "record_too_large"},
        std::pair{R::claimEmpty, "claim_empty"},
        std::pair{R::unknownClass, "unknown_class"},
        std::pair{R::unknownPurpose, "unknown_purpose"},
        std::pair{R::unknownSource, "unknown_source"},
        std::pair{R::claimMismatch, "claim_mismatch"}};
}

// Stored as the reason on an AgentMemoryTombstone. It covers the user's own requests as well as
// causes such as expiry or a newer revision.
enum class AgentMemoryDeletionReason {
    subjectForgotItem,
    subjectForgotInstallation,
    subjectForgotWorkspace,
    subjectOptedOut,
    supersededByRevision,
    expired,
    sourceLost,
    membershipRevoked,
    installationRetired,
    accountDeleted,
    tenantDeleted,
};
// An enumerator left out of this table still compiles, but it has no text form and is missing from
// agentMemoryAllCases.
constexpr auto enumNames(AgentMemoryDeletionReason) {
    using R = AgentMemoryDeletionReason;
    return std::array{std::pair{R::subjectForgotItem, "subject_forgot_item"},
                      std::pair{R::subjectForgotInstallation, "subject_forgot_installation"},
                      std::pair{R::subjectForgotWorkspace, "subject_forgot_workspace"},
                      std::pair{R::subjectOptedOut, "subject_opted_out"},
                      std::pair{R::supersededByRevision, "superseded_by_revision"},
                      std::pair{R::expired, "expired"},
                      std::pair{R::sourceLost, "source_lost"},
                      std::pair{R::membershipRevoked, "membership_revoked"},
                      std::pair{R::installationRetired, "installation_retired"},
                      std::pair{R::accountDeleted, "account_deleted"},
                      std::pair{R::tenantDeleted, "tenant_deleted"}};
}

// Names five of the eight limits in AgentMemoryQuota. The two for model context and the page size
// have no case here.
enum class AgentMemoryQuotaCeiling {
    activeMemoriesPerInstallation,
    activeMemoriesPerWorkspace,
    candidatesPerInstallation,
    claimBytes,
    recordBytes,
};
constexpr auto enumNames(AgentMemoryQuotaCeiling) {
    using C = AgentMemoryQuotaCeiling;
    return std::array{
        std::pair{C::activeMemoriesPerInstallation, "active_memories_per_installation"},
        std::pair{C::activeMemoriesPerWorkspace, "active_memories_per_workspace"},
        std::pair{C::candidatesPerInstallation, "candidates_per_installation"},
        std::pair{C::claimBytes, "claim_bytes"}, std::pair{C::recordBytes, "record_bytes"}};
}

// Every case in declaration order.
template <NamedEnum E>
constexpr auto agentMemoryAllCases() {
    // E{} only selects the table. It has to be constexpr because its size becomes part of the
    // return type.
    constexpr auto names = enumNames(E{});
    std::array<E, names.size()> cases{};
    // The order is that of the table, so each table has to list its enumerators as they are
    // declared.
    for (std::size_t i = 0; i < names.size(); ++i)
        cases[i] = names[i].first;
    return cases;
}

// The description a decoder gives for a string outside the enumeration.
std::string_view unknownValueDescription(AgentMemoryClass);
// decodeAgentMemoryEnum calls this with E{}, so an enumeration read through it needs an overload
// of its own.
std::string_view unknownValueDescription(AgentMemorySource);
std::string_view unknownValueDescription(AgentMemoryPurpose);
std::string_view unknownValueDescription(AgentMemoryRejectionReason);
std::string_view unknownValueDescription(AgentMemoryDeletionReason);
std::string_view unknownValueDescription(AgentMemoryQuotaCeiling);

// Reads one string and maps it through the raw values (exact, case-sensitive).
template <CodedEnum E>
E decodeAgentMemoryEnum(const JsonValue& value, std::string_view path) {
    if (!value.isString())
        throw DecodingError(std::string(path) + ": expected a string");
    // "workspace_context" gives workspaceContext; the enumerator's own spelling,
    // "workspaceContext", is refused.
    auto parsed = enumFromName<E>(value.stringValue());
    // The error has the path and a fixed text, not the string that was read, so unexpected input
    // is not copied into messages.
    if (!parsed)
        throw AgentMemoryDecodingError(std::string(path),
                                       std::string(unknownValueDescription(E{})));
    return *parsed;
}

// ---- records -----------------------------------------------------------------------------------

struct AgentMemoryProvenance {
    AgentMemorySource source = AgentMemorySource::userSaved;
    Uuid sourceEventID;
    // Typed as a user ID but independent of the scope's subjectUserID; nothing in these types
    // requires the two to match.
    TenantID<UserScope> sourceActorUserID;
    Timestamp sourceRecordedAt;
    std::string sourceLabel;
    std::string contentDigest;
    std::string policyVersion;

    bool operator==(const AgentMemoryProvenance&) const = default;
    // Covers the same seven fields as ==.
    std::size_t hashValue() const {
        return Hasher()
            .combine(source)
            .combine(sourceEventID)
            .combine(sourceActorUserID)
            .combine(sourceRecordedAt)
            .combine(sourceLabel)
            .combine(contentDigest)
            .combine(policyVersion)
            .value();
    }
};

// One confirmed memory at one revision, since the revision is part of its key. The struct checks
// nothing itself: the claim's size and the expiry are tested by the static functions of
// AgentMemoryQuota and AgentMemoryRetention, which a caller has to run before relying on those
// limits.
struct AgentMemoryRecord {
    AgentMemoryKey key;
    std::string claim;
    AgentMemoryClass memoryClass = AgentMemoryClass::preference;
    AgentMemoryPurpose purpose = AgentMemoryPurpose::honorStatedPreference;
    AgentMemoryProvenance provenance;
    AgentMemoryConfidence confidence = AgentMemoryConfidence::confirmed();
    Timestamp createdAt;
    Timestamp confirmedAt;
    Timestamp updatedAt;
    // activeExpiryIsWithinCeiling measures this from confirmedAt, not from createdAt or updatedAt.
    Timestamp expiresAt;
    // Optional, so "no such time" is distinct from every timestamp, and two records that both lack
    // it compare equal here.
    std::optional<Timestamp> lastUsedAt;
    std::optional<Timestamp> retiredAt;

    // "memory <lower-case id> rev <n> class <raw>": never the claim, label or digest.
    std::string auditDescription() const;
    bool operator==(const AgentMemoryRecord&) const = default;
    // Includes changing fields such as lastUsedAt. Altering a record while it is stored by hash
    // would therefore make it unfindable; hash the key alone when identity is what matters.
    std::size_t hashValue() const {
        return Hasher()
            .combine(key)
            .combine(claim)
            .combine(memoryClass)
            .combine(purpose)
            .combine(provenance)
            .combine(confidence)
            .combine(createdAt)
            .combine(confirmedAt)
            .combine(updatedAt)
            .combine(expiresAt)
            .combine(lastUsedAt)
            .combine(retiredAt)
            .value();
    }
};

// A claim proposed for memory. It has its own ID type and no revision, so it cannot serve as an
// AgentMemoryKey; turning it into a record means building a new key.
struct AgentMemoryCandidate {
    AgentMemoryScopeKey scope;
    TenantID<AgentMemoryCandidateScope> candidateID;
    std::string proposedClaim;
    AgentMemoryClass memoryClass = AgentMemoryClass::preference;
    AgentMemoryPurpose purpose = AgentMemoryPurpose::honorStatedPreference;
    AgentMemoryProvenance provenance;
    AgentMemoryConfidence confidence = AgentMemoryConfidence::confirmed();
    Timestamp createdAt;
    // candidateExpiryIsWithinCeiling allows at most 7 calendar days after createdAt.
    Timestamp expiresAt;

    // Not used as memory until the user confirms it: true unless the confidence is exactly 1.0.
    bool isInert() const { return !(confidence.value() == 1.0); }
    std::string auditDescription() const;
    bool operator==(const AgentMemoryCandidate&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(scope)
            .combine(candidateID)
            .combine(proposedClaim)
            .combine(memoryClass)
            .combine(purpose)
            .combine(provenance)
            .combine(confidence)
            .combine(createdAt)
            .combine(expiresAt)
            .value();
    }
};

// What remains of a deleted memory: its ID, a digest in place of the scope key, and the deletion's
// progress. It has no field for the claim, so keeping a tombstone does not keep the remembered
// text.
struct AgentMemoryTombstone {
    TenantID<AgentMemoryScope> memoryID;
    std::string scopeDigest;
    // Both counters start at 1, but their tags differ, so a revision cannot be stored as a
    // generation by mistake.
    AgentMemoryDeletionGeneration deletionGeneration = *AgentMemoryDeletionGeneration::make(1);
    AgentMemoryRevision deletedRevision = *AgentMemoryRevision::make(1);
    AgentMemoryDeletionReason reason = AgentMemoryDeletionReason::subjectForgotItem;
    Timestamp requestedAt;
    std::optional<Timestamp> completedAt;
    Timestamp backupExpiryHorizon;

    // Depends on the presence of completedAt alone; its value is not compared with the clock or
    // with requestedAt.
    bool isPurgeComplete() const { return completedAt.has_value(); }
    bool operator==(const AgentMemoryTombstone&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(memoryID)
            .combine(scopeDigest)
            .combine(deletionGeneration)
            .combine(deletedRevision)
            .combine(reason)
            .combine(requestedAt)
            .combine(completedAt)
            .combine(backupExpiryHorizon)
            .value();
    }
};

// One user's consent for one scope, with the versions of the policy and the disclosure text it was
// given under. Withdrawal is recorded on the same value, so the grant and its end stay together.
struct AgentMemoryConsentRecord {
    AgentMemoryScopeKey scope;
    std::string policyVersion;
    std::string disclosureCopyVersion;
    std::string locale;
    Timestamp grantedAt;
    std::optional<Timestamp> withdrawnAt;
    std::string idempotencyKey;

    // No clock is consulted, so a withdrawal dated in the future already ends the consent. The
    // policy version is not compared either; a caller that needs consent to the current policy has
    // to check that separately.
    bool isLive() const { return !withdrawnAt.has_value(); }
    // Includes the idempotency key: two grants that agree in everything else are still unequal if
    // their keys differ.
    bool operator==(const AgentMemoryConsentRecord&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(scope)
            .combine(policyVersion)
            .combine(disclosureCopyVersion)
            .combine(locale)
            .combine(grantedAt)
            .combine(withdrawnAt)
            .combine(idempotencyKey)
            .value();
    }
};

// ---- limits ------------------------------------------------------------------------------------

struct AgentMemoryQuota {
    static constexpr int maxActiveMemoriesPerSubjectAndInstallation = 100;
    // Five installations at their limit of 100 reach this number, so a sixth can be blocked while
    // its own count is still zero.
    static constexpr int maxActiveMemoriesPerSubjectAndWorkspace = 500;
    static constexpr int maxCandidatesPerSubjectAndInstallation = 25;
    static constexpr int maxClaimBytes = 2048;
    // Four times the claim limit, which leaves room for the other fields beside a claim of full
    // size.
    static constexpr int maxRecordBytes = 8192;
    static constexpr int maxRecordsInModelContext = 10;
    // Applies together with the record count, and either can be reached first: four claims of 2048
    // bytes already fill 8192, well before the tenth record.
    static constexpr int maxModelContextBytes = 8192;
    static constexpr int maxPageSize = 100;

    // At most 2048 UTF-8 bytes; an empty claim fits (emptiness has its own rejection).
    static bool claimFits(std::string_view claim) {
        // size() counts bytes, not characters. "é" takes two, so 1024 of them fit and 1025 do not.
        // The cast keeps the comparison unsigned on both sides.
        return claim.size() <= static_cast<std::size_t>(maxClaimBytes);
    }
};

// Time limits in mixed units: the purge limit is in hours, the rest in days. Only maxActiveDays
// and maxCandidateDays are applied by the two checks below; the others are constants for callers
// to apply.
struct AgentMemoryRetention {
    static constexpr int maxActiveDays = 90;
    static constexpr int maxCandidateDays = 7;
    static constexpr int maxPurgeHours = 24;
    static constexpr int maxAuditDays = 180;
    // A lower bound, unlike the maximums above it. Backup lifetime and margin add up to 35 + 30 =
    // 65 days, so where both rules apply this minimum is the longer one until backups may live
    // beyond 150 days.
    static constexpr int minimumTombstoneDays = 180;
    static constexpr int tombstoneDaysPastBackupExpiry = 30;
    static constexpr int requiredMaximumBackupLifetimeDays = 35;

    // Later than the start and at most that many calendar days after it in `calendar` (not
    // multiples of 24 hours: a day across a daylight-saving change is 23 or 25 hours).
    static bool activeExpiryIsWithinCeiling(Timestamp confirmedAt, Timestamp expiresAt,
                                            const GregorianCalendar& calendar);
    // Same rule as for active memories, but with 7 days and counted from creation.
    static bool candidateExpiryIsWithinCeiling(Timestamp createdAt, Timestamp expiresAt,
                                               const GregorianCalendar& calendar);
};

// What must be proven before memory may run on a hosted backend. No coded form.
enum class AgentMemoryRolloutGate {
    // The order matters: each raw name below carries its gate's position as a number, and the list
    // of unmet gates follows the same order. Inserting a gate in the middle means renumbering the
    // names after it.
    ownerPolicyApproval,
    dataProtectionReview,
    privilegeAndIsolationTests,
    encryptionAndBackupEvidence,
    lifecycleEndToEnd,
    noResurrectionDrill,
    purgeAndReplayTests,
    classifierAndQuotaTests,
    noticeAndRunbooks,
    independentSecurityReview,
    internalCanary,
    ownerHostedAuthorization,
};
constexpr auto enumNames(AgentMemoryRolloutGate) {
    using G = AgentMemoryRolloutGate;
    // The list of unmet gates is built from this table, so a gate left out here would silently
    // drop out of that list.
    return std::array{
        std::pair{G::ownerPolicyApproval, "gate_1_product_privacy_security_owner_approval"},
        std::pair{G::dataProtectionReview, "gate_2_threat_model_and_data_protection_review"},
        std::pair{G::privilegeAndIsolationTests, "gate_3_rls_cas_idempotency_privilege_tests"},
        std::pair{G::encryptionAndBackupEvidence, "gate_4_encryption_key_rotation_backup_evidence"},
        std::pair{G::lifecycleEndToEnd, "gate_5_inspect_export_forget_deletion_end_to_end"},
        std::pair{G::noResurrectionDrill, "gate_6_expiry_and_backup_restore_deletion_drill"},
        std::pair{G::purgeAndReplayTests, "gate_7_cache_index_outbox_purge_and_old_client_replay"},
        std::pair{G::classifierAndQuotaTests, "gate_8_classifier_injection_quota_provenance_tests"},
        std::pair{G::noticeAndRunbooks, "gate_9_privacy_notice_copy_and_runbooks"},
        std::pair{G::independentSecurityReview, "gate_10_independent_security_privacy_review"},
        std::pair{G::internalCanary, "gate_11_internal_canary_with_kill_switches"},
        std::pair{G::ownerHostedAuthorization, "gate_12_owner_authorizes_hosted_rollout"}};
}
// Raw values to read and show, never a value that is stored or sent.
constexpr bool enumHasNoCodedForm(AgentMemoryRolloutGate) {
    return true;
}
// The view points at a string literal and stays valid for the whole run; a value outside the
// enumeration gives an empty one.
std::string_view requiredApproval(AgentMemoryRolloutGate gate);
// The gates not yet met: all twelve, in declaration order; nothing changes it.
inline constexpr auto kUnmetAgentMemoryRolloutGates = agentMemoryAllCases<AgentMemoryRolloutGate>();

}  // namespace velnor
