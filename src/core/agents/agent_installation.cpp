/*
 * Turns backend JSON into validated identifiers and records, and holds the table of lifecycle
 * transitions. Text passes through the make functions, which answer nullopt when a rule is broken;
 * the JSON wrappers turn that into a DecodingError, and typedValue puts the field name in front. A
 * record decoder checks the set of keys first, then single fields, then the rules that tie fields
 * together. Lists are read in two ways: decodeAgentInstallationRows collects failures row by row,
 * while AgentInstallationDocument::decode gives up at the first one. The only state kept between
 * calls is a few constant sets.
 */
#include "core/agents/agent_installation.h"

#include <algorithm>

#include "core/platform/json/iso8601.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace {

// Plain range comparisons do not depend on the locale and accept negative char values, which
// std::islower does not.
bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isAsciiAlnum(char c) {
    return isLower(c) || isDigit(c) || (c >= 'A' && c <= 'Z');
}

// Keeps empty pieces and returns at least one piece: "a..b" split at '.' gives "a", "" and "b",
// and an empty input gives one empty piece. The make functions rely on this to refuse leading,
// trailing and doubled separators. The pieces are views into the caller's text, which must outlive
// them.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const auto pos = s.find(sep, start);
        out.push_back(
            s.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
        if (pos == std::string_view::npos)
            break;
        start = pos + 1;
    }
    return out;
}

// Where char is signed, bytes from 0x80 up are negative and would pass the comparison without the
// cast.
bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Identifiers of pre-release and build parts: letters, digits and "-".
bool isIdentifierChar(char c) {
    return isAsciiAlnum(c) || c == '-';
}

bool isBlankAscii(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Nothing left after trimming Unicode white space and line breaks.
bool isBlank(std::string_view s) {
    return text::trimmed(s).empty();
}

// The result refers to the string inside value, so it is valid only while that JSON value lives
// unchanged.
const std::string& asString(const Json& value, std::string_view key) {
    if (!value.is_string())
        throw DecodingError(std::string(key) + ": expected a string");
    return value.get_ref<const std::string&>();
}

}  // namespace

// ---- identifiers --------------------------------------------------------------------------

std::optional<CatalogAgentKey> CatalogAgentKey::make(std::string_view raw) {
    // The length counts bytes, which equal characters here because non-ASCII text is refused
    // first.
    if (!isAscii(raw) || raw.size() < minimumLength || raw.size() > maximumLength)
        return std::nullopt;
    const auto segments = split(raw, '.');
    if (segments.size() < 2)
        return std::nullopt;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto seg = segments[i];
        // The empty test must come first, since front() on an empty view is undefined.
        if (seg.empty() || !isLower(seg.front()))
            return std::nullopt;
        // Only the first segment may be a single letter: "a.bc" passes, "a.b" does not.
        if (i > 0 && seg.size() < 2)
            return std::nullopt;
        if (!std::all_of(seg.begin(), seg.end(),
                         [](char c) { return isLower(c) || isDigit(c) || c == '_'; }))
            return std::nullopt;
    }
    return CatalogAgentKey(std::string(raw));
}

const std::set<std::string, std::less<>>& AgentHandle::reservedWords() {
    // Built once, on the first call. The transparent comparator std::less<> lets make look up a
    // string_view without building a std::string.
    static const std::set<std::string, std::less<>> words{
        "velnor",   "system", "admin", "owner",   "support", "security", "billing",
        "everyone", "here",   "all",   "channel", "agent",   "me",       "you"};
    return words;
}

std::optional<AgentHandle> AgentHandle::make(std::string_view raw) {
    if (!isAscii(raw) || raw.size() < minimumLength || raw.size() > maximumLength)
        return std::nullopt;
    // The whole handle is compared, so "agent" is refused while "agent-2" goes on to the next
    // checks.
    if (reservedWords().count(raw))
        return std::nullopt;
    const auto segments = split(raw, '-');
    // Refuses "-a", "a-" and "a--b". It has to run before the first character is read below,
    // because an empty first segment has none.
    for (const auto seg : segments)
        if (seg.empty())
            return std::nullopt;
    // Only the first segment must start with a letter: "team-2" passes, "2-team" does not.
    if (!isLower(segments.front().front()))
        return std::nullopt;
    for (const auto seg : segments)
        if (!std::all_of(seg.begin(), seg.end(), [](char c) { return isLower(c) || isDigit(c); }))
            return std::nullopt;
    return AgentHandle(std::string(raw));
}

