/*
 * Models what is known about a plugin version's origin as values that carry their own verification
 * state, and groups them into rows and an identity projection. A PluginEvidenceField holds exactly
 * one of three cases, and every case names its source, so the text, the state and the voucher
 * travel together. PluginEvidenceAuthority records which verification services exist and turns
 * optional verdicts into such fields. PluginIdentityProjection::resolve takes that authority with
 * a version's detail and any verdicts, and the result is read through rows() and
 * headerIdentityLine().
 */
#pragma once

// Every fact shown about where a plugin version comes from travels as an evidence field that
// says whether it is verified, not verified or unknown, why, and who vouches for it. Nothing here
// shows a catalog fact as bare text, and this release has no verification service, so signature,
// trust root and review are always unknown.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/models/hashing.h"
#include "core/services/extensions/extension_catalog_records.h"

namespace velnor {

enum class PluginEvidenceSource {
    catalogRecord,
    signatureVerifier,
    trustRootStore,
    reviewReceipt,
    dependencySolver,
    runtimeEvaluator,
};
// The parameter has no name because its type alone selects the overload; the value passed has no
// effect.
constexpr auto enumNames(PluginEvidenceSource) {
    using S = PluginEvidenceSource;
    // Each literal decays to const char*, so entries with names of different lengths share one
    // pair type and std::array can deduce its element type and size. The size comes from the
    // entries and not from the enum, so an enumerator added above without an entry here still
    // compiles.
    return std::array{std::pair{S::catalogRecord, "catalog_record"},
                      std::pair{S::signatureVerifier, "signature_verifier"},
                      std::pair{S::trustRootStore, "trust_root_store"},
                      std::pair{S::reviewReceipt, "review_receipt"},
                      std::pair{S::dependencySolver, "dependency_solver"},
                      std::pair{S::runtimeEvaluator, "runtime_evaluator"}};
}
std::string_view label(PluginEvidenceSource source);

enum class PluginEvidenceUnverifiedReason {
    unsignedPackage,
    signatureMismatch,
    digestMismatch,
    trustRootFreshnessUnknown,
    reviewNotAccepted,
    reviewWithdrawn,
};
constexpr auto enumNames(PluginEvidenceUnverifiedReason) {
    using R = PluginEvidenceUnverifiedReason;
    return std::array{std::pair{R::unsignedPackage, "unsigned_package"},
                      std::pair{R::signatureMismatch, "signature_mismatch"},
                      std::pair{R::digestMismatch, "digest_mismatch"},
                      std::pair{R::trustRootFreshnessUnknown, "trust_root_freshness_unknown"},
                      std::pair{R::reviewNotAccepted, "review_not_accepted"},
                      std::pair{R::reviewWithdrawn, "review_withdrawn"}};
}
std::string_view sentence(PluginEvidenceUnverifiedReason reason);

// This is a separate type from PluginEvidenceUnverifiedReason, so an Unverified case cannot carry
// one of these reasons and an Unknown case cannot carry one of those.
enum class PluginEvidenceUnknownReason {
    noTrustRoot,
    signingDisabled,
    verificationNotImplemented,
    notRead,
    tenantChanged,
    notVisibleToPrincipal,
};
constexpr auto enumNames(PluginEvidenceUnknownReason) {
    using R = PluginEvidenceUnknownReason;
    return std::array{std::pair{R::noTrustRoot, "no_trust_root"},
                      std::pair{R::signingDisabled, "signing_disabled"},
                      std::pair{R::verificationNotImplemented, "verification_not_implemented"},
                      std::pair{R::notRead, "not_read"},
                      std::pair{R::tenantChanged, "tenant_changed"},
                      std::pair{R::notVisibleToPrincipal, "not_visible_to_principal"}};
}
std::string_view sentence(PluginEvidenceUnknownReason reason);

// Holds one of the three cases below. There is no default constructor, so a field cannot exist
// until a case has been chosen, and the structs that contain a field cannot be default-constructed
// either.
class PluginEvidenceField {
  public:
    // This is the one case with text and a time. A claim that is not verified has no member to
    // hold its text, which is how the type keeps it from being shown as a fact.
    struct Verified {
        std::string value;
        Timestamp verifiedAt;
        PluginEvidenceSource source;
        bool operator==(const Verified&) const = default;
    };
    struct Unverified {
        PluginEvidenceUnverifiedReason reason;
        PluginEvidenceSource source;
        bool operator==(const Unverified&) const = default;
    };
    struct Unknown {
        PluginEvidenceUnknownReason reason;
        PluginEvidenceSource source;
        bool operator==(const Unknown&) const = default;
    };
    using Variant = std::variant<Verified, Unverified, Unknown>;

    PluginEvidenceField(Variant v) : value_(std::move(v)) {}  // NOLINT: cases convert
    // Lets a bare case such as Unknown{...} convert to a field in one step. Through the Variant
    // constructor alone that would take two user-defined conversions, case to Variant to field,
    // and C++ applies at most one implicitly.
    template <typename Case>
    requires std::is_constructible_v<Variant, Case> PluginEvidenceField(Case c)
        : value_(std::move(c)) {}  // NOLINT: cases convert

