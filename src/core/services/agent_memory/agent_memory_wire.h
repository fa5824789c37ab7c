/*
 * Turns typed agent memory calls into JSON and JSON answers back into typed records or failures.
 * On the way out, a request struct is filled by the caller and encode() yields one object for the
 * procedure named by Function. On the way in, Envelope reads the status first and then hands the
 * same object either to the payload's own decode or to Denial::decode. Callers may inspect both
 * outcomes through content(), or call value() and let a denial surface as an AgentMemoryFailure.
 * The records are plain values that share no state, and requests, receipts, pages and denials
 * compare and hash by their fields.
 */
#pragma once

// The remote-procedure wire of agent memory: procedure names, request records, the status
// envelope of every answer, strict response records and the mapping of denials and raised errors
// to AgentMemoryFailure. Nothing sends these calls yet.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/services/agent_memory/agent_memory_repository.h"

namespace velnor::agent_memory_wire {

// Each enumerator needs a row in enumNames below; the compiler doesn't check that the two lists
// agree. ListRequest serves the last two, while the other six have a request struct of their own.
enum class Function {
    grantConsent,
    withdrawConsent,
    saveMemory,
    createCandidate,
    confirmCandidate,
    updateMemory,
    listMemories,
    listCandidates,
};
// The parameter is unnamed because only its type matters: it picks this overload through
// argument-dependent lookup, so generic code can find the table for an enum without naming this
// namespace.
constexpr auto enumNames(Function) {
    using F = Function;
    // The array's type and size are deduced from its elements, which must therefore all have one
    // type. That works with names of different lengths because std::pair's deduction turns each
    // literal into const char*, giving std::pair<Function, const char*> for every row.
    return std::array{std::pair{F::grantConsent, "grant_agent_memory_consent"},
                      std::pair{F::withdrawConsent, "withdraw_agent_memory_consent"},
                      std::pair{F::saveMemory, "save_agent_memory"},
                      std::pair{F::createCandidate, "create_agent_memory_candidate"},
                      std::pair{F::confirmCandidate, "confirm_agent_memory_candidate"},
                      std::pair{F::updateMemory, "update_agent_memory"},
                      std::pair{F::listMemories, "list_agent_memories"},
                      std::pair{F::listCandidates, "list_agent_memory_candidates"}};
}

// ---- shared field readers ----------------------------------------------------------------------
// `path` is the coding path of `object`; errors carry the path of the offending key.

// Text in the backend's timestamp form; "Malformed Agent Memory timestamp." otherwise.
Timestamp timestamp(const JsonValue& object, std::string_view key, std::string_view path = {});
std::optional<Timestamp> optionalTimestamp(const JsonValue& object, std::string_view key,
                                           std::string_view path = {});
// A number, or a number's whole text read in the C locale; then 1.0 or inside (0, 1).
AgentMemoryConfidence confidence(const JsonValue& object, std::string_view key,
                                 std::string_view path = {});
// The confidence text reader alone: the double that the whole text spells, or nothing.
std::optional<double> readConfidenceText(std::string_view text);

// ---- denials -----------------------------------------------------------------------------------

struct Denial {
    // Backend text that names the cause. safeCode is the filter for such text: "over_limit" passes
    // unchanged, while "Over-Limit" fails on its capitals and hyphen, and an empty string fails on
    // its length; both become "unrecognized_server_state".
    std::string reason;
    std::optional<std::string> ceiling;
    // This and the other optional details may be empty, so test before reading. An empty limit is
    // not the same as a limit of 0, and both equality and the hash take the optional itself, not
    // just its number.
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> currentRevision;
    std::optional<std::int64_t> deletionGeneration;

    static Denial decode(const JsonValue& object, std::string_view path = {});
    // The one failure this denial stands for.
    AgentMemoryFailure failure() const;
    // The code unchanged when it is 1-64 characters of a-z, 0-9 and "_";
    // "unrecognized_server_state" otherwise.
    static std::string safeCode(std::string_view code);