// Different handles can share a fold: "risk-team-2" and "riskteam-2" both give "riskteam2".
std::string AgentHandle::fold() const {
    // A valid handle is lower-case ASCII, so compatibility normalisation and lower-casing leave
    // it unchanged; only the hyphens go.
    std::string out;
    for (char c : raw_)
        if (c != '-')
            out.push_back(c);
    return out;
}

std::optional<AgentManifestVersion> AgentManifestVersion::make(std::string_view raw) {
    // The empty test also protects the front() and back() calls that follow.
    if (raw.empty() || raw.size() > 256)
        return std::nullopt;
    if (isBlankAscii(raw.front()) || isBlankAscii(raw.back()))
        return std::nullopt;
    if (!isAscii(raw))
        return std::nullopt;
    // The build part is cut off before any '-' is looked for, because build identifiers may
    // contain hyphens. In "1.0.0+a-b" the hyphen belongs to the build, and searching for it first
    // would cut the text in the wrong place. A second '+' gives three parts and is refused.
    const auto plusParts = split(raw, '+');
    if (plusParts.size() > 2 || plusParts[0].empty())
        return std::nullopt;
    if (plusParts.size() == 2) {
        // Leading zeros are allowed here, unlike in the core and pre-release parts: "1.0.0+001"
        // passes.
        for (const auto id : split(plusParts[1], '.'))
            if (id.empty() || !std::all_of(id.begin(), id.end(), isIdentifierChar))
                return std::nullopt;
    }
    const auto main = plusParts[0];
    // Only the first hyphen separates: "1.0.0-a-b" has core "1.0.0" and pre-release "a-b". With no
    // hyphen, npos makes substr return the whole text as the core.
    const auto dash = main.find('-');
    const auto core = main.substr(0, dash);
    const auto coreParts = split(core, '.');
    if (coreParts.size() != 3)
        return std::nullopt;
    for (const auto id : coreParts) {
        if (id.empty() || !std::all_of(id.begin(), id.end(), isDigit))
            return std::nullopt;
        // "0" is a valid number, "01" is not.
        if (id.size() > 1 && id.front() == '0')
            return std::nullopt;
    }
    if (dash != std::string_view::npos) {
        // A trailing hyphen, as in "1.0.0-", leaves one empty identifier, which is refused.
        for (const auto id : split(main.substr(dash + 1), '.')) {
            if (id.empty() || !std::all_of(id.begin(), id.end(), isIdentifierChar))
                return std::nullopt;
            // The zero rule covers purely numeric identifiers: "1.0.0-01" is refused, "1.0.0-0a"
            // passes.
            if (id.size() > 1 && id.front() == '0' && std::all_of(id.begin(), id.end(), isDigit))
                return std::nullopt;
        }
    }
    return AgentManifestVersion(std::string(raw));
}

namespace {
// Shared by the three identifier types. The description becomes the whole error text, without a
// field name, because the field is not known at this level.
template <typename T>
T decodeIdentifier(const Json& j, const char* description) {
    if (!j.is_string())
        throw DecodingError("expected a string");
    auto parsed = T::make(j.get_ref<const std::string&>());
    if (!parsed)
        throw DecodingError(description);
    return *parsed;
}
}  // namespace

// Reached through the adl_serializer in the header, so get<CatalogAgentKey>() on a JSON value runs
// these checks too. The two functions below work the same way for their types.
CatalogAgentKey catalogAgentKeyFromJson(const Json& j) {
    return decodeIdentifier<CatalogAgentKey>(j, "Expected an opaque dotted catalog agent key.");
}
AgentHandle agentHandleFromJson(const Json& j) {
    return decodeIdentifier<AgentHandle>(j, "Expected a lowercase hyphenated agent handle.");
}
AgentManifestVersion agentManifestVersionFromJson(const Json& j) {
    return decodeIdentifier<AgentManifestVersion>(
        j, "Expected an exact Semantic Versioning 2.0.0 value.");
}

