/*
 * Defines the values that cross the agent memory boundary, the failure that replaces them when an
 * operation cannot finish, and the interface that ties the two together. Reads return pages that
 * carry a cursor for the next call, deletions of one memory or of a whole scope share one receipt
 * type, and exports return a ticket. The value types compare field by field and hash the same
 * fields, so a new field has to be added to the hash chain by hand while the defaulted equality
 * picks it up. The one implementation here overrides the full interface and shares a single
 * constant reason.
 */
#pragma once

// The contract through which the application reads and changes what one installed agent
// remembers about one user in one workspace. Only an unavailable repository exists: agent memory
// is not launched.

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/services/agent_memory/agent_memory_domain.h"
#include "core/services/release/feature_state.h"

namespace velnor {

// An opaque continuation token: 1 to 512 UTF-8 bytes, not otherwise inspected.
class AgentMemoryPageCursor {
  public:
    // The sole public way to build a cursor from text. An empty optional means the text broke the
    // length rule; nothing is thrown.
    static std::optional<AgentMemoryPageCursor> make(std::string rawValue);
    const std::string& rawValue() const { return rawValue_; }
    bool operator==(const AgentMemoryPageCursor&) const = default;
    // Hashes the one field that equality compares, so equal cursors hash alike.
    std::size_t hashValue() const { return Hasher().combine(rawValue_).value(); }

  private:
    // Private because it does not check the length. A call from elsewhere in the class would
    // bypass the rule that make() keeps.
    explicit AgentMemoryPageCursor(std::string rawValue) : rawValue_(std::move(rawValue)) {}
    std::string rawValue_;
};

// One step of a paged read. To go on, pass nextCursor back to inspectMemories with the same scope.
struct AgentMemoryPage {
    AgentMemoryScopeKey scope;
    std::vector<AgentMemoryRecord> records;
    // Empty when there is no cursor to continue from. An empty text cannot stand for that, because
    // AgentMemoryPageCursor::make refuses it.
    std::optional<AgentMemoryPageCursor> nextCursor;
    // Kept apart from records.size(), because a page is bounded by its page size and may hold
    // fewer records than the scope does.
    int totalActiveCount = 0;

    bool operator==(const AgentMemoryPage&) const = default;
    // Covers the four fields that the defaulted equality compares. Hashing something that equality
    // ignores would let two equal pages land in different buckets.
    std::size_t hashValue() const {
        return Hasher()
            .combine(scope)
            .combine(records)
            .combine(nextCursor)
            .combine(totalActiveCount)
            .value();
    }
};

// The counterpart of AgentMemoryPage for proposals that are not yet memories. The separate type
// keeps a candidate from being handled as a confirmed record.
struct AgentMemoryCandidatePage {
    AgentMemoryScopeKey scope;
    std::vector<AgentMemoryCandidate> candidates;
    std::optional<AgentMemoryPageCursor> nextCursor;
    // A count of candidates, not of active memories, so it must not be added to or compared with
    // totalActiveCount as if they measured one thing.
    int totalPendingCount = 0;

