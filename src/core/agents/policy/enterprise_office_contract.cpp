/*
 * Turns JSON values into typed agent-office records and refuses input that departs from a closed
 * schema. Each reader confirms that it has an object, rejects keys it does not list, then reads
 * the fields through shared helpers that enforce lengths, ranges and fixed values. The first
 * broken rule throws, so a caller gets a full record or none. Rules checked here fail with an
 * error that holds a kind and at most one detail, a text or a number. Nothing is kept between
 * calls, so records can be read in any order.
 */
#include "core/agents/policy/enterprise_office_contract.h"

#include <algorithm>

#include "core/platform/text/text.h"

namespace velnor {

// ---- errors -----------------------------------------------------------------------------------

EnterpriseOfficeDecodingError::EnterpriseOfficeDecodingError(Kind kind)
    : Error("officeDecodingFailed", "The agent-office record could not be read."), kind_(kind) {}

// The constructor gives every kind the same code and message, so callers tell failures apart by
// the kind and the detail stored here. The readers also use this kind for integers below their
// minimum, with the offending value as the number.
EnterpriseOfficeDecodingError EnterpriseOfficeDecodingError::unknownVersion(std::int64_t value) {
    EnterpriseOfficeDecodingError e(Kind::unknownVersion);
    e.number_ = value;
    return e;
}
EnterpriseOfficeDecodingError EnterpriseOfficeDecodingError::wrongContractId(std::string id) {
    EnterpriseOfficeDecodingError e(Kind::wrongContractId);
    e.text_ = std::move(id);
    return e;
}
// Holds the name of the field, not the text that broke the limit.
EnterpriseOfficeDecodingError EnterpriseOfficeDecodingError::stringOutOfBounds(std::string key) {
    EnterpriseOfficeDecodingError e(Kind::stringOutOfBounds);
    e.text_ = std::move(key);
    return e;
}
EnterpriseOfficeDecodingError EnterpriseOfficeDecodingError::collectionTooLarge(
    std::int64_t count) {
    EnterpriseOfficeDecodingError e(Kind::collectionTooLarge);
    e.number_ = count;
    return e;
}
EnterpriseOfficeDecodingError EnterpriseOfficeDecodingError::unknownField(std::string key) {
    EnterpriseOfficeDecodingError e(Kind::unknownField);
    e.text_ = std::move(key);
    return e;
}
EnterpriseOfficeDecodingError EnterpriseOfficeDecodingError::missingField(std::string key) {
    EnterpriseOfficeDecodingError e(Kind::missingField);
    e.text_ = std::move(key);
    return e;
}
EnterpriseOfficeDecodingError EnterpriseOfficeDecodingError::unknownEnum(std::string value) {
    EnterpriseOfficeDecodingError e(Kind::unknownEnum);
    e.text_ = std::move(value);
    return e;
}
// Needs no detail, because the kind alone says that both identity forms were present.
EnterpriseOfficeDecodingError EnterpriseOfficeDecodingError::mixedIdentity() {
    return EnterpriseOfficeDecodingError(Kind::mixedIdentity);
}

// ---- building blocks --------------------------------------------------------------------------

namespace {
using OfficeError = EnterpriseOfficeDecodingError;

// User-perceived characters. ASCII needs no segmentation: every byte is one character except
// CR LF, which is one.
std::size_t characterCount(std::string_view s) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass
    // as ASCII.
    if (std::all_of(s.begin(), s.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::size_t pairs = 0;
        // Writing the bound as i + 1 keeps an empty string from wrapping the unsigned size. For
        // "a\r\nb" the size is 4 and one pair is found, so the result is 3.
        for (std::size_t i = 0; i + 1 < s.size(); ++i)
            if (s[i] == '\r' && s[i + 1] == '\n')
                ++pairs;
        return s.size() - pairs;
    }
    return text::graphemeCount(s);
}

// A member whose value is null still counts as present.
bool hasKey(const JsonValue& object, std::string_view key) {
    return object.find(key).has_value();
}
}  // namespace

// Keeps the schema closed: a new field must be added to its reader's list, or every record
// carrying it is refused. With several unknown keys, the first one in the document is reported.
void EnterpriseOfficeDecoding::rejectUnknownKeys(const JsonValue& object,
                                                 const std::set<std::string_view>& allowed) {
    requireObject(object);
    for (const JsonValue member : object)  // in document order
        if (!allowed.contains(member.memberKey()))
            throw OfficeError::unknownField(std::string(member.memberKey()));
}

// Demands an exact match, so older and newer versions are both refused, and the error holds the
// number received.
void EnterpriseOfficeDecoding::requireVersion(const JsonValue& object, std::string_view key) {
    const auto version = required<std::int64_t>(object, key);
    if (version != schemaVersion)
        throw OfficeError::unknownVersion(version);
}

std::string EnterpriseOfficeDecoding::requireContractId(const JsonValue& object,
                                                        std::string_view key) {
    auto id = required<std::string>(object, key);
    if (id != contractId)
        throw OfficeError::wrongContractId(id);
    return id;
}

// Both limits are inclusive and count characters rather than bytes, so accented text is not
// penalised for its encoding.
std::string EnterpriseOfficeDecoding::decodeBoundedString(const JsonValue& object,
                                                          std::string_view key,
                                                          std::size_t minLength,
                                                          std::size_t maxLength) {
    auto value = required<std::string>(object, key);
    const std::size_t length = characterCount(value);
    if (length < minLength || length > maxLength)
        throw OfficeError::stringOutOfBounds(std::string(key));
    return value;
}

std::optional<std::string> EnterpriseOfficeDecoding::decodeOptionalBoundedString(
    const JsonValue& object, std::string_view key, std::size_t minLength, std::size_t maxLength) {
    const auto found = object.find(key);
    // An absent key and an explicit null both mean no value. An empty string is neither: it goes
    // on to the length check and fails when the minimum is 1.
    if (!found || found->isNull())
        return std::nullopt;
    return decodeBoundedString(object, key, minLength, maxLength);
}

std::string EnterpriseOfficeDecoding::decodeIdentifier(const JsonValue& object,
                                                       std::string_view key) {
    return decodeBoundedString(object, key, minIdLength, maxIdLength);
}

std::optional<std::string> EnterpriseOfficeDecoding::decodeOptionalIdentifier(
    const JsonValue& object, std::string_view key) {
    return decodeOptionalBoundedString(object, key, minIdLength, maxIdLength);
}

// Limits only the number of entries. A caller that needs limits on each entry has to check them
// itself, as the capability reader does.
std::vector<std::string> EnterpriseOfficeDecoding::decodeBoundedStringArray(const JsonValue& object,
                                                                            std::string_view key) {
    auto list = required<std::vector<std::string>>(object, key);
    if (list.size() > maxCollectionCount)
        throw OfficeError::collectionTooLarge(static_cast<std::int64_t>(list.size()));
    return list;
}

// ---- readers ----------------------------------------------------------------------------------

template <>
EnterpriseOfficeContractHeader EnterpriseOfficeDecoding::read(const JsonValue& v) {
    requireObject(v);
    rejectUnknownKeys(v, {"version", "id"});
    EnterpriseOfficeContractHeader out;
    requireVersion(v, "version");
    // requireVersion returns nothing, but once it has passed, the value read is known to equal
    // schemaVersion.
    out.version = schemaVersion;
    // The result is dropped on purpose: running the length check first reports an overlong id as
    // out of bounds instead of copying it into the wrong-contract error.
    decodeBoundedString(v, "id", minIdLength, maxIdLength);
    out.id = requireContractId(v, "id");
    return out;
}

template <>
EnterpriseOfficeIdentity EnterpriseOfficeDecoding::read(const JsonValue& v) {
    // Needed ahead of the key lookups below, which run before rejectUnknownKeys makes the same
    // check.
    requireObject(v);
    // The form is chosen by which key is present, whatever its value. This comes before the
    // unknown-key check, since otherwise a record with both keys would be reported as having an
    // unknown field instead of a mixed identity.
    const bool persistent = hasKey(v, "agentId");
    const bool intern = hasKey(v, "sponsorAgentId");
    if (persistent && intern)
        throw OfficeError::mixedIdentity();
    if (!persistent && !intern)
        throw OfficeError::missingField("agentId|sponsorAgentId");
    if (persistent) {
        rejectUnknownKeys(v, {"agentId", "descriptorRevision", "digest"});
        EnterpriseOfficePersistentAgent agent;
        agent.agentId = decodeIdentifier(v, "agentId");
        agent.descriptorRevision = required<std::int64_t>(v, "descriptorRevision");
        // Revisions start at 1, so 0 is refused.
        if (agent.descriptorRevision < 1)
            throw OfficeError::unknownVersion(agent.descriptorRevision);
        // Equal minimum and maximum demand exactly digestLength characters.
        agent.digest = decodeBoundedString(v, "digest", digestLength, digestLength);
        return {agent};
    }
    rejectUnknownKeys(v, {"sponsorAgentId", "taskId", "materializedDigest"});
    EnterpriseOfficeInternPrincipal principal;
    principal.sponsorAgentId = decodeIdentifier(v, "sponsorAgentId");
    principal.taskId = decodeIdentifier(v, "taskId");
    principal.materializedDigest =
        decodeBoundedString(v, "materializedDigest", digestLength, digestLength);
    return {principal};
}

template <>
EnterpriseOfficeThreadProjection EnterpriseOfficeDecoding::read(const JsonValue& v) {
    requireObject(v);
    rejectUnknownKeys(v, {"workspaceId", "kind"});
    EnterpriseOfficeThreadProjection out;
    out.workspaceId = decodeIdentifier(v, "workspaceId");
    // Length is checked before the value, so "dm" fails as out of bounds, while "dms" passes the
    // limit of 3 and fails as an unknown enum value. The comparison is case-sensitive.
    out.kind = decodeBoundedString(v, "kind", 3, 32);
    if (out.kind != "ceo_private" && out.kind != "human_channel" &&
        out.kind != "imessage_owner_link")
        throw OfficeError::unknownEnum(out.kind);
    return out;
}

template <>
EnterpriseOfficeBudgetEnvelope EnterpriseOfficeDecoding::read(const JsonValue& v) {
    requireObject(v);
    rejectUnknownKeys(v, {"turns", "tokens", "costUSD", "wallSeconds"});
    EnterpriseOfficeBudgetEnvelope out;
    out.turns = required<std::int64_t>(v, "turns");
    out.tokens = required<std::int64_t>(v, "tokens");
    out.costUSD = required<std::int64_t>(v, "costUSD");
    out.wallSeconds = required<std::int64_t>(v, "wallSeconds");
    // Zero is allowed. All four numbers are read before any is tested, and the first negative one
    // in this order is reported: turns 5 and tokens -1 give an error holding -1.
    for (const std::int64_t value : {out.turns, out.tokens, out.costUSD, out.wallSeconds})
        if (value < 0)
            throw OfficeError::unknownVersion(value);
    return out;
}

template <>
EnterpriseOfficeReadinessProjection EnterpriseOfficeDecoding::read(const JsonValue& v) {
    requireObject(v);
    rejectUnknownKeys(v, {"projection", "reasonCategory"});
    EnterpriseOfficeReadinessProjection out;
    out.projection = decodeBoundedString(v, "projection", 8, 32);
    // A new projection name must be added here and fit the 8 to 32 characters above.
    if (out.projection != "routable_now" && out.projection != "queueable_offline" &&
        out.projection != "not_routable")
        throw OfficeError::unknownEnum(out.projection);
    // Free text, limited only in length, and may be left out.
    out.reasonCategory = decodeOptionalBoundedString(v, "reasonCategory", 1, 64);
    return out;
}

template <>
EnterpriseOfficeEventProjection EnterpriseOfficeDecoding::read(const JsonValue& v) {
    requireObject(v);
    rejectUnknownKeys(
        v, {"eventId", "workspaceId", "threadId", "runId", "nodeId", "sequence", "type"});
    EnterpriseOfficeEventProjection out;
    out.eventId = decodeIdentifier(v, "eventId");
    out.workspaceId = decodeIdentifier(v, "workspaceId");
    out.threadId = decodeIdentifier(v, "threadId");
    out.runId = decodeIdentifier(v, "runId");
    // The one identifier an event may omit.
    out.nodeId = decodeOptionalIdentifier(v, "nodeId");
    out.sequence = required<std::int64_t>(v, "sequence");
    // Sequence numbers start at 1, the same rule the replay cursor applies.
    if (out.sequence < 1)
        throw OfficeError::unknownVersion(out.sequence);
    const auto type = decodeBoundedString(v, "type", 3, 64);
    // The accepted names come from the enum's own name table, so a new event type needs no change
    // here as long as its name has 3 to 64 characters.
    const auto parsed = enumFromName<EnterpriseOfficeEventType>(type);
    if (!parsed)
        throw OfficeError::unknownEnum(type);
    out.type = *parsed;
    return out;
}

template <>
EnterpriseOfficeReplayCursor EnterpriseOfficeDecoding::read(const JsonValue& v) {
    requireObject(v);
    rejectUnknownKeys(v, {"runId", "sequence", "inclusive"});
    EnterpriseOfficeReplayCursor out;
    out.runId = decodeIdentifier(v, "runId");
    out.sequence = required<std::int64_t>(v, "sequence");
    // Zero is refused, so a cursor cannot use it to mean a position before the first event.
    if (out.sequence < 1)
        throw OfficeError::unknownVersion(out.sequence);
    out.inclusive = optional<bool>(v, "inclusive");
    return out;
}

template <>
EnterpriseOfficeCapabilityRequest EnterpriseOfficeDecoding::read(const JsonValue& v) {
    requireObject(v);
    rejectUnknownKeys(v, {"capabilities", "dataCeiling", "effectCeiling"});
    EnterpriseOfficeCapabilityRequest out;
    out.capabilities = decodeBoundedStringArray(v, "capabilities");
    // The array helper checked only the count, so each entry is measured here. One bad entry
    // refuses the whole request, and the error names the field, not the entry. Duplicates are
    // kept.
    for (const auto& capability : out.capabilities) {
        const std::size_t length = characterCount(capability);
        if (length < 3 || length > 64)
            throw OfficeError::stringOutOfBounds("capabilities");
    }
    // Both ceilings are checked by length alone and passed on as text; no list of accepted values
    // is applied here.
    out.dataCeiling = decodeBoundedString(v, "dataCeiling", 2, 4);
    out.effectCeiling = decodeBoundedString(v, "effectCeiling", 3, 16);
    return out;
}

}  // namespace velnor