// ---- lifecycle ----------------------------------------------------------------------------

std::set<AgentInstallationLifecycle> allowedNextStates(AgentInstallationLifecycle from) {
    using L = AgentInstallationLifecycle;
    // No state lists itself, so a transition to the same state is refused. Disabled and suspended
    // lead to each other only by way of active. An installation that has been active must pass
    // through revoked to reach removed, while provisioning may go there directly. Removed is
    // final.
    switch (from) {
        case L::provisioning:
            return {L::active, L::revoked, L::removed};
        case L::active:
            return {L::disabled, L::suspended, L::revoked};
        case L::disabled:
            return {L::active, L::revoked};
        case L::suspended:
            return {L::active, L::revoked};
        case L::revoked:
            return {L::removed};
        case L::removed:
            return {};
    }
    // Reached only for a value outside the enumerators. Without a default case, compilers can warn
    // when a new state has no branch.
    return {};
}

bool canTransition(AgentInstallationLifecycle from, AgentInstallationLifecycle to) {
    return allowedNextStates(from).count(to) > 0;
}

// ---- records ------------------------------------------------------------------------------

const std::set<std::string>& CatalogAgentVersionRecord::requiredFields() {
    // assertKeys refuses a key found in neither this set nor the optional one, so a field newly
    // read by the decoder must be listed too, or records that carry it fail.
    static const std::set<std::string> keys{"agent_key", "manifest_version", "display_name",
                                            "status",    "published_at",     "manifest_digest"};
    return keys;
}
const std::set<std::string>& CatalogAgentVersionRecord::optionalFields() {
    static const std::set<std::string> keys{"deprecated_at"};
    return keys;
}
const std::set<std::string>& AgentInstallationRecord::requiredFields() {
    // "handle_fold" and "accessible_label" are required but not stored: the decoder compares them
    // with the handle and the display name, then drops them.
    static const std::set<std::string> keys{
        "installation_id",  "workspace_id",     "agent_key",
        "manifest_version", "lifecycle",        "handle",
        "handle_fold",      "accessible_label", "configuration_revision",
        "review_state",     "created_at",       "updated_at"};
    return keys;
}
const std::set<std::string>& AgentInstallationRecord::optionalFields() {
    static const std::set<std::string> keys{"display_name_snapshot", "avatar_asset_key_snapshot",
                                            "snapshot_taken_at",     "configuration_ciphertext_ref",
                                            "reviewed_at",           "review_audit_event_id"};
    return keys;
}

std::size_t CatalogAgentVersionRecord::hashValue() const {
    return Hasher()
        .combine(agentKey)
        .combine(manifestVersion)
        .combine(displayName)
        .combine(status)
        .combine(publishedAt)
        .combine(manifestDigest)
        .combine(deprecatedAt)
        .value();
}

// Combines all the members that the defaulted operator== compares. A member must never be hashed
// here if equality ignores it, or equal records could get different hashes.
std::size_t AgentInstallationRecord::hashValue() const {
    return Hasher()
        .combine(id)
        .combine(workspaceID)
        .combine(agentKey)
        .combine(manifestVersion)
        .combine(lifecycle)
        .combine(handle)
        .combine(configurationRevision)
        .combine(reviewState)
        .combine(createdAt)
        .combine(updatedAt)
        .combine(displayNameSnapshot)
        .combine(avatarAssetKeySnapshot)
        .combine(snapshotTakenAt)
        .combine(configurationCiphertextReference)
        .combine(reviewedAt)
        .combine(reviewAuditEventID)
        .value();
}

std::string AgentInstallationRecord::description() const {
    return "AgentInstallation(id: " + id.description() +
           ", workspace: " + workspaceID.description() + ")";
}