    bool operator==(const Denial&) const = default;
    // Must use only fields that operator== compares, so that equal values hash equally. The
    // defaulted operator== picks up a new member by itself, but this list doesn't: add the member
    // here too, or values differing only in it will collide. The same holds for every hashValue
    // below.
    std::size_t hashValue() const {
        return Hasher()
            .combine(reason)
            .combine(ceiling)
            .combine(limit)
            .combine(currentRevision)
            .combine(deletionGeneration)
            .value();
    }
};

// The failure for the message of an error the backend raised instead of answering.
AgentMemoryFailure failureForRaisedMessage(std::string_view message);

// One decoded answer: the payload beside "status" in the same object, or a denial.
template <typename Payload>
class Envelope {
  public:
    // Defined further down, after decodeStatus is declared. The call there doesn't depend on
    // Payload, so the compiler looks the name up where the template is defined, not where it is
    // used.
    static Envelope decode(const JsonValue& object, std::string_view path = {});
    // The document lives only until this function returns, and decode works on a reference into
    // it. A Payload type must therefore own what it keeps; a std::string_view or pointer into the
    // JSON would dangle. Error paths start from the empty root path.
    static Envelope parse(std::string_view text) {
        const JsonDocument document = JsonDocument::parse(text);
        return decode(document.root());
    }

    // Needs Payload to occur exactly once in the variant, so Denial itself can't serve as a
    // Payload.
    bool isOk() const { return std::holds_alternative<Payload>(content_); }
    // Gives access to either outcome without throwing. The reference points into this envelope, as
    // does the one from value(), so keep the envelope in a named variable for as long as the
    // result is used.
    const std::variant<Payload, Denial>& content() const { return content_; }
    // The payload; a denial throws its failure.
    const Payload& value() const {
        // get_if returns null when the payload is held, so one test both detects and fetches the
        // denial. The failure is built afresh on each call, and a denied envelope throws every
        // time value() is called.
        if (const auto* denial = std::get_if<Denial>(&content_))
            throw denial->failure();
        return std::get<Payload>(content_);
    }

