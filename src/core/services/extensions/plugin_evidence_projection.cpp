/*
 * Builds the identity and evidence rows of a plugin version, where a field is verified, unverified
 * or unknown and names its source. PluginIdentityProjection::resolve turns catalog text into
 * verified fields through checkedVerified, then asks PluginEvidenceAuthority for the signature,
 * trust root and review fields, which fall back to an unknown reason when no usable answer exists.
 * Catalog text or a digest that breaks the rules raises a catalog error, so no partial projection
 * comes out.
 */
#include "core/services/extensions/plugin_evidence_projection.h"

#include "core/platform/text/text.h"

namespace velnor {

namespace {

using E = ExtensionCatalogDecodingError;
// The escapes are the UTF-8 bytes of an em dash. The space after \x94 also ends the escape, which
// would otherwise take in any hex digits that follow.
constexpr std::string_view kUnavailablePrefix = "Unavailable \xE2\x80\x94 ";

}  // namespace

std::string_view label(PluginEvidenceSource source) {
    using S = PluginEvidenceSource;
    switch (source) {
        case S::catalogRecord:
            return "Catalog record";
        case S::signatureVerifier:
            return "Signature verifier";
        case S::trustRootStore:
            return "Trust-root store";
        case S::reviewReceipt:
            return "Review receipt";
        case S::dependencySolver:
            return "Dependency solver";
        case S::runtimeEvaluator:
            return "Runtime check";
    }
    // Reached only by a value outside the enumerators. With no default case above, compilers can
    // warn when a new source has no label.
    return {};
}

std::string_view sentence(PluginEvidenceUnverifiedReason reason) {
    using R = PluginEvidenceUnverifiedReason;
    switch (reason) {
        case R::unsignedPackage:
            return "This package carries no signature.";
        case R::signatureMismatch:
            return "The signature did not match the manifest it claims to cover.";
        case R::digestMismatch:
            return "The manifest digest did not match the reviewed value.";
        // Counts as unverified and not unknown because a root does exist; trustRootField reports
        // this reason when it has one.
        case R::trustRootFreshnessUnknown:
            return "The trust root's freshness is unknown, so nothing can be checked against it.";
        case R::reviewNotAccepted:
            return "No accepted review receipt exists for this exact version.";
        case R::reviewWithdrawn:
            return "The review receipt for this exact version was withdrawn.";
    }
    return {};
}

std::string_view sentence(PluginEvidenceUnknownReason reason) {
    using R = PluginEvidenceUnknownReason;
    switch (reason) {
        case R::noTrustRoot:
            return "No trust root exists, so this could not be checked.";
        case R::signingDisabled:
            return "Signing is turned off for this build, so there is no signature to check.";
        case R::verificationNotImplemented:
            return "Velnor has no service that can answer this yet.";
        case R::notRead:
            return "Velnor hasn't read this yet.";
        case R::tenantChanged:
            return "The workspace changed, so this answer was discarded.";
        case R::notVisibleToPrincipal:
            return "Velnor can't show this here.";
    }
    return {};
}

// Checks the text only. That the source verified the value at that time is the caller's claim, so
// call this just for values the source really vouches for.
PluginEvidenceField PluginEvidenceField::checkedVerified(std::string_view value,
                                                         Timestamp verifiedAt,
                                                         PluginEvidenceSource source) {
    // Trimming comes first, so a value of blanks is rejected as empty and outer spaces do not
    // count toward the byte limit. The variable does not hide the namespace, because a name before
    // :: is looked up only among namespaces and types.
    std::string text = text::trimmed(value);
    if (text.empty())
        throwCatalogError(E::invalidEvidence);
    if (text.size() > ExtensionCatalogWire::maximumDisplayTextBytes)
        throwCatalogError(E::invalidLength);
    return Verified{std::move(text), verifiedAt, source};
}

std::string_view PluginEvidenceField::stateWord() const {
    if (std::holds_alternative<Verified>(value_))
        return "Verified";
    if (std::holds_alternative<Unverified>(value_))
        return "Not verified";
    return "Unknown";
}

std::string PluginEvidenceField::displayValue() const {
    if (const auto* v = std::get_if<Verified>(&value_))
        return v->value;
    if (const auto* u = std::get_if<Unverified>(&value_))
        return std::string(kUnavailablePrefix) + std::string(sentence(u->reason));
    return std::string(kUnavailablePrefix) +
           std::string(sentence(std::get<Unknown>(value_).reason));
}

PluginEvidenceSource PluginEvidenceField::source() const {
    // Compiles only while each alternative has a source member of the same type.
    return std::visit([](const auto& c) { return c.source; }, value_);
}

std::optional<Timestamp> PluginEvidenceField::verifiedAt() const {
    if (const auto* v = std::get_if<Verified>(&value_))
        return v->verifiedAt;
    return std::nullopt;
}

std::size_t PluginEvidenceField::hashValue() const {
    Hasher h;
    // The index separates unverified from unknown, whose reasons come from different enumerations
    // and may share numbers.
    h.combine(value_.index());
    if (const auto* v = std::get_if<Verified>(&value_))
        h.combine(v->value).combine(v->verifiedAt).combine(v->source);
    else if (const auto* u = std::get_if<Unverified>(&value_))
        h.combine(u->reason).combine(u->source);
    else if (const auto* k = std::get_if<Unknown>(&value_))
        h.combine(k->reason).combine(k->source);
    return h.value();
}

std::string PluginDetailRow::accessibleDescription() const {
    // The qualified velnor::label is needed because the row's own label member hides the free
    // function.
    return label + ": " + value() + ". " + std::string(stateWord()) +
           ". Source: " + std::string(velnor::label(field.source())) + ".";
}

// A block wins over any verdict: with a trust root but signing off, even a verified verdict comes
// out as unknown with signingDisabled. After that, a verdict counts only if it comes from the
// signature verifier, and it is passed on as it is, negative ones included.
PluginEvidenceField PluginEvidenceAuthority::signatureField(
    const std::optional<PluginEvidenceField>& verdict) const {
    using U = PluginEvidenceUnknownReason;
    constexpr auto source = PluginEvidenceSource::signatureVerifier;
    if (const auto block = installabilityBlock())
        return PluginEvidenceField::Unknown{*block, source};
    if (!verdict || verdict->source() != source)
        return PluginEvidenceField::Unknown{U::verificationNotImplemented, source};
    return *verdict;
}

// Never yields a verified field. With a trust root available and one named by the version the
// result is unverified; if either is absent it is unknown.
PluginEvidenceField PluginEvidenceAuthority::trustRootField(
    const std::optional<ExtensionTrustRootKind>& root) const {
    constexpr auto source = PluginEvidenceSource::trustRootStore;
    if (hasTrustRoot && root)
        return PluginEvidenceField::Unverified{
            PluginEvidenceUnverifiedReason::trustRootFreshnessUnknown, source};
    return PluginEvidenceField::Unknown{PluginEvidenceUnknownReason::noTrustRoot, source};
}

// Does not consult installabilityBlock, so a receipt can show while signing is off. A missing
// receipt, one from another source and an absent review authority all give the same unknown
// reason.
PluginEvidenceField PluginEvidenceAuthority::reviewField(
    const std::optional<PluginEvidenceField>& receipt) const {
    constexpr auto source = PluginEvidenceSource::reviewReceipt;
    if (reviewAuthorityImplemented && receipt && receipt->source() == source)
        return *receipt;
    return PluginEvidenceField::Unknown{PluginEvidenceUnknownReason::verificationNotImplemented,
                                        source};
}

// Reports the first missing prerequisite: with all three flags false the answer is noTrustRoot. An
// empty result means that none of them blocks.
std::optional<PluginEvidenceUnknownReason> PluginEvidenceAuthority::installabilityBlock() const {
    using U = PluginEvidenceUnknownReason;
    if (!hasTrustRoot)
        return U::noTrustRoot;
    if (!signingEnabled)
        return U::signingDisabled;
    if (!verificationServiceImplemented)
        return U::verificationNotImplemented;
    return std::nullopt;
}

const std::string& PluginDigestDisplay::label() {
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const std::string text = "Manifest digest (first " + std::to_string(prefixLength) +
                                    " of " + std::to_string(hexLength) + ", sha256)";
    return text;
}

// Takes exactly prefixLength lowercase hex digits, with no trimming or case folding, so a single
// "A" is rejected.
PluginDigestDisplay::PluginDigestDisplay(std::string text) : prefix(std::move(text)) {
    if (prefix.size() != prefixLength)
        throwCatalogError(E::invalidDigest);
    for (const char c : prefix)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            throwCatalogError(E::invalidDigest);
}

PluginIdentityProjection PluginIdentityProjection::resolve(
    const PluginVersionDetail& detail, const PluginEvidenceAuthority& authority,
    const std::optional<PluginEvidenceField>& signatureVerdict,
    const std::optional<PluginEvidenceField>& reviewReceipt) {
    using S = PluginEvidenceSource;
    const Timestamp at = detail.provenance.verifiedAt;
    auto publisher = PluginEvidenceField::checkedVerified(detail.evidence.publisherLabel(), at,
                                                          S::catalogRecord);
    auto sourceKind =
        PluginEvidenceField::checkedVerified(detail.packageKind.wireValue(), at, S::catalogRecord);
    // Validated before wrapping, because checkedVerified would accept any short text that is not
    // blank.
    const PluginDigestDisplay digest(detail.evidence.digestPrefix());
    auto digestField = PluginEvidenceField::checkedVerified(digest.prefix, at, S::catalogRecord);
    // Filled by position: the six evidence fields share one type, so the compiler would not notice
    // two of them swapped.
    return {detail.pluginID,
            detail.version,
            std::move(publisher),
            std::move(sourceKind),
            std::move(digestField),
            authority.signatureField(signatureVerdict),
            authority.trustRootField(detail.evidence.trustRoot()),
            authority.reviewField(reviewReceipt),
            detail.provenance};
}

// Needs a plugin selection with the same id and the same version; another version of the same
// plugin does not match.
bool PluginIdentityProjection::matchesRouteVersion(const ExtensionSelection& selection) const {
    const auto* plugin = selection.asPlugin();
    return plugin && plugin->id == pluginID && plugin->version == version;
}

// The vector order is the row order. Plugin id and version have no row here; headerIdentityLine
// carries them.
std::vector<PluginDetailRow> PluginIdentityProjection::rows() const {
    return {{"Publisher", publisher},
            {"Package kind", sourceKind},
            {PluginDigestDisplay::label(), digest},
            {"Signature status", signature},
            {"Trust root", trustRoot},
            {"Review receipt", review}};
}

std::size_t PluginIdentityProjection::hashValue() const {
    // Provenance takes part, so the same plugin version read with different provenance will
    // usually hash differently.
    return Hasher()
        .combine(pluginID)
        .combine(version)
        .combine(publisher)
        .combine(sourceKind)
        .combine(digest)
        .combine(signature)
        .combine(trustRoot)
        .combine(review)
        .combine(provenance)
        .value();
}

std::string PluginIdentityProjection::headerIdentityLine() const {
    // The escapes are the UTF-8 bytes of a middle dot, set between the id and the version.
    return pluginID.rawValue() + " \xC2\xB7 " + version.rawValue();
}

}  // namespace velnor