namespace decoding {

// A std::set iterates in order, so the same keys give the same message, such as "a, b".
std::string joinedSorted(const std::set<std::string>& keys) {
    std::string out;
    for (const auto& k : keys)
        out += (out.empty() ? "" : ", ") + k;
    return out;
}

// Collects all offending names before throwing, so one message lists them together. Unknown fields
// are reported first; a record that also lacks fields mentions only the unknown ones. A required
// key holding null passes here and is caught later by requiredValue.
void assertKeys(const Json& j, const std::set<std::string>& required,
                const std::set<std::string>& optional, std::string_view subject) {
    if (!j.is_object())
        throw DecodingError(std::string(subject) + " is not an object.");
    std::set<std::string> unlisted, missing;
    for (const auto& [key, _] : j.items())
        if (!required.count(key) && !optional.count(key))
            unlisted.insert(key);
    if (!unlisted.empty())
        throw DecodingError(std::string(subject) +
                            " carries unknown field(s): " + joinedSorted(unlisted) + ".");
    for (const auto& key : required)
        if (!j.contains(key))
            missing.insert(key);
    if (!missing.empty())
        throw DecodingError(std::string(subject) +
                            " is missing field(s): " + joinedSorted(missing) + ".");
}

// Treats an explicit null like an absent key. The pointer refers into j and must not outlive it.
const Json* present(const Json& j, const char* key) {
    const auto it = j.find(key);
    return it == j.end() || it->is_null() ? nullptr : &*it;
}

const Json& requiredValue(const Json& j, const char* key) {
    const Json* value = present(j, key);
    if (!value)
        throw DecodingError(std::string(key) + ": missing");
    return *value;
}

// Blankness is judged on the trimmed text, but the original is returned, so surrounding spaces are
// kept.
std::string nonEmpty(const Json& j, const char* key) {
    const auto& s = asString(requiredValue(j, key), key);
    if (isBlank(s))
        throw DecodingError(std::string(key) + " must not be empty.");
    return s;
}

// Absent or null gives nullopt, while a blank string is an error, so a returned value is never
// blank.
std::optional<std::string> optionalNonEmpty(const Json& j, const char* key) {
    const Json* value = present(j, key);
    if (!value)
        return std::nullopt;
    const auto& s = asString(*value, key);
    if (isBlank(s))
        throw DecodingError(std::string(key) + " must not be empty when present.");
    return s;
}

// An internet date-time: full date, "T", full time, "Z" or an offset written with ":".
std::optional<Timestamp> internetDateTime(const std::string& s) {
    // The shortest accepted form, YYYY-MM-DDTHH:MM:SSZ, has 20 characters. The size test also
    // keeps the read of s[10] in range.
    if (s.size() < 20 || s[10] != 'T')
        return std::nullopt;
    const char last = s.back();
    if (last != 'Z') {
        // An offset such as "+02:00" takes six characters in place of the "Z", so the shortest
        // form is 19 + 6 = 25.
        if (s.size() < 25)
            return std::nullopt;
        const auto offset = std::string_view(s).substr(s.size() - 6);
        if ((offset[0] != '+' && offset[0] != '-') || offset[3] != ':')
            return std::nullopt;
    }
    return iso8601::parse(s);
}

Timestamp timestamp(const Json& j, const char* key) {
    const auto parsed = internetDateTime(asString(requiredValue(j, key), key));
    if (!parsed)
        throw DecodingError(std::string(key) + " is not an ISO-8601 timestamp.");
    return *parsed;
}

std::optional<Timestamp> optionalTimestamp(const Json& j, const char* key) {
    // Only absence or null gives nullopt; a value that is present but malformed still throws.
    if (!present(j, key))
        return std::nullopt;
    return timestamp(j, key);
}

// Identifiers, enumerations and UUIDs decode themselves; their failure names the field.
template <typename T>
T typedValue(const Json& value, const char* key) {
    // Rethrows with the field in front, for example "agent_key: Expected an opaque dotted catalog
    // agent key." Exceptions of other types pass through unchanged.
    try {
        return value.get<T>();
    } catch (const DecodingError& e) {
        throw DecodingError(std::string(key) + ": " + e.detail());
    }
}
template <typename T>
T typed(const Json& j, const char* key) {
    return typedValue<T>(requiredValue(j, key), key);
}

}  // namespace decoding