    bool operator==(const AgentMemoryCandidatePage&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(scope)
            .combine(candidates)
            .combine(nextCursor)
            .combine(totalPendingCount)
            .value();
    }
};

// Accepting a deletion and finishing it are separate states, so a returned receipt does not by
// itself mean that the data is gone.
enum class AgentMemoryDeletionState { acceptedPurgePending, purgeComplete, partiallyPurged };
// The argument serves only to select the overload and its value is ignored. A new enumerator needs
// its own pair here, or it has no name in the table.
constexpr auto enumNames(AgentMemoryDeletionState) {
    using S = AgentMemoryDeletionState;
    // Deduction turns each literal into a const char*, so names of different lengths still give
    // one pair type, as the array needs.
    return std::array{std::pair{S::acceptedPurgePending, "accepted_purge_pending"},
                      std::pair{S::purgeComplete, "purge_complete"},
                      std::pair{S::partiallyPurged, "partially_purged"}};
}

// The common answer of withdrawConsent, forgetMemory, forgetAllMemories and optOut. Use
// isFullyPurged() to learn whether the work is done, since state alone does not settle it.
struct AgentMemoryDeletionReceipt {
    AgentMemoryScopeKey scope;
    // Optional because the same receipt serves forgetMemory, which names one memory, and the
    // deletions of a whole scope, which name none.
    std::optional<TenantID<AgentMemoryScope>> memoryID;
    // make() returns an optional that is dereferenced unchecked, so this default relies on 1 being
    // an accepted generation. If the rule for generations changes, this line must change with it.
    AgentMemoryDeletionGeneration deletionGeneration = *AgentMemoryDeletionGeneration::make(1);
    // The default is the unfinished state, so a receipt whose state was not filled in does not
    // claim a completed purge.
    AgentMemoryDeletionState state = AgentMemoryDeletionState::acceptedPurgePending;
    AgentMemoryDeletionReason reason = AgentMemoryDeletionReason::subjectForgotItem;
    Timestamp requestedAt;
    // Set apart from requestedAt because a purge can still be running when the receipt is handed
    // out.
    std::optional<Timestamp> completedAt;
    int remainingRecordCount = 0;
    // Takes part in equality and hashing, so two receipts that differ in nothing but the key of
    // their request are not equal.
    std::string idempotencyKey;

    // Purge complete, with a completion time, and nothing left.
    bool isFullyPurged() const {
        // The three conditions are independent facts, and one alone is not enough. With
        // purgeComplete, a completion time and 2 remaining records the answer is false; with 0
        // remaining it is true.
        return state == AgentMemoryDeletionState::purgeComplete && completedAt.has_value() &&
               remainingRecordCount == 0;
    }
    bool operator==(const AgentMemoryDeletionReceipt&) const = default;
    // Optional fields are hashed as optionals, so a missing memoryID or completedAt still takes
    // its place in the chain.
    std::size_t hashValue() const {
        return Hasher()
            .combine(scope)
            .combine(memoryID)
            .combine(deletionGeneration)
            .combine(state)
            .combine(reason)
            .combine(requestedAt)
            .combine(completedAt)
            .combine(remainingRecordCount)
            .combine(idempotencyKey)
            .value();
    }
};

// What an export covers: one installation's scope, or the user's memories in a workspace.
struct AgentMemoryCurrentWorkspaceExport {
    // There is no installation here, unlike in a scope key. Which alternative the variant holds is
    // what tells a workspace-wide export from one for a single installation.
    TenantID<WorkspaceScope> workspaceID;
    TenantID<UserScope> subjectUserID;
    bool operator==(const AgentMemoryCurrentWorkspaceExport&) const = default;
    // The order of combine calls is part of the result, so keep it the same for all values of the
    // type.
    std::size_t hashValue() const {
        return Hasher().combine(workspaceID).combine(subjectUserID).value();
    }
};
using AgentMemoryExportRequestScope =
    std::variant<AgentMemoryScopeKey, AgentMemoryCurrentWorkspaceExport>;

// Describes an export that was asked for, which need not be ready. Test downloadURL before using
// it, and compare expiresAt with the present time, since the ticket checks neither itself.
struct AgentMemoryExportTicket {
    TenantID<AgentMemoryExportScope> exportID;
    // Repeats what was requested, in the same variant type that requestExport takes, so a ticket
    // can be matched to its request without other state.
    AgentMemoryExportRequestScope requestScope;
    Timestamp requestedAt;
    Timestamp expiresAt;
    // An empty optional means there is no address to fetch from, which is different from an
    // address that is an empty string.
    std::optional<std::string> downloadURL;
    int recordCount = 0;
    std::string idempotencyKey;