    // From untrusted text: trimmed; throws invalidEvidence (blank) or invalidLength (over 512).
    static PluginEvidenceField checkedVerified(std::string_view value, Timestamp verifiedAt,
                                               PluginEvidenceSource source);

    std::string_view stateWord() const;
    std::string displayValue() const;
    // Returns a plain value and not an optional because all three cases have a source member.
    PluginEvidenceSource source() const;
    // Optional because Unverified and Unknown have no timestamp to give.
    std::optional<Timestamp> verifiedAt() const;
    // Looks at which case is held and nothing else; the age of verifiedAt plays no part.
    bool isVerified() const { return std::holds_alternative<Verified>(value_); }
    const Variant& variant() const { return value_; }
    std::size_t hashValue() const;
    // Fields in different cases are unequal even when their sources match. Two Verified fields
    // with the same text and source are also unequal if their verifiedAt differs.
    bool operator==(const PluginEvidenceField&) const = default;

  private:
    Variant value_;
};

// Pairs a label with its evidence. The value and state word are computed from the field on each
// call, so they cannot drift apart from it.
struct PluginDetailRow {
    std::string label;
    PluginEvidenceField field;
    // The label doubles as the row's identity, so rows in one list need distinct labels to be told
    // apart. The reference points into the row and lasts no longer than the row does.
    const std::string& id() const { return label; }
    std::string value() const { return field.displayValue(); }
    std::string_view stateWord() const { return field.stateWord(); }
    std::string accessibleDescription() const;
    // Covers the same two members that operator== compares, so equal rows give equal input to the
    // hash. A new member belongs in both.
    std::size_t hashValue() const { return Hasher().combine(label).combine(field).value(); }
    bool operator==(const PluginDetailRow&) const = default;
};

// Which verification services this release has.
struct PluginEvidenceAuthority {
    bool hasTrustRoot = false;
    bool signingEnabled = false;
    bool verificationServiceImplemented = false;
    bool reviewAuthorityImplemented = false;

    // The empty braces take the member defaults, so all four flags are false. Changing a default
    // above therefore changes what this function reports.
    static constexpr PluginEvidenceAuthority shippedToday() { return {}; }
    PluginEvidenceField signatureField(const std::optional<PluginEvidenceField>& verdict) const;
    // Takes a kind of root and not a ready-made field as its two neighbours do, so the
    // verification state has to be decided inside.
    PluginEvidenceField trustRootField(const std::optional<ExtensionTrustRootKind>& root) const;
    PluginEvidenceField reviewField(const std::optional<PluginEvidenceField>& receipt) const;
    // Nothing: installation is not blocked by missing verification.
    std::optional<PluginEvidenceUnknownReason> installabilityBlock() const;
    std::size_t hashValue() const {
        return Hasher()
            .combine(hasTrustRoot)
            .combine(signingEnabled)
            .combine(verificationServiceImplemented)
            .combine(reviewAuthorityImplemented)
            .value();
    }
    bool operator==(const PluginEvidenceAuthority&) const = default;
};

// Holds the short form of a sha256 digest: 32 bytes make 64 hex digits, and the 12 kept here cover
// the first 48 bits. Equality compares just that prefix, so two displays being equal does not
// prove that the full digests are.
struct PluginDigestDisplay {
    static constexpr std::size_t hexLength = 64;
    static constexpr std::size_t prefixLength = 12;
    static const std::string& label();  // "Manifest digest (first 12 of 64, sha256)"
    // Exactly 12 of 0-9 and a-f; throws invalidDigest.
    explicit PluginDigestDisplay(std::string prefix);
    std::string prefix;
    std::size_t hashValue() const { return std::hash<std::string>{}(prefix); }
    bool operator==(const PluginDigestDisplay&) const = default;
};

// The ID and version are plain values because they name what is being described. The six claims
// made about them are evidence fields.
struct PluginIdentityProjection {
    PluginID pluginID;
    SemanticVersion version;
    PluginEvidenceField publisher;
    PluginEvidenceField sourceKind;
    PluginEvidenceField digest;
    PluginEvidenceField signature;
    PluginEvidenceField trustRoot;
    PluginEvidenceField review;
    ExtensionProvenance provenance;

    // Throws invalidEvidence, invalidLength or invalidDigest; no partial projection.
    static PluginIdentityProjection resolve(
        const PluginVersionDetail& detail, const PluginEvidenceAuthority& authority,
        const std::optional<PluginEvidenceField>& signatureVerdict,
        const std::optional<PluginEvidenceField>& reviewReceipt);
    bool matchesRouteVersion(const ExtensionSelection& selection) const;
    // PluginInstallReviewPresentation::readingOrder reads headerIdentityLine() first and then one
    // entry per row in this order, so reordering rows also changes what a screen reader says.
    std::vector<PluginDetailRow> rows() const;
    std::string headerIdentityLine() const;
    std::size_t hashValue() const;
    // Provenance takes part in the comparison, so the same facts with a different provenance do
    // not compare equal.
    bool operator==(const PluginIdentityProjection&) const = default;
};

}  // namespace velnor