  private:
    // Private, so an envelope comes only from decode or parse, or as a copy or move of one that
    // did. The two decoders' results convert to the variant implicitly.
    explicit Envelope(std::variant<Payload, Denial> content) : content_(std::move(content)) {}
    std::variant<Payload, Denial> content_;
};

// One status for each alternative of Envelope's variant. A third value would also need a branch in
// Envelope::decode, where everything other than ok goes to the denial decoder.
enum class EnvelopeStatus { ok, denied };
// The status of an answer object; unknown text is refused.
EnvelopeStatus decodeStatus(const JsonValue& object, std::string_view path);

template <typename Payload>
Envelope<Payload> Envelope<Payload>::decode(const JsonValue& object, std::string_view path) {
    // Status comes first because it decides which keys the rest of the object must have. The
    // payload gets the same object and the same path, since its fields lie beside "status" and not
    // in a nested object; error paths thus gain no extra level.
    if (decodeStatus(object, path) == EnvelopeStatus::ok)
        return Envelope(Payload::decode(object, path));
    return Envelope(Denial::decode(object, path));
}

// ---- requests ----------------------------------------------------------------------------------
// Each encodes to one object holding every key (only the list request's cursor may be left out).

struct GrantConsentRequest {
    Uuid workspaceID;
    Uuid installationID;
    std::string policyVersion;
    std::string disclosureCopyVersion;
    std::string locale;
    // The six requests other than ListRequest carry such a key. It takes part in equality and
    // hashing, so two requests with the same content but different keys are different values.
    std::string idempotencyKey;
    OrderedJson encode() const;
    bool operator==(const GrantConsentRequest&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(workspaceID)
            .combine(installationID)
            .combine(policyVersion)
            .combine(disclosureCopyVersion)
            .combine(locale)
            .combine(idempotencyKey)
            .value();
    }
};

// Holds no consent identifier: the workspace and installation pair is all that says which consent
// is meant.
struct WithdrawConsentRequest {
    Uuid workspaceID;
    Uuid installationID;
    std::string idempotencyKey;
    OrderedJson encode() const;
    bool operator==(const WithdrawConsentRequest&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(workspaceID)
            .combine(installationID)
            .combine(idempotencyKey)
            .value();
    }
};

struct SaveMemoryRequest {
    Uuid workspaceID;
    Uuid installationID;
    std::string claim;
    // The initializers here and on purpose are valid values, not "unset" markers. A caller that
    // forgets them sends a stated preference and gets no error from this struct.
    AgentMemoryClass memoryClass = AgentMemoryClass::preference;
    AgentMemoryPurpose purpose = AgentMemoryPurpose::honorStatedPreference;
    Uuid sourceEventID;
    std::string sourceLabel;
    std::string idempotencyKey;
    OrderedJson encode() const;
    bool operator==(const SaveMemoryRequest&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(workspaceID)
            .combine(installationID)
            .combine(claim)
            .combine(memoryClass)
            .combine(purpose)
            .combine(sourceEventID)
            .combine(sourceLabel)
            .combine(idempotencyKey)
            .value();
    }
};

// Same shape as SaveMemoryRequest apart from the claim's name. Keeping two types stops a proposal
// from being passed where a direct save is expected.
struct CreateCandidateRequest {
    Uuid workspaceID;
    Uuid installationID;
    std::string proposedClaim;
    AgentMemoryClass memoryClass = AgentMemoryClass::preference;
    AgentMemoryPurpose purpose = AgentMemoryPurpose::honorStatedPreference;
    Uuid sourceEventID;
    std::string sourceLabel;
    std::string idempotencyKey;
    OrderedJson encode() const;
    bool operator==(const CreateCandidateRequest&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(workspaceID)
            .combine(installationID)
            .combine(proposedClaim)
            .combine(memoryClass)
            .combine(purpose)
            .combine(sourceEventID)
            .combine(sourceLabel)
            .combine(idempotencyKey)
            .value();
    }
};

struct ConfirmCandidateRequest {
    Uuid workspaceID;
    Uuid installationID;
    Uuid candidateID;
    // Travels with candidateID, so the confirmation states the text as well as the candidate.
    // Class and purpose are not sent again.
    std::string exactClaim;
    std::string idempotencyKey;
    OrderedJson encode() const;
    bool operator==(const ConfirmCandidateRequest&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(workspaceID)
            .combine(installationID)
            .combine(candidateID)
            .combine(exactClaim)
            .combine(idempotencyKey)
            .value();
    }
};

struct UpdateMemoryRequest {
    Uuid workspaceID;
    Uuid installationID;
    Uuid memoryID;
    // Set this to the revision the edit is based on, such as InspectedMemory::revision; left
    // alone, it claims revision 1. The initializer dereferences make's result unchecked, which
    // relies on make accepting 1.
    AgentMemoryRevision expectedRevision = *AgentMemoryRevision::make(1);
    std::string claim;
    AgentMemoryClass memoryClass = AgentMemoryClass::preference;
    AgentMemoryPurpose purpose = AgentMemoryPurpose::honorStatedPreference;
    std::string idempotencyKey;
    OrderedJson encode() const;
    bool operator==(const UpdateMemoryRequest&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(workspaceID)
            .combine(installationID)
            .combine(memoryID)
            .combine(expectedRevision)
            .combine(claim)
            .combine(memoryClass)
            .combine(purpose)
            .combine(idempotencyKey)
            .value();
    }
};

// Both list procedures.
struct ListRequest {
    Uuid workspaceID;
    Uuid installationID;
    // Plain text here, though make takes an AgentMemoryPageCursor. Going through make keeps the
    // typed cursor on the caller's side.
    std::optional<std::string> cursor;
    // Starts at the lowest allowed size. The bound belongs to make, where 0 becomes 1 and 250
    // becomes 100; assigning the field directly skips it.
    std::int64_t limit = 1;

    // The requested page size is clamped into 1...100.
    static ListRequest make(Uuid workspaceID, Uuid installationID,
                            const std::optional<AgentMemoryPageCursor>& cursor,
                            std::int64_t requestedLimit);
    OrderedJson encode() const;
    bool operator==(const ListRequest&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(workspaceID)
            .combine(installationID)
            .combine(cursor)
            .combine(limit)
            .value();
    }
};

// ---- responses ---------------------------------------------------------------------------------
// Strict: keys are read in table order and the first failure ends the record.

struct ConsentReceipt {
    Uuid consentID;
    Uuid workspaceID;
    Uuid installationID;
    std::string policyVersion;
    std::string disclosureCopyVersion;
    std::string locale;
    Timestamp grantedAt;
    // Unlike grantedAt, may be empty, so test it before use.
    std::optional<Timestamp> withdrawnAt;
    bool replayed = false;