    bool operator==(const AgentMemoryExportTicket&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(exportID)
            .combine(requestScope)
            .combine(requestedAt)
            .combine(expiresAt)
            .combine(downloadURL)
            .combine(recordCount)
            .combine(idempotencyKey)
            .value();
    }
};

// The error of every operation of the contract.
class AgentMemoryFailure : public Error {
  public:
    // A new kind needs a factory, an entry in enumNames below and, if it has a payload, an
    // optional field that operator== also compares.
    enum class Kind {
        unavailable,
        denied,
        quotaExceeded,
        revisionConflict,
        deletionPending,
        contentRejected,
        failed,
        offline,
        consentRequired,
        notFound,
    };

    // The factories are the way to create a failure from outside, since the constructor is
    // private. They return by value, so the result can be thrown directly.
    static AgentMemoryFailure unavailable(AvailabilityReason reason);
    static AgentMemoryFailure denied(DenialReason reason);
    // The limit is stored as passed, with no range check here or in the definition.
    static AgentMemoryFailure quotaExceeded(AgentMemoryQuotaCeiling ceiling, std::int64_t limit);
    static AgentMemoryFailure revisionConflict(AgentMemoryRevision currentRevision);
    static AgentMemoryFailure deletionPending(AgentMemoryDeletionGeneration generation);
    static AgentMemoryFailure contentRejected(AgentMemoryRejectionReason reason);
    // For failures that fit no other kind. The code is for programs to match on, while the message
    // in the base stays general.
    static AgentMemoryFailure failed(std::string reasonCode);
    static AgentMemoryFailure offline();
    static AgentMemoryFailure consentRequired();
    static AgentMemoryFailure notFound();

    // Read this first and then the one payload that belongs to it. The kinds offline,
    // consentRequired and notFound have none.
    Kind kind() const { return kind_; }
    // Each payload is present exactly for its kind.
    const std::optional<AvailabilityReason>& availability() const { return availability_; }
    // The payload accessors return references into the failure itself. Copy the value if it must
    // outlive the catch block that holds the exception.
    const std::optional<DenialReason>& denial() const { return denial_; }
    const std::optional<AgentMemoryQuotaCeiling>& ceiling() const { return ceiling_; }
    // Goes with ceiling() and is filled by the same factory, so the two are either both set or
    // both empty.
    const std::optional<std::int64_t>& limit() const { return limit_; }
    const std::optional<AgentMemoryRevision>& currentRevision() const { return revision_; }
    const std::optional<AgentMemoryDeletionGeneration>& generation() const { return generation_; }
    const std::optional<AgentMemoryRejectionReason>& rejection() const { return rejection_; }
    const std::optional<std::string>& reasonCode() const { return reasonCode_; }

    // The case, then its payload.
    bool operator==(const AgentMemoryFailure& other) const;

  private:
    // Leaves the payload empty. Outside code cannot call it, which keeps a kind from being paired
    // with a missing or foreign payload.
    explicit AgentMemoryFailure(Kind kind);
    Kind kind_;
    // Separate optionals rather than one variant: a factory fills those of its kind and leaves the
    // rest empty, which operator== relies on when it compares them all.
    std::optional<AvailabilityReason> availability_;
    std::optional<DenialReason> denial_;
    std::optional<AgentMemoryQuotaCeiling> ceiling_;
    std::optional<std::int64_t> limit_;
    std::optional<AgentMemoryRevision> revision_;
    std::optional<AgentMemoryDeletionGeneration> generation_;
    std::optional<AgentMemoryRejectionReason> rejection_;
    std::optional<std::string> reasonCode_;
};

// A free function in this namespace, so that argument-dependent lookup finds it for the nested
// Kind too. The constructor takes its error name from here.
constexpr auto enumNames(AgentMemoryFailure::Kind) {
    using K = AgentMemoryFailure::Kind;
    // These names are in camel case, unlike the snake case of the deletion states above, and they
    // reach the Error base as its first text.
    return std::array{std::pair{K::unavailable, "unavailable"},
                      std::pair{K::denied, "denied"},
                      std::pair{K::quotaExceeded, "quotaExceeded"},
                      std::pair{K::revisionConflict, "revisionConflict"},
                      std::pair{K::deletionPending, "deletionPending"},
                      std::pair{K::contentRejected, "contentRejected"},
                      std::pair{K::failed, "failed"},
                      std::pair{K::offline, "offline"},
                      std::pair{K::consentRequired, "consentRequired"},
                      std::pair{K::notFound, "notFound"}};
}

// Every operation blocks its worker thread and either returns or throws AgentMemoryFailure.
class AgentMemoryRepositing {
  public:
    // Virtual so that an implementation can be destroyed through a pointer to this interface.
    virtual ~AgentMemoryRepositing() = default;

