/*
 * Decodes catalog JSON into provenance, evidence and readiness values, and encodes them back under
 * the same keys. Evidence and readiness are read field by field and then handed to `make`, which
 * checks the values before the private constructor runs; provenance is checked while it is read.
 * One static table ties each known readiness reason to its wire word, category, term and gate, and
 * both `wireWords` and the three classification lookups draw on it. The lookups index that table
 * by enum value, so enum and table must keep the same order.
 */
#include "core/services/extensions/extension_readiness.h"

#include "core/models/hashing.h"
#include "core/platform/json/iso8601.h"

namespace velnor {

namespace {

using E = ExtensionCatalogDecodingError;

// Uppercase digits fail, so a digest prefix has a single accepted spelling; std::isxdigit would
// let `A` to `F` through.
bool isLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

}  // namespace

// ---- provenance ---------------------------------------------------------------------------

std::size_t ExtensionProvenance::hashValue() const {
    // Covers the same four fields the defaulted operator== compares, so equal values hash alike. A
    // new member joins operator== by itself but has to be added here by hand.
    return Hasher()
        .combine(origin)
        .combine(verifiedAt)
        .combine(revision)
        .combine(completeness.missingDimensions())
        .value();
}

ExtensionProvenance ExtensionProvenance::decodeJson(const JsonValue& v) {
    requireObject(v, "provenance");
    // Starts from the member defaults, which is what gives absent optional keys their meaning: the
    // origin stays server and the completeness stays complete.
    ExtensionProvenance out;
    // A wrong JSON type is the decoder's own error; a string that names no origin is the catalog's.
    if (auto origin = optional<std::string>(v, "origin")) {
        // Origin is a closed enumeration: an unlisted name fails the whole decode, whereas an
        // unlisted evidence state or readiness reason is kept as an unsupported word.
        auto parsed = enumFromName<DataOrigin>(*origin);
        if (!parsed)
            throwCatalogError(E::invalidType);
        out.origin = *parsed;
    }
    // An internet date-time, with or without fractional seconds; the offset needs its colon.
    auto verifiedAt = iso8601::parseInternetDateTime(required<std::string>(v, "verified_at"));
    if (!verifiedAt)
        throwCatalogError(E::invalidType);
    out.verifiedAt = *verifiedAt;
    out.revision = required<std::int64_t>(v, "revision");
    // A present but empty list builds a value equal to `complete()`, so both forms compare the
    // same after decoding.
    if (auto missing = optional<std::vector<ExtensionMissingDimension>>(v, "missing"))
        out.completeness = ExtensionCompleteness(std::move(*missing));
    return out;
}

// Fractional seconds accepted by the decoder are not written, so a decoded value may differ from
// its own round trip in `verifiedAt`.
void ExtensionProvenance::encodeJson(JsonWriter& w) const {
    w.beginObject();
    w.key("origin");
    w.string(enumName(origin));
    w.key("verified_at");
    w.string(iso8601::format(verifiedAt));
    w.key("revision");
    w.integer(revision);
    w.key("missing");
    w.beginArray();
    for (const auto dimension : completeness.missingDimensions())
        w.string(enumName(dimension));
    w.endArray();
    w.endObject();
}

// ---- evidence -----------------------------------------------------------------------------

ExtensionEvidenceSummary ExtensionEvidenceSummary::make(
    std::string digestPrefix, ExtensionEvidenceState state, ExtensionTrustRootKind trustRoot,
    std::string trustRootFreshness, std::string publisherLabel, std::int64_t fileCount,
    std::int64_t totalBytes) {
    // The length is tested before the characters. `0123456789ab` passes both tests; `0123456789AB`
    // has the right 12 bytes but is refused in the loop at `A`.
    if (digestPrefix.size() != digestPrefixLength)
        throwCatalogError(E::invalidDigest);
    for (const char c : digestPrefix)
        if (!isLowerHex(c))
            throwCatalogError(E::invalidDigest);
    // The limit counts bytes, not letters: 64 two-byte UTF-8 letters make 128 and pass, 65 make
    // 130 and fail.
    if (publisherLabel.empty() || publisherLabel.size() > maximumPublisherLabelBytes)
        throwCatalogError(E::invalidEvidence);
    // Zero is valid for both counts; only negative numbers are refused.
    if (fileCount < 0 || totalBytes < 0)
        throwCatalogError(E::invalidEvidence);
    return ExtensionEvidenceSummary(std::move(digestPrefix), std::move(state), std::move(trustRoot),
                                    std::move(trustRootFreshness), std::move(publisherLabel),
                                    fileCount, totalBytes);
}

// Each field goes into a local first because C++ leaves the evaluation order of function arguments
// open. Read this way, a record with several bad fields reports the first one in this order every
// time.
ExtensionEvidenceSummary ExtensionEvidenceSummary::decodeJson(const JsonValue& v) {
    requireObject(v, "evidence");
    auto digest = required<std::string>(v, "digest_prefix");
    auto state = decodeWireWord<ExtensionEvidenceStateWord>(v, "state");
    auto trustRoot = decodeWireWord<ExtensionTrustRootKindWord>(v, "trust_root");
    auto freshness = required<std::string>(v, "trust_root_freshness");
    auto publisher = required<std::string>(v, "publisher_label");
    const auto files = required<std::int64_t>(v, "file_count");
    const auto bytes = required<std::int64_t>(v, "total_bytes");
    // Content rules run only after every field has been read, so a record with a short digest and
    // no `total_bytes` fails on the missing key, not on the digest.
    return make(std::move(digest), std::move(state), std::move(trustRoot), std::move(freshness),
                std::move(publisher), files, bytes);
}

void ExtensionEvidenceSummary::encodeJson(JsonWriter& w) const {
    w.beginObject();
    w.key("digest_prefix");
    w.string(digestPrefix_);
    w.key("state");
    // State and trust root are open enumerations that may hold no known enumerator, so their text
    // comes from `wireValue()` and not from `enumName`.
    w.string(state_.wireValue());
    w.key("trust_root");
    w.string(trustRoot_.wireValue());
    w.key("trust_root_freshness");
    w.string(trustRootFreshness_);
    w.key("publisher_label");
    w.string(publisherLabel_);
    w.key("file_count");
    w.integer(fileCount_);
    w.key("total_bytes");
    w.integer(totalBytes_);
    w.endObject();
}

// ---- readiness reasons --------------------------------------------------------------------

const std::array<ExtensionReadinessReasonRow, 37>& extensionReadinessReasonTable() {
    using R = ExtensionReadinessReasonWord;
    using C = ExtensionReadinessReasonCategory;
    using T = ExtensionReadinessTerm;
    using G = ExtensionReadinessGate;
    // In the fourth column this means the reason fails no term, in the fifth that no gate holds
    // it. A row has a term, a gate or neither, but not both.
    constexpr std::nullopt_t no = std::nullopt;
    // Row i must describe the enumerator whose value is i, because `rowOf` uses the value as
    // index. Swapping two rows would leave the wire words correct but give both reasons the
    // other's category, term and gate. The size is fixed by hand: a 38th row does not compile,
    // while a forgotten one compiles and leaves a last row with a null word.
    static const std::array<ExtensionReadinessReasonRow, 37> table = {{
        {R::reviewMissing, "review_missing", C::missing, T::reviewedExactVersion, no},
        {R::reviewUnknown, "review_unknown", C::unknown, T::reviewedExactVersion, no},
        {R::reviewStale, "review_stale", C::stale, T::reviewedExactVersion, no},
        {R::reviewRevoked, "review_revoked", C::revoked, T::reviewedExactVersion, no},
        {R::installationMissing, "installation_missing", C::missing, T::liveInstallation, no},
        {R::installationUnknown, "installation_unknown", C::unknown, T::liveInstallation, no},
        {R::installationIncompatible, "installation_incompatible", C::unavailable,
         T::liveInstallation, no},
        {R::installationQuarantined, "installation_quarantined", C::unavailable,
         T::liveInstallation, no},
        {R::installationRevoked, "installation_revoked", C::revoked, T::liveInstallation, no},
        {R::assignmentMissing, "assignment_missing", C::missing, T::stableAssignment, no},
        {R::assignmentUnknown, "assignment_unknown", C::unknown, T::stableAssignment, no},
        {R::assignmentRevoked, "assignment_revoked", C::revoked, T::stableAssignment, no},
        {R::adapterMissing, "adapter_missing", C::missing, T::compatibleAdapter, no},
        {R::adapterUnknown, "adapter_unknown", C::unknown, T::compatibleAdapter, no},
        {R::adapterIncompatible, "adapter_incompatible", C::unavailable, T::compatibleAdapter, no},
        {R::adapterHealthStale, "adapter_health_stale", C::stale, T::compatibleAdapter, no},
        {R::adapterUnavailable, "adapter_unavailable", C::unavailable, T::compatibleAdapter, no},
        {R::adapterOffline, "adapter_offline", C::offline, T::compatibleAdapter, no},
        {R::providerNotConnected, "provider_not_connected", C::missing, T::connectedProvider, no},
        {R::providerUnknown, "provider_unknown", C::unknown, T::connectedProvider, no},
        {R::providerConnectionStale, "provider_connection_stale", C::stale, T::connectedProvider,
         no},
        {R::providerConnectionRevoked, "provider_connection_revoked", C::revoked,
         T::connectedProvider, no},
        {R::providerUnavailable, "provider_unavailable", C::unavailable, T::connectedProvider, no},
        {R::providerOffline, "provider_offline", C::offline, T::connectedProvider, no},
        {R::grantMissing, "grant_missing", C::missing, T::explicitGrant, no},
        {R::grantUnknown, "grant_unknown", C::unknown, T::explicitGrant, no},
        {R::grantExpired, "grant_expired", C::expired, T::explicitGrant, no},
        {R::grantRevoked, "grant_revoked", C::revoked, T::explicitGrant, no},
        {R::grantForbidden, "grant_forbidden", C::forbidden, T::explicitGrant, no},
        {R::workspacePolicyRefused, "workspace_policy_refused", C::refused, no, G::workspacePolicy},
        {R::workspacePolicyUnknown, "workspace_policy_unknown", C::unknown, no, G::workspacePolicy},
        {R::classPolicyRefused, "class_policy_refused", C::refused, no, G::classPolicy},
        {R::classPolicyUnknown, "class_policy_unknown", C::unknown, no, G::classPolicy},
        {R::killSwitchActive, "kill_switch_active", C::refused, no, G::killSwitch},
        {R::killSwitchUnknown, "kill_switch_unknown", C::unknown, no, G::killSwitch},
        {R::subjectNotVisible, "subject_not_visible", C::forbidden, no, no},
        {R::unknownTerm, "unknown_term", C::unknown, no, no},
    }};
    return table;
}

// The unnamed parameter only selects this overload by type; its value is not read.
std::array<std::pair<ExtensionReadinessReasonWord, const char*>, 37> wireWords(
    ExtensionReadinessReasonWord) {
    // Derived from the reason table on the first call, so each word is spelled in one place.
    // Initialization of a local static is thread-safe.
    static const auto words = [] {
        std::array<std::pair<ExtensionReadinessReasonWord, const char*>, 37> out{};
        const auto& table = extensionReadinessReasonTable();
        for (std::size_t i = 0; i < table.size(); ++i)
            out[i] = {table[i].reason, table[i].wireWord};
        return out;
    }();
    // Returns a copy of the array, but the pointers inside refer to string literals and stay valid
    // for the whole run.
    return words;
}

namespace {
// Null means the reason is unsupported, and callers have to test for it. Any other result points
// into the static table and does not expire.
const ExtensionReadinessReasonRow* rowOf(const ExtensionReadinessReason& reason) {
    const auto known = reason.known();
    if (!known)
        return nullptr;
    // Depends on the enum having no explicit values: `grantExpired` is the 27th enumerator, so its
    // value is 26 and it finds row 26, with category expired and term explicitGrant.
    return &extensionReadinessReasonTable()[static_cast<std::size_t>(*known)];
}
}  // namespace

// The category alone does not reveal an unsupported reason, since known ones such as
// `adapterUnknown` also give unknown.
ExtensionReadinessReasonCategory category(const ExtensionReadinessReason& reason) {
    const auto* row = rowOf(reason);
    return row ? row->category : ExtensionReadinessReasonCategory::unknown;
}

std::optional<ExtensionReadinessTerm> term(const ExtensionReadinessReason& reason) {
    const auto* row = rowOf(reason);
    // An empty result has two sources: an unsupported reason without a row, or a known one whose
    // row has no term, such as `killSwitchActive`.
    return row ? row->term : std::nullopt;
}

std::optional<ExtensionReadinessGate> gate(const ExtensionReadinessReason& reason) {
    const auto* row = rowOf(reason);
    // Mirrors `term`: `reviewMissing` has a term and no gate, `killSwitchActive` the reverse, and
    // `subjectNotVisible` has neither.
    return row ? row->gate : std::nullopt;
}

// ---- readiness projection -----------------------------------------------------------------

ExtensionReadinessProjection ExtensionReadinessProjection::make(
    ExtensionSelection subject, ExtensionReadinessOutcome outcome,
    std::vector<ExtensionReadinessReason> reasons, ExtensionProvenance provenance) {
    // An unsupported outcome does not equal `routableNow`, so it takes the second check and needs
    // a reason like any other blocked outcome.
    const bool routable = outcome == ExtensionReadinessOutcomeWord::routableNow;
    if (routable && !reasons.empty())
        throwCatalogError(E::invalidEvidence);
    if (!routable && reasons.empty())
        throwCatalogError(E::missingReadinessReason);
    return ExtensionReadinessProjection(std::move(subject), std::move(outcome), std::move(reasons),
                                        std::move(provenance));
}

ExtensionReadinessProjection ExtensionReadinessProjection::decodeJson(const JsonValue& v) {
    requireObject(v, "readiness");
    // Reasons are read as plain strings so that the size limit applies before any of them is
    // converted. Repeated words count towards it.
    const auto words = required<std::vector<std::string>>(v, "reasons");
    if (words.size() > ExtensionCatalogWire::maximumReasons)
        throwCatalogError(E::invalidLength);
    // Receives the whole record; `encodeJson` mirrors this by writing the selection into the
    // object it has already opened.
    auto subject = ExtensionCatalogWire::decodeSelection(v);
    auto outcome = decodeWireWord<ExtensionReadinessOutcomeWord>(v, "outcome");
    std::vector<ExtensionReadinessReason> reasons;
    reasons.reserve(words.size());
    for (const auto& word : words)
        reasons.push_back(ExtensionReadinessReason::fromWire(word));
    auto provenance = ExtensionProvenance::decodeJson(requiredValue(v, "provenance"));
    // The outcome and the reasons are well formed by now, but only `make` checks that they agree.
    return make(std::move(subject), std::move(outcome), std::move(reasons), std::move(provenance));
}

void ExtensionReadinessProjection::encodeJson(JsonWriter& w) const {
    w.beginObject();
    ExtensionCatalogWire::encode(subject_, w);
    w.key("outcome");
    w.string(outcome_.wireValue());
    w.key("reasons");
    w.beginArray();
    for (const auto& reason : reasons_)
        w.string(reason.wireValue());
    w.endArray();
    w.key("provenance");
    // Writes a complete object of its own, so it must directly follow its key.
    provenance_.encodeJson(w);
    w.endObject();
}

}  // namespace velnor