    static ConsentReceipt decode(const JsonValue& object, std::string_view path = {});
    bool operator==(const ConsentReceipt&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(consentID)
            .combine(workspaceID)
            .combine(installationID)
            .combine(policyVersion)
            .combine(disclosureCopyVersion)
            .combine(locale)
            .combine(grantedAt)
            .combine(withdrawnAt)
            .combine(replayed)
            .value();
    }
};

struct MemoryReceipt {
    Uuid memoryID;
    Uuid workspaceID;
    Uuid installationID;
    AgentMemoryClass memoryClass = AgentMemoryClass::preference;
    AgentMemoryPurpose purpose = AgentMemoryPurpose::honorStatedPreference;
    // Optional here but required in InspectedMemory, so code handling both records can't treat the
    // two fields alike.
    std::optional<AgentMemorySource> sourceType;
    // The receipt carries this digest and no claim text; the text itself comes back in
    // InspectedMemory from a listing.
    std::string contentDigest;
    AgentMemoryConfidence confidence = AgentMemoryConfidence::confirmed();
    AgentMemoryRevision revision = *AgentMemoryRevision::make(1);
    std::optional<AgentMemoryRevision> previousRevision;
    Timestamp confirmedAt;
    Timestamp expiresAt;
    bool replayed = false;

    static MemoryReceipt decode(const JsonValue& object, std::string_view path = {});
    bool operator==(const MemoryReceipt&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(memoryID)
            .combine(workspaceID)
            .combine(installationID)
            .combine(memoryClass)
            .combine(purpose)
            .combine(sourceType)
            .combine(contentDigest)
            .combine(confidence)
            .combine(revision)
            .combine(previousRevision)
            .combine(confirmedAt)
            .combine(expiresAt)
            .combine(replayed)
            .value();
    }
};

struct CandidateReceipt {
    Uuid candidateID;
    Uuid workspaceID;
    Uuid installationID;
    AgentMemoryClass memoryClass = AgentMemoryClass::preference;
    AgentMemoryPurpose purpose = AgentMemoryPurpose::honorStatedPreference;
    std::string contentDigest;
    // The initializer only fills the field until a decoded value replaces it; don't read it as the
    // score of a candidate. See kCandidateActivationConfidence for the matching refusal.
    AgentMemoryConfidence confidence = AgentMemoryConfidence::confirmed();
    Timestamp createdAt;
    Timestamp expiresAt;
    bool replayed = false;

    static CandidateReceipt decode(const JsonValue& object, std::string_view path = {});
    bool operator==(const CandidateReceipt&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(candidateID)
            .combine(workspaceID)
            .combine(installationID)
            .combine(memoryClass)
            .combine(purpose)
            .combine(contentDigest)
            .combine(confidence)
            .combine(createdAt)
            .combine(expiresAt)
            .combine(replayed)
            .value();
    }
};

// One entry of a memory page. It has no workspace or installation, which stand once on the
// enclosing MemoryPageResponse; keep them alongside if an entry outlives its page.
struct InspectedMemory {
    Uuid memoryID;
    std::string claim;
    AgentMemoryClass memoryClass = AgentMemoryClass::preference;
    AgentMemoryPurpose purpose = AgentMemoryPurpose::honorStatedPreference;
    AgentMemorySource sourceType = AgentMemorySource::userSaved;
    std::string sourceLabel;
    std::string contentDigest;
    AgentMemoryConfidence confidence = AgentMemoryConfidence::confirmed();
    AgentMemoryRevision revision = *AgentMemoryRevision::make(1);
    Timestamp createdAt;
    Timestamp confirmedAt;
    Timestamp updatedAt;
    Timestamp expiresAt;
    std::optional<Timestamp> lastUsedAt;