    // An empty result is an answer, not an error: failures are thrown. The stop token is a cheap
    // handle passed by value, and a default-constructed one can never ask for a stop.
    virtual std::optional<AgentMemoryConsentRecord> consentState(const AgentMemoryScopeKey& scope,
                                                                 std::stop_token stop) = 0;
    // Four neighbouring parameters are plain strings, so the compiler will not notice if two are
    // swapped. Keep them in this order in callers and overrides.
    virtual AgentMemoryConsentRecord grantConsent(const AgentMemoryScopeKey& scope,
                                                  const std::string& policyVersion,
                                                  const std::string& disclosureCopyVersion,
                                                  const std::string& locale,
                                                  const std::string& idempotencyKey,
                                                  std::stop_token stop) = 0;
    // Returns a deletion receipt rather than a consent record, so the caller has a purge to follow
    // and not just a changed consent.
    virtual AgentMemoryDeletionReceipt withdrawConsent(const AgentMemoryScopeKey& scope,
                                                       const std::string& idempotencyKey,
                                                       std::stop_token stop) = 0;
    // Produces a record in one step. The path through createCandidate and confirmCandidate reaches
    // the same record type in two.
    virtual AgentMemoryRecord saveMemory(const AgentMemoryScopeKey& scope, const std::string& claim,
                                         AgentMemoryClass memoryClass, AgentMemoryPurpose purpose,
                                         const Uuid& sourceEventID, const std::string& sourceLabel,
                                         const std::string& idempotencyKey,
                                         std::stop_token stop) = 0;
    virtual AgentMemoryCandidate createCandidate(
        const AgentMemoryScopeKey& scope, const std::string& proposedClaim,
        AgentMemoryClass memoryClass, AgentMemoryPurpose purpose, const Uuid& sourceEventID,
        const std::string& sourceLabel, const std::string& idempotencyKey,
        std::stop_token stop) = 0;
    // Takes the claim text again beside the candidate's ID, so the call states which words are
    // being confirmed instead of relying on the ID alone.
    virtual AgentMemoryRecord confirmCandidate(
        const AgentMemoryScopeKey& scope, const TenantID<AgentMemoryCandidateScope>& candidateID,
        const std::string& exactClaim, const std::string& idempotencyKey, std::stop_token stop) = 0;
    // Start without a cursor, then pass each page's nextCursor until it is empty.
    // ListRequest::make brings a page size outside the permitted range back into it.
    virtual AgentMemoryPage inspectMemories(const AgentMemoryScopeKey& scope,
                                            const std::optional<AgentMemoryPageCursor>& cursor,
                                            int pageSize, std::stop_token stop) = 0;
    virtual AgentMemoryCandidatePage inspectCandidates(
        const AgentMemoryScopeKey& scope, const std::optional<AgentMemoryPageCursor>& cursor,
        int pageSize, std::stop_token stop) = 0;
    // Addresses one memory through an AgentMemoryKey where the calls above take a scope. The
    // claim, class and purpose are passed together, not as separate changes.
    virtual AgentMemoryRecord updateMemory(const AgentMemoryKey& key, const std::string& claim,
                                           AgentMemoryClass memoryClass, AgentMemoryPurpose purpose,
                                           const std::string& idempotencyKey,
                                           std::stop_token stop) = 0;
    virtual AgentMemoryDeletionReceipt forgetMemory(const AgentMemoryKey& key,
                                                    const std::string& idempotencyKey,
                                                    std::stop_token stop) = 0;
    virtual AgentMemoryDeletionReceipt forgetAllMemories(const AgentMemoryScopeKey& scope,
                                                         const std::string& idempotencyKey,
                                                         std::stop_token stop) = 0;
    // Has the same signature as forgetAllMemories and withdrawConsent, so a mix-up of the three
    // compiles without complaint.
    virtual AgentMemoryDeletionReceipt optOut(const AgentMemoryScopeKey& scope,
                                              const std::string& idempotencyKey,
                                              std::stop_token stop) = 0;
    virtual AgentMemoryExportTicket requestExport(const AgentMemoryExportRequestScope& scope,
                                                  const std::string& idempotencyKey,
                                                  std::stop_token stop) = 0;
};

// Fails every operation with unavailable(notLaunched), before any I/O.
class UnavailableAgentMemoryRepository final : public AgentMemoryRepositing {
  public:
    // Public and constexpr, so the throwing helper in the source file and outside code can use the
    // same value without an instance.
    static constexpr AvailabilityReason reason = AvailabilityReason::notLaunched;