CatalogAgentVersionRecord decodeCatalogAgentVersionRecord(const Json& j) {
    using namespace decoding;
    // Runs before any field is read, so a wrong set of keys is reported ahead of a bad value.
    assertKeys(j, CatalogAgentVersionRecord::requiredFields(),
               CatalogAgentVersionRecord::optionalFields(), "catalog_agent_version");
    auto agentKey = typed<CatalogAgentKey>(j, "agent_key");
    auto manifestVersion = typed<AgentManifestVersion>(j, "manifest_version");
    auto displayName = nonEmpty(j, "display_name");
    auto status = typed<CatalogAgentVersionStatus>(j, "status");
    auto publishedAt = timestamp(j, "published_at");
    const auto& digest = asString(requiredValue(j, "manifest_digest"), "manifest_digest");
    // A SHA-256 digest has 32 bytes, hence 64 hex digits. Upper case is refused, which gives each
    // digest a single spelling, so comparing records as text is enough.
    const bool digestOK = digest.size() == 64 &&
                          std::all_of(digest.begin(), digest.end(),
                                      [](char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); });
    if (!digestOK)
        throw DecodingError("manifest_digest is not a lowercase sha256 hex digest.");
    auto deprecatedAt = optionalTimestamp(j, "deprecated_at");
    return CatalogAgentVersionRecord{std::move(agentKey),
                                     std::move(manifestVersion),
                                     std::move(displayName),
                                     status,
                                     publishedAt,
                                     digest,
                                     deprecatedAt};
}

AgentInstallationRecord decodeAgentInstallationRecord(const Json& j) {
    using namespace decoding;
    assertKeys(j, AgentInstallationRecord::requiredFields(),
               AgentInstallationRecord::optionalFields(), "workspace_agent_installation");
    // Both tenant identifiers share this parsing and its message; the key in front tells them
    // apart.
    const auto tenantID = [&](const char* key) {
        const auto parsed = Uuid::parse(asString(requiredValue(j, key), key));
        if (!parsed)
            throw DecodingError(std::string(key) + ": " + std::string(kTenantIDDecodingMessage));
        return *parsed;
    };
    const AgentInstallationID id(tenantID("installation_id"));
    const TenantID<WorkspaceScope> workspaceID(tenantID("workspace_id"));
    auto agentKey = typed<CatalogAgentKey>(j, "agent_key");
    auto manifestVersion = typed<AgentManifestVersion>(j, "manifest_version");
    const auto lifecycle = typed<AgentInstallationLifecycle>(j, "lifecycle");
    auto handle = typed<AgentHandle>(j, "handle");
    const auto reviewState = typed<AgentInstallationReviewState>(j, "review_state");
    // For the handle "risk-team-2" the row must carry "riskteam2". The check needs the decoded
    // handle, so it must stay before the handle is moved into the record.
    if (asString(requiredValue(j, "handle_fold"), "handle_fold") != handle.fold())
        throw DecodingError("handle_fold does not match the fold of handle.");
    const Json& revision = requiredValue(j, "configuration_revision");
    // A number written as 1.0 is floating point to the JSON library and is refused, even though
    // its value is whole.
    if (!revision.is_number_integer())
        throw DecodingError("configuration_revision: expected an integer");
    const auto configurationRevision = revision.get<std::int64_t>();
    // get<std::int64_t>() converts without a range check, so 9223372036854775808 would come out
    // negative. Testing the unsigned value before the lower bound reports it as out of range
    // instead of as less than 1.
    if (revision.is_number_unsigned() && revision.get<std::uint64_t>() > INT64_MAX)
        throw DecodingError("configuration_revision: out of range");
    if (configurationRevision < 1)
        throw DecodingError("configuration_revision must be at least 1.");
    const auto createdAt = timestamp(j, "created_at");
    const auto updatedAt = timestamp(j, "updated_at");
    const auto reviewedAt = optionalTimestamp(j, "reviewed_at");
    std::optional<Uuid> reviewAuditEventID;
    if (const Json* v = present(j, "review_audit_event_id"))
        reviewAuditEventID = typedValue<Uuid>(*v, "review_audit_event_id");
    auto displayName = optionalNonEmpty(j, "display_name_snapshot");
    auto avatar = optionalNonEmpty(j, "avatar_asset_key_snapshot");
    auto ciphertext = optionalNonEmpty(j, "configuration_ciphertext_ref");
    const auto snapshotTakenAt = optionalTimestamp(j, "snapshot_taken_at");
    // Either a name or an avatar needs the capture time, because isSnapshotStale answers false
    // without one. The reverse is not required: a time with neither of them is accepted.
    if ((displayName || avatar) && !snapshotTakenAt)
        throw DecodingError("a presentation snapshot requires snapshot_taken_at provenance.");
    const auto label = nonEmpty(j, "accessible_label");
    // The same rule as accessibleLabel() on the finished record, which is why the received label
    // can be dropped after the comparison. It reads displayName, so it must come before the move
    // below.
    const std::string expectedLabel =
        displayName ? *displayName : std::string(AgentInstallationDisplayName::unavailableLabel);
    // The same name in another Unicode normalisation form is the same label.
    if (text::nfc(label) != text::nfc(expectedLabel))
        throw DecodingError(
            "accessible_label must equal the display snapshot, or the name-unavailable label "
            "when no snapshot exists.");
    // The values are matched to members by position. Neighbours of the same type, such as
    // createdAt and updatedAt, would still compile if swapped, so keep the order of the struct.
    return AgentInstallationRecord{id,
                                   workspaceID,
                                   std::move(agentKey),
                                   std::move(manifestVersion),
                                   lifecycle,
                                   std::move(handle),
                                   configurationRevision,
                                   reviewState,
                                   createdAt,
                                   updatedAt,
                                   AgentInstallationDisplayName{std::move(displayName)},
                                   std::move(avatar),
                                   snapshotTakenAt,
                                   std::move(ciphertext),
                                   reviewedAt,
                                   reviewAuditEventID};
}