    static InspectedMemory decode(const JsonValue& object, std::string_view path = {});
    bool operator==(const InspectedMemory&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(memoryID)
            .combine(claim)
            .combine(memoryClass)
            .combine(purpose)
            .combine(sourceType)
            .combine(sourceLabel)
            .combine(contentDigest)
            .combine(confidence)
            .combine(revision)
            .combine(createdAt)
            .combine(confirmedAt)
            .combine(updatedAt)
            .combine(expiresAt)
            .combine(lastUsedAt)
            .value();
    }
};

// The page entry for a candidate. It has neither a revision nor a confirmation time, so it can't
// supply the expectedRevision of an update.
struct InspectedCandidate {
    Uuid candidateID;
    std::string proposedClaim;
    AgentMemoryClass memoryClass = AgentMemoryClass::preference;
    AgentMemoryPurpose purpose = AgentMemoryPurpose::honorStatedPreference;
    std::string sourceLabel;
    std::string contentDigest;
    AgentMemoryConfidence confidence = AgentMemoryConfidence::confirmed();
    Timestamp createdAt;
    Timestamp expiresAt;

    static InspectedCandidate decode(const JsonValue& object, std::string_view path = {});
    bool operator==(const InspectedCandidate&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(candidateID)
            .combine(proposedClaim)
            .combine(memoryClass)
            .combine(purpose)
            .combine(sourceLabel)
            .combine(contentDigest)
            .combine(confidence)
            .combine(createdAt)
            .combine(expiresAt)
            .value();
    }
};

struct MemoryPageResponse {
    Uuid workspaceID;
    Uuid installationID;
    // Starts false, so a page that was never filled in doesn't report consent.
    bool consentLive = false;
    std::vector<InspectedMemory> records;  // at most 100
    // Counted separately from records, which holds one page at most; don't use records.size() in
    // its place.
    std::int64_t totalActiveCount = 0;
    std::optional<AgentMemoryPageCursor> nextCursor;  // an invalid cursor text reads as none

    static MemoryPageResponse decode(const JsonValue& object, std::string_view path = {});
    bool operator==(const MemoryPageResponse&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(workspaceID)
            .combine(installationID)
            .combine(consentLive)
            .combine(records)
            .combine(totalActiveCount)
            .combine(nextCursor)
            .value();
    }
};

struct CandidatePageResponse {
    Uuid workspaceID;
    Uuid installationID;
    bool consentLive = false;
    std::vector<InspectedCandidate> candidates;  // at most 100
    // As with totalActiveCount, a number of its own and not the length of the list above.
    std::int64_t totalPendingCount = 0;
    std::optional<AgentMemoryPageCursor> nextCursor;

    static CandidatePageResponse decode(const JsonValue& object, std::string_view path = {});
    bool operator==(const CandidatePageResponse&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(workspaceID)
            .combine(installationID)
            .combine(consentLive)
            .combine(candidates)
            .combine(totalPendingCount)
            .combine(nextCursor)
            .value();
    }
};

// The descriptions of the record checks.
inline constexpr std::string_view kMalformedTimestamp = "Malformed Agent Memory timestamp.";
// These views refer to string literals, which last for the whole program, so they can be kept or
// passed on freely. Being inline, each is a single object shared by all files that include the
// header.
inline constexpr std::string_view kMalformedConfidence = "Malformed Agent Memory confidence.";
inline constexpr std::string_view kUnknownStatus = "Unknown Agent Memory response status.";
// Ninety days is 7,776,000 seconds; by the wording, an expiry exactly at the ceiling does not
// exceed it.
inline constexpr std::string_view kActiveExpiryCeiling =
    "Active expiry exceeds the 90-day ADR-0001 ceiling.";
// Seven days is 604,800 seconds, far below the ceiling for active memories, so the two record
// kinds can't share one expiry check.
inline constexpr std::string_view kCandidateExpiryCeiling =
    "Candidate expiry exceeds the seven-day ADR-0001 ceiling.";
inline constexpr std::string_view kCandidateActivationConfidence =
    "A candidate cannot carry activation confidence.";
// 2 KiB is 2048 bytes, not characters: text made of two-byte letters reaches it after 1024
// letters.
inline constexpr std::string_view kClaimCeiling = "Claim exceeds the 2 KiB ADR-0001 ceiling.";
// The same 100 is the upper clamp of ListRequest::make. Change both together: if requests could
// ask for 150, a full answer would be refused as too large.
inline constexpr std::string_view kPageBound = "Page exceeds the 100-record ADR-0001 bound.";

}  // namespace velnor::agent_memory_wire