    std::optional<AgentMemoryConsentRecord> consentState(const AgentMemoryScopeKey&,
                                                         std::stop_token) override;
    AgentMemoryConsentRecord grantConsent(const AgentMemoryScopeKey&, const std::string&,
                                          const std::string&, const std::string&,
                                          const std::string&, std::stop_token) override;
    AgentMemoryDeletionReceipt withdrawConsent(const AgentMemoryScopeKey&, const std::string&,
                                               std::stop_token) override;
    AgentMemoryRecord saveMemory(const AgentMemoryScopeKey&, const std::string&, AgentMemoryClass,
                                 AgentMemoryPurpose, const Uuid&, const std::string&,
                                 const std::string&, std::stop_token) override;
    AgentMemoryCandidate createCandidate(const AgentMemoryScopeKey&, const std::string&,
                                         AgentMemoryClass, AgentMemoryPurpose, const Uuid&,
                                         const std::string&, const std::string&,
                                         std::stop_token) override;
    AgentMemoryRecord confirmCandidate(const AgentMemoryScopeKey&,
                                       const TenantID<AgentMemoryCandidateScope>&,
                                       const std::string&, const std::string&,
                                       std::stop_token) override;
    AgentMemoryPage inspectMemories(const AgentMemoryScopeKey&,
                                    const std::optional<AgentMemoryPageCursor>&, int,
                                    std::stop_token) override;
    AgentMemoryCandidatePage inspectCandidates(const AgentMemoryScopeKey&,
                                               const std::optional<AgentMemoryPageCursor>&, int,
                                               std::stop_token) override;
    AgentMemoryRecord updateMemory(const AgentMemoryKey&, const std::string&, AgentMemoryClass,
                                   AgentMemoryPurpose, const std::string&,
                                   std::stop_token) override;
    AgentMemoryDeletionReceipt forgetMemory(const AgentMemoryKey&, const std::string&,
                                            std::stop_token) override;
    AgentMemoryDeletionReceipt forgetAllMemories(const AgentMemoryScopeKey&, const std::string&,
                                                 std::stop_token) override;
    AgentMemoryDeletionReceipt optOut(const AgentMemoryScopeKey&, const std::string&,
                                      std::stop_token) override;
    AgentMemoryExportTicket requestExport(const AgentMemoryExportRequestScope&, const std::string&,
                                          std::stop_token) override;
};

}  // namespace velnor