AgentInstallationRows decodeAgentInstallationRows(const Json& rows) {
    if (!rows.is_array())
        throw DecodingError("workspace_agent_installations: expected an array");
    AgentInstallationRows out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        try {
            // A record is appended only after its decoder returns, so a failed row leaves nothing
            // behind in records.
            out.records.push_back(decodeAgentInstallationRecord(rows[i]));
        } catch (const DecodingError& e) {
            // The index is the position in the input, not in records. If row 1 of rows 0 to 2
            // fails, records holds rows 0 and 2 and rejected holds index 1.
            out.rejected.push_back({i, e.detail()});
        }
    }
    return out;
}

AgentInstallationDocument AgentInstallationDocument::decode(const Json& j) {
    requireObject(j, "agent installation document");
    const auto version = required<std::int64_t>(j, "contractVersion");
    // Checked before the records are read, so a document of another version is reported by its
    // version and not by some field it has changed. The accepted version equals the default of
    // contractVersion, so it is not copied into the result.
    if (version != supportedContractVersion)
        throw DecodingError("Unsupported agent-installation contract version " +
                            std::to_string(version) + ".");
    const Json& records = requiredValue(j, "records");
    if (!records.is_array())
        throw DecodingError("records: expected an array");
    // Filled locally and returned only at the end; an exception from any record discards what was
    // read so far.
    AgentInstallationDocument doc;
    for (const auto& element : records) {
        const auto kind = required<std::string>(element, "kind");
        // The kind decides how "record" is read, so an unknown kind is reported as such even
        // when the row has no record at all.
        const bool isCatalogVersion = kind == "catalog_agent_version";
        if (!isCatalogVersion && kind != "workspace_agent_installation")
            throw DecodingError("Unknown agent-installation record kind: " + kind + ".");
        const Json& record = velnor::requiredValue(element, "record");
        if (!record.is_object())
            throw DecodingError("record: expected an object");
        // Order is kept within each list, but how the two kinds were interleaved in the input is
        // lost.
        if (isCatalogVersion)
            doc.catalogVersions.push_back(decodeCatalogAgentVersionRecord(record));
        else
            doc.installations.push_back(decodeAgentInstallationRecord(record));
    }
    return doc;
}

}  // namespace velnor
