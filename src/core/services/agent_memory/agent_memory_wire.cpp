/*
 * Turns agent memory calls into JSON bodies and JSON answers into typed values. Small field
 * readers take an object, a key and the path of that object, so an error can name the exact place;
 * the decoders are built from them and run their cross-field checks last, when the fields involved
 * have been read. Missing fields and wrong JSON types raise DecodingError in these readers, while
 * refuse() raises AgentMemoryDecodingError for broken rules such as expiry or page bounds. Denials
 * take a separate path: they are decoded into loose optional fields first and then mapped to an
 * AgentMemoryFailure.
 */
#include "core/services/agent_memory/agent_memory_wire.h"

#include <locale.h>
#include <stdlib.h>
#include <algorithm>
#include <system_error>

#include "core/platform/json/postgrest_timestamp.h"

namespace velnor::agent_memory_wire {

namespace {

// The bound is inclusive: a page of 100 elements is accepted and one of 101 is refused.
constexpr std::size_t kMaxPageElements = 100;
// Stands in for server text that is not fit to pass on, so callers can match one fixed code.
constexpr std::string_view kUnrecognizedServerState = "unrecognized_server_state";

// A present, non-null value; the decoder's ordinary error otherwise.
JsonValue requiredAt(const JsonValue& object, std::string_view key, std::string_view path) {
    // The type is checked before find(), so an array or a string in place of the object gives a
    // clear error. An empty path means the top level, which the message calls "answer".
    if (!object.isObject())
        throw DecodingError(std::string(path.empty() ? "answer" : path) + ": expected an object");
    // A JSON null counts as missing, so the readers built on this one do not have to handle null
    // themselves.
    auto found = object.find(key);
    if (!found || found->isNull())
        throw DecodingError(codingPath(path, key) + ": missing");
    return *found;
}

std::optional<JsonValue> optionalAt(const JsonValue& object, std::string_view key,
                                    std::string_view path) {
    // Optional refers to the key, not to the object: a value that is not an object still throws
    // here.
    if (!object.isObject())
        throw DecodingError(std::string(path.empty() ? "answer" : path) + ": expected an object");
    auto found = object.find(key);
    if (!found || found->isNull())
        return std::nullopt;
    return found;
}

// Takes the value already looked up, with key and path used just for the message. This lets
// string(), optionalString() and confidence() share one check.
std::string stringValue(const JsonValue& value, std::string_view key, std::string_view path) {
    if (!value.isString())
        throw DecodingError(codingPath(path, key) + ": expected a string");
    return std::string(value.stringValue());
}

std::string string(const JsonValue& object, std::string_view key, std::string_view path) {
    return stringValue(requiredAt(object, key, path), key, path);
}

std::optional<std::string> optionalString(const JsonValue& object, std::string_view key,
                                          std::string_view path) {
    // A missing key or a null gives nullopt, but a present value of another type, such as 5,
    // throws instead of being treated as absent.
    auto value = optionalAt(object, key, path);
    if (!value)
        return std::nullopt;
    return stringValue(*value, key, path);
}

std::int64_t integerValue(const JsonValue& value, std::string_view key, std::string_view path) {
    // Accepts the integer type alone. A number held as floating is refused rather than rounded,
    // and so is a number inside a string.
    if (value.type() != JsonValue::Type::integer)
        throw DecodingError(codingPath(path, key) + ": expected an integer");
    return value.integerValue();
}

std::int64_t integer(const JsonValue& object, std::string_view key, std::string_view path) {
    return integerValue(requiredAt(object, key, path), key, path);
}

std::optional<std::int64_t> optionalInteger(const JsonValue& object, std::string_view key,
                                            std::string_view path) {
    auto value = optionalAt(object, key, path);
    if (!value)
        return std::nullopt;
    return integerValue(*value, key, path);
}

// Absent and null both read as false. For consent_live that means consent counts as live only if
// the server says so.
bool flag(const JsonValue& object, std::string_view key, std::string_view path) {
    auto value = optionalAt(object, key, path);
    if (!value)
        return false;
    // There is no conversion from other types: 1 or "true" is an error, not true.
    if (value->type() != JsonValue::Type::boolean)
        throw DecodingError(codingPath(path, key) + ": expected a boolean");
    return value->boolValue();
}

Uuid uuid(const JsonValue& object, std::string_view key, std::string_view path) {
    // A wrong JSON type fails inside string(), so the message below is reserved for text that does
    // not parse.
    const std::string text = string(object, key, path);
    auto parsed = Uuid::parse(text);
    if (!parsed)
        throw DecodingError(codingPath(path, key) + ": expected a UUID");
    return *parsed;
}

template <NamedEnum E>
E closedEnum(const JsonValue& object, std::string_view key, std::string_view path) {
    // The expected enum is chosen by the template argument at the call. The full path goes along
    // so the shared decoder can name the field.
    return decodeAgentMemoryEnum<E>(requiredAt(object, key, path), codingPath(path, key));
}

AgentMemoryRevision revisionAt(const JsonValue& object, std::string_view key,
                               std::string_view path) {
    return decodeAgentMemoryCounter<AgentMemoryRevisionTag>(requiredAt(object, key, path),
                                                            codingPath(path, key));
}

// Marked noreturn, so a caller can use the optional it has just tested, or end a function, without
// a return after the call.
[[noreturn]] void refuse(std::string_view path, std::string_view key,
                         std::string_view description) {
    throw AgentMemoryDecodingError(codingPath(path, key), std::string(description));
}

std::optional<AgentMemoryPageCursor> cursor(const JsonValue& object, std::string_view path) {
    // The key is fixed because both page responses carry their cursor under this name.
    auto text = optionalString(object, "next_cursor", path);
    if (!text)
        return std::nullopt;
    // An empty text or one above 512 bytes gives no cursor, through the same rule that applies to
    // other cursors.
    return AgentMemoryPageCursor::make(std::move(*text));
}

template <typename Element>
std::vector<Element> page(const JsonValue& object, std::string_view key, std::string_view path) {
    // A missing list is an error, not an empty page; an empty array is accepted and gives an empty
    // vector.
    const JsonValue list = requiredAt(object, key, path);
    if (!list.isArray())
        throw DecodingError(codingPath(path, key) + ": expected an array");
    std::vector<Element> out;
    // The reservation is capped at 101 so that a huge array cannot claim its whole size up front.
    // It is not a limit on reading: the caller compares the final size with the page bound.
    out.reserve(std::min(list.size(), kMaxPageElements + 1));
    std::size_t index = 0;
    // Built once before the loop. Elements then get paths such as records[0] and records[1] below
    // it, so an error points to the one at fault.
    const std::string listPath = codingPath(path, key);
    for (const JsonValue element : list)
        out.push_back(Element::decode(element, listPath + "[" + std::to_string(index++) + "]"));
    return out;
}

}  // namespace

// ---- shared field readers ----------------------------------------------------------------------

Timestamp timestamp(const JsonValue& object, std::string_view key, std::string_view path) {
    // A missing value or a wrong type raises the ordinary decoding error; text that is not a
    // timestamp goes through refuse() instead.
    const std::string text = string(object, key, path);
    auto parsed = PostgRESTTimestamp::parse(text);
    if (!parsed)
        refuse(path, key, kMalformedTimestamp);
    return *parsed;
}

std::optional<Timestamp> optionalTimestamp(const JsonValue& object, std::string_view key,
                                           std::string_view path) {
    // The first lookup only settles absence. A value that is present goes through the strict
    // reader, so a malformed optional timestamp is refused, not dropped.
    if (!optionalAt(object, key, path))
        return std::nullopt;
    return timestamp(object, key, path);
}

std::optional<double> readConfidenceText(std::string_view text) {
    // White space as the C locale knows it, which the C library would skip.
    if (text.empty() ||
        std::string_view(" \t\n\v\f\r").find(text.front()) != std::string_view::npos ||
        text.front() == '\0')
        return std::nullopt;
    // The C library's reading in the C locale (a sign, hexadecimal forms), whatever locale the
    // process runs in; the text must be used up whole.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    // The view need not end in a zero byte, which strtod_l requires, so the text is copied first.
    const std::string whole(text);
    char* end = nullptr;
    const double value = strtod_l(whole.c_str(), &end, cLocale);
    // Compares with the full length, zero bytes included: "0.5x" stops at the x, and text with a
    // zero byte inside stops there, so both are refused.
    if (end != whole.c_str() + whole.size())
        return std::nullopt;
    // An overflow reads as infinity and an underflow as zero or less: either way outside the
    // accepted range.
    return value;
}

AgentMemoryConfidence confidence(const JsonValue& object, std::string_view key,
                                 std::string_view path) {
    // The server may send the confidence as a number or as text; both end up in the same double
    // and meet the same range rule below.
    const JsonValue value = requiredAt(object, key, path);
    double number = 0;
    // Integers are accepted too, since a confidence of exactly one may be sent as 1 without a
    // fraction.
    if (value.type() == JsonValue::Type::integer || value.type() == JsonValue::Type::floating) {
        number = value.numberValue();
    } else {
        // Other types, such as a boolean, fail here with the ordinary error, before the text is
        // parsed.
        const std::string text = stringValue(value, key, path);
        auto parsed = readConfidenceText(text);
        if (!parsed)
            refuse(path, key, kMalformedConfidence);
        number = *parsed;
    }
    // Exactly 1.0 selects the confirmed value and other numbers must be accepted by candidate().
    // So 1, 1.0 and "1.0" all give confirmed, while 0.8 is handed to candidate(0.8). An empty
    // result is refused next.
    auto result =
        number == 1.0 ? AgentMemoryConfidence::confirmed() : AgentMemoryConfidence::candidate(number);
    if (!result)
        refuse(path, key, kAgentMemoryConfidenceDescription);
    return *result;
}

// ---- denials -----------------------------------------------------------------------------------

EnvelopeStatus decodeStatus(const JsonValue& object, std::string_view path) {
    // Matched exactly and with case. A third status is an error rather than being taken for a
    // denial, so a new server state cannot pass unnoticed.
    const std::string status = string(object, "status", path);
    if (status == "ok")
        return EnvelopeStatus::ok;
    if (status == "denied")
        return EnvelopeStatus::denied;
    refuse(path, "status", kUnknownStatus);
}

// Keeps the fields raw and optional. Whether a ceiling, limit, revision or generation is needed
// depends on the reason, and failure() decides that, so a denial lacking one can still be
// reported.
Denial Denial::decode(const JsonValue& object, std::string_view path) {
    Denial denial;
    denial.reason = string(object, "reason", path);
    denial.ceiling = optionalString(object, "ceiling", path);
    denial.limit = optionalInteger(object, "limit", path);
    denial.currentRevision = optionalInteger(object, "current_revision", path);
    denial.deletionGeneration = optionalInteger(object, "deletion_generation", path);
    return denial;
}

// Reasons with their own kind are tested first, then the content rejection names, and what is left
// becomes a general failure. The order matters because the last two steps accept a wide range of
// texts.
AgentMemoryFailure Denial::failure() const {
    if (reason == "consent_required")
        return AgentMemoryFailure::consentRequired();
    if (reason == "not_found")
        return AgentMemoryFailure::notFound();
    // A missing revision and a number that make() does not accept fall through to the same
    // malformed code, so the caller does not get a conflict without a usable revision.
    if (reason == "revision_conflict") {
        if (currentRevision)
            if (auto revision = AgentMemoryRevision::make(*currentRevision))
                return AgentMemoryFailure::revisionConflict(*revision);
        return AgentMemoryFailure::failed("revision_conflict_malformed");
    }
    // The same pattern as for a revision: the kind is used only if its generation can be built.
    if (reason == "deletion_pending") {
        if (deletionGeneration)
            if (auto generation = AgentMemoryDeletionGeneration::make(*deletionGeneration))
                return AgentMemoryFailure::deletionPending(*generation);
        return AgentMemoryFailure::failed("deletion_pending_malformed");
    }
    // Needs the ceiling, the limit and a known ceiling name. An unknown name is reported as
    // malformed, not passed on as text.
    if (reason == "quota_exceeded") {
        if (ceiling && limit)
            if (auto known = enumFromName<AgentMemoryQuotaCeiling>(*ceiling))
                return AgentMemoryFailure::quotaExceeded(*known, *limit);
        return AgentMemoryFailure::failed("quota_exceeded_malformed");
    }
    // Rejection reasons have no cases of their own here: a name added to the enum's table is
    // recognized without a change to this function.
    if (auto rejection = enumFromName<AgentMemoryRejectionReason>(reason))
        return AgentMemoryFailure::contentRejected(*rejection);
    // The reason is server text that nothing above recognized, so it is filtered before it becomes
    // a reason code.
    return AgentMemoryFailure::failed(safeCode(reason));
}

// Lets through short codes of lower-case letters, digits and underscores. "rate_limited" comes
// back unchanged, while "Rate limited" fails at the capital R and is replaced as a whole, not
// trimmed.
std::string Denial::safeCode(std::string_view code) {
    if (code.empty())
        return std::string(kUnrecognizedServerState);
    // Every allowed character is one ASCII byte, so bytes count the characters once all pass.
    for (const char c : code)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return std::string(kUnrecognizedServerState);
    // A code of 64 characters still passes; one of 65 is replaced, not cut, so no partial code can
    // be taken for another.
    if (code.size() > 64)
        return std::string(kUnrecognizedServerState);
    return std::string(code);
}

// Handles errors raised as a message instead of a denial body. The match is on the whole text and
// its case, and an unknown message is replaced by the fixed code, so its wording does not reach
// the caller.
AgentMemoryFailure failureForRaisedMessage(std::string_view message) {
    using Code = DenialReason::Code;
    if (message == "UNAUTHENTICATED")
        return AgentMemoryFailure::denied({Code::requiresReauthentication, std::nullopt});
    if (message == "WORKSPACE_ACCESS_REVOKED")
        return AgentMemoryFailure::denied({Code::membershipRevoked, std::nullopt});
    // The one denial here with a second value, which names the capability that is lacking; the two
    // above pass nullopt.
    if (message == "INSTALLATION_UNAVAILABLE")
        return AgentMemoryFailure::denied({Code::missingCapability, "memory.policy"});
    if (message == "INVALID_REQUEST")
        return AgentMemoryFailure::failed("invalid_request");
    return AgentMemoryFailure::failed(std::string(kUnrecognizedServerState));
}

// ---- requests ----------------------------------------------------------------------------------

OrderedJson GrantConsentRequest::encode() const {
    // The p_ names are the contract with the server. A misspelled key would still compile, so
    // change them only together with the other side.
    OrderedJson j;
    j["p_workspace_id"] = workspaceID.lowercaseString();
    j["p_installation_id"] = installationID.lowercaseString();
    j["p_policy_version"] = policyVersion;
    j["p_disclosure_copy_version"] = disclosureCopyVersion;
    j["p_locale"] = locale;
    j["p_idempotency_key"] = idempotencyKey;
    return j;
}

// Carries no policy version or locale: the workspace and installation are enough to say whose
// consent is meant.
OrderedJson WithdrawConsentRequest::encode() const {
    OrderedJson j;
    j["p_workspace_id"] = workspaceID.lowercaseString();
    j["p_installation_id"] = installationID.lowercaseString();
    j["p_idempotency_key"] = idempotencyKey;
    return j;
}

OrderedJson SaveMemoryRequest::encode() const {
    OrderedJson j;
    j["p_workspace_id"] = workspaceID.lowercaseString();
    j["p_installation_id"] = installationID.lowercaseString();
    j["p_claim"] = claim;
    // Enums travel as the names in their tables, not as numbers, so reordering the enumerators
    // does not change the request but renaming an entry does.
    j["p_memory_class"] = std::string(enumName(memoryClass));
    j["p_purpose"] = std::string(enumName(purpose));
    j["p_source_event_id"] = sourceEventID.lowercaseString();
    j["p_source_label"] = sourceLabel;
    // Copied as it was given. Nothing here makes a new key, so a caller that repeats a request
    // must supply the same one to have it seen as a repeat.
    j["p_idempotency_key"] = idempotencyKey;
    return j;
}

// Nearly the same body as for saving a memory, but the text goes under p_proposed_claim. The two
// keys are not interchangeable.
OrderedJson CreateCandidateRequest::encode() const {
    OrderedJson j;
    j["p_workspace_id"] = workspaceID.lowercaseString();
    j["p_installation_id"] = installationID.lowercaseString();
    j["p_proposed_claim"] = proposedClaim;
    j["p_memory_class"] = std::string(enumName(memoryClass));
    j["p_purpose"] = std::string(enumName(purpose));
    j["p_source_event_id"] = sourceEventID.lowercaseString();
    j["p_source_label"] = sourceLabel;
    j["p_idempotency_key"] = idempotencyKey;
    return j;
}

OrderedJson ConfirmCandidateRequest::encode() const {
    OrderedJson j;
    j["p_workspace_id"] = workspaceID.lowercaseString();
    j["p_installation_id"] = installationID.lowercaseString();
    j["p_candidate_id"] = candidateID.lowercaseString();
    // Sends the wording being confirmed beside the candidate's ID, so both reach the server in one
    // request.
    j["p_exact_claim"] = exactClaim;
    j["p_idempotency_key"] = idempotencyKey;
    return j;
}

OrderedJson UpdateMemoryRequest::encode() const {
    OrderedJson j;
    j["p_workspace_id"] = workspaceID.lowercaseString();
    j["p_installation_id"] = installationID.lowercaseString();
    j["p_memory_id"] = memoryID.lowercaseString();
    // States which revision the change is based on. Denial::failure() has the matching
    // revision_conflict case, which carries the current revision back.
    j["p_expected_revision"] = expectedRevision.value();
    j["p_claim"] = claim;
    j["p_memory_class"] = std::string(enumName(memoryClass));
    j["p_purpose"] = std::string(enumName(purpose));
    j["p_idempotency_key"] = idempotencyKey;
    return j;
}

// Brings the limit into range while building the request, so encode() can write it without another
// check.
ListRequest ListRequest::make(Uuid workspaceID, Uuid installationID,
                              const std::optional<AgentMemoryPageCursor>& cursor,
                              std::int64_t requestedLimit) {
    ListRequest request;
    request.workspaceID = workspaceID;
    request.installationID = installationID;
    if (cursor)
        request.cursor = cursor->rawValue();
    // A limit of 0 or -5 becomes 1, and one above the maximum becomes the maximum, with no error.
    // The explicit type lets the literal and the constant convert to one type; std::clamp needs
    // the maximum to be at least 1.
    request.limit = std::clamp<std::int64_t>(requestedLimit, 1, AgentMemoryQuota::maxPageSize);
    return request;
}

OrderedJson ListRequest::encode() const {
    OrderedJson j;
    j["p_workspace_id"] = workspaceID.lowercaseString();
    j["p_installation_id"] = installationID.lowercaseString();
    // Without a cursor the key is left out altogether rather than sent as null, which is how a
    // first page is asked for.
    if (cursor)
        j["p_cursor"] = *cursor;
    j["p_limit"] = limit;
    return j;
}

// ---- responses ---------------------------------------------------------------------------------

ConsentReceipt ConsentReceipt::decode(const JsonValue& o, std::string_view path) {
    // Fields are read in turn and the first bad one throws, so a half-filled receipt does not
    // escape.
    ConsentReceipt r;
    r.consentID = uuid(o, "consent_id", path);
    r.workspaceID = uuid(o, "workspace_id", path);
    r.installationID = uuid(o, "installation_id", path);
    r.policyVersion = string(o, "policy_version", path);
    r.disclosureCopyVersion = string(o, "disclosure_copy_version", path);
    r.locale = string(o, "locale", path);
    r.grantedAt = timestamp(o, "granted_at", path);
    // Absent for a consent that still stands; the rest of the receipt is required whether it was
    // withdrawn or not, except the replayed flag.
    r.withdrawnAt = optionalTimestamp(o, "withdrawn_at", path);
    r.replayed = flag(o, "replayed", path);
    return r;
}

MemoryReceipt MemoryReceipt::decode(const JsonValue& o, std::string_view path) {
    MemoryReceipt r;
    r.memoryID = uuid(o, "memory_id", path);
    r.workspaceID = uuid(o, "workspace_id", path);
    r.installationID = uuid(o, "installation_id", path);
    r.memoryClass = closedEnum<AgentMemoryClass>(o, "memory_class", path);
    r.purpose = closedEnum<AgentMemoryPurpose>(o, "purpose", path);
    // Optional in this receipt but required in InspectedMemory. A name that is present still goes
    // through the enum decoder.
    if (auto source = optionalAt(o, "source_type", path))
        r.sourceType =
            decodeAgentMemoryEnum<AgentMemorySource>(*source, codingPath(path, "source_type"));
    r.contentDigest = string(o, "content_digest", path);
    // Qualified because the receipt has a member named confidence, which would hide the reader of
    // that name inside this function.
    r.confidence = agent_memory_wire::confidence(o, "confidence", path);
    r.revision = revisionAt(o, "revision", path);
    // Uses the same counter decoder as the current revision, so being optional does not loosen the
    // rule for its value. The two numbers are not compared with each other.
    if (auto previous = optionalAt(o, "previous_revision", path))
        r.previousRevision = decodeAgentMemoryCounter<AgentMemoryRevisionTag>(
            *previous, codingPath(path, "previous_revision"));
    r.confirmedAt = timestamp(o, "confirmed_at", path);
    r.expiresAt = timestamp(o, "expires_at", path);
    r.replayed = flag(o, "replayed", path);
    // Runs after both times are read because the ceiling is measured from confirmation to expiry.
    // The calendar is passed in since the length of a month or year depends on the date.
    if (!AgentMemoryRetention::activeExpiryIsWithinCeiling(r.confirmedAt, r.expiresAt,
                                                           GregorianCalendar::current()))
        refuse(path, "expires_at", kActiveExpiryCeiling);
    return r;
}

CandidateReceipt CandidateReceipt::decode(const JsonValue& o, std::string_view path) {
    CandidateReceipt r;
    r.candidateID = uuid(o, "candidate_id", path);
    r.workspaceID = uuid(o, "workspace_id", path);
    r.installationID = uuid(o, "installation_id", path);
    r.memoryClass = closedEnum<AgentMemoryClass>(o, "memory_class", path);
    r.purpose = closedEnum<AgentMemoryPurpose>(o, "purpose", path);
    r.contentDigest = string(o, "content_digest", path);
    r.confidence = agent_memory_wire::confidence(o, "confidence", path);
    r.createdAt = timestamp(o, "created_at", path);
    r.expiresAt = timestamp(o, "expires_at", path);
    r.replayed = flag(o, "replayed", path);
    // A candidate is a proposal that awaits confirmation, so a confidence that would already allow
    // activation contradicts what it is and the whole receipt is refused.
    if (r.confidence.isActivationEligible())
        refuse(path, "confidence", kCandidateActivationConfidence);
    // Measured from creation, because a candidate has no confirmation time, and by a rule separate
    // from the one for active memories.
    if (!AgentMemoryRetention::candidateExpiryIsWithinCeiling(r.createdAt, r.expiresAt,
                                                              GregorianCalendar::current()))
        refuse(path, "expires_at", kCandidateExpiryCeiling);
    return r;
}

// Holds the full claim and its source label, which MemoryReceipt does not, so this is the form
// that can be shown to a user.
InspectedMemory InspectedMemory::decode(const JsonValue& o, std::string_view path) {
    InspectedMemory r;
    r.memoryID = uuid(o, "memory_id", path);
    r.claim = string(o, "claim", path);
    r.memoryClass = closedEnum<AgentMemoryClass>(o, "memory_class", path);
    r.purpose = closedEnum<AgentMemoryPurpose>(o, "purpose", path);
    r.sourceType = closedEnum<AgentMemorySource>(o, "source_type", path);
    r.sourceLabel = string(o, "source_label", path);
    r.contentDigest = string(o, "content_digest", path);
    r.confidence = agent_memory_wire::confidence(o, "confidence", path);
    r.revision = revisionAt(o, "revision", path);
    r.createdAt = timestamp(o, "created_at", path);
    r.confirmedAt = timestamp(o, "confirmed_at", path);
    r.updatedAt = timestamp(o, "updated_at", path);
    r.expiresAt = timestamp(o, "expires_at", path);
    // Absent is a normal state here and is kept as an empty optional, so it cannot be confused
    // with a real time.
    r.lastUsedAt = optionalTimestamp(o, "last_used_at", path);
    // The claim is checked on the way in as well, so an overlong one fails the decoding instead of
    // reaching code that relies on the limit.
    if (!AgentMemoryQuota::claimFits(r.claim))
        refuse(path, "claim", kClaimCeiling);
    return r;
}

InspectedCandidate InspectedCandidate::decode(const JsonValue& o, std::string_view path) {
    InspectedCandidate r;
    r.candidateID = uuid(o, "candidate_id", path);
    r.proposedClaim = string(o, "proposed_claim", path);
    r.memoryClass = closedEnum<AgentMemoryClass>(o, "memory_class", path);
    r.purpose = closedEnum<AgentMemoryPurpose>(o, "purpose", path);
    r.sourceLabel = string(o, "source_label", path);
    r.contentDigest = string(o, "content_digest", path);
    r.confidence = agent_memory_wire::confidence(o, "confidence", path);
    r.createdAt = timestamp(o, "created_at", path);
    r.expiresAt = timestamp(o, "expires_at", path);
    // The same rule as in CandidateReceipt, repeated because listed candidates are decoded on
    // their own. One bad candidate makes the whole page fail.
    if (r.confidence.isActivationEligible())
        refuse(path, "confidence", kCandidateActivationConfidence);
    return r;
}

// The workspace and installation are returned as the server sent them; comparing them with the
// scope that was asked for is not done here.
MemoryPageResponse MemoryPageResponse::decode(const JsonValue& o, std::string_view path) {
    MemoryPageResponse r;
    r.workspaceID = uuid(o, "workspace_id", path);
    r.installationID = uuid(o, "installation_id", path);
    r.consentLive = flag(o, "consent_live", path);
    r.records = page<InspectedMemory>(o, "records", path);
    // Read as a 64-bit integer and independent of the number of records on the page, with which it
    // is not compared.
    r.totalActiveCount = integer(o, "total_active_count", path);
    r.nextCursor = cursor(o, path);
    // Comes after the elements, the count and the cursor, so a fault in one of those is reported
    // before an excess of records.
    if (r.records.size() > kMaxPageElements)
        refuse(path, "records", kPageBound);
    return r;
}

// Follows the same steps as the memory page, with its own keys for the list and the count. A
// change to paging usually has to be made in both.
CandidatePageResponse CandidatePageResponse::decode(const JsonValue& o, std::string_view path) {
    CandidatePageResponse r;
    r.workspaceID = uuid(o, "workspace_id", path);
    r.installationID = uuid(o, "installation_id", path);
    r.consentLive = flag(o, "consent_live", path);
    r.candidates = page<InspectedCandidate>(o, "candidates", path);
    r.totalPendingCount = integer(o, "total_pending_count", path);
    r.nextCursor = cursor(o, path);
    // Refuses the page instead of cutting it to the bound, since dropped candidates would go
    // unnoticed by the caller.
    if (r.candidates.size() > kMaxPageElements)
        refuse(path, "candidates", kPageBound);
    return r;
}

}  // namespace velnor::agent_memory_wire
