/*
 * Covers how evidence about a plugin version becomes the fields shown for it, and how a set of
 * authority flags limits what those fields may claim. Fields are built directly or through
 * PluginIdentityProjection::resolve, which combines a decoded version detail, an authority and
 * optional signature and review fields. Checks made while building them throw, and a small helper
 * turns the throw into a value to compare. The last tests pin the display texts and show that
 * fields, rows, authorities, digests and whole projections hash by content.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/services/extensions/plugin_evidence_projection.h"

namespace velnor {
namespace {

using E = ExtensionCatalogDecodingError;
using F = PluginEvidenceField;
using S = PluginEvidenceSource;

// Returns nullopt when f runs to its end and the error code when it throws a catalog failure.
// Another exception type is not caught here and leaves the helper.
std::optional<E> errorOf(const std::function<void()>& f) {
    try {
        f();
        return std::nullopt;
    } catch (const ExtensionCatalogDecodingFailure& e) {
        return e.error();
    }
}

// Decodes a full version detail, so the tests start from a value that has passed the catalog's own
// checks. Both arguments are pasted into the JSON as they are, which lets a caller pass a JSON
// escape. The result is dereferenced, so the finished text must decode.
PluginVersionDetail detail(const std::string& publisher,
                           const std::string& kind = "declarative_manifest") {
    const std::string json =
        R"({"plugin_id":"writer","version":"1.2.0","lifecycle":"published","package_kind":")" +
        kind +
        R"(","evidence":{"digest_prefix":"0123456789ab","state":"verified","trust_root":"first_party_in_tree","trust_root_freshness":"x","publisher_label":")" +
        publisher +
        R"(","file_count":1,"total_bytes":2},"declared_effects":[],"declared_egress":"none","declared_data_classes":[],"min_runtime_version":"1.0.0","max_runtime_version":"2.0.0","provenance":{"verified_at":"2026-01-02T03:04:05Z","revision":3}})";
    return *ExtensionCatalogWire::decode<PluginVersionDetail>(json).value();
}

TEST(PluginEvidenceProjection, CheckedFieldsAndDigests) {
    const Timestamp at{};
    // Spaces and the line break at the ends are trimmed, and the display value is the trimmed
    // text.
    EXPECT_EQ(F::checkedVerified("  Velnor \n", at, S::catalogRecord).displayValue(), "Velnor");
    // Every Unicode space and line break counts, not only the ASCII ones.
    for (const std::string blank :
         {" \n ", "\xE3\x80\x80", "\xE2\x80\x89\t\xE2\x80\xAF", "\xC2\x85\xE1\x9A\x80"})
        EXPECT_EQ(errorOf([&] { (void)F::checkedVerified(blank, at, S::catalogRecord); }),
                  E::invalidEvidence)
            << blank;
    // An ideographic space in front and an em space behind are trimmed as well, three UTF-8 bytes
    // each.
    EXPECT_EQ(
        F::checkedVerified("\xE3\x80\x80Velnor\xE2\x80\x83", at, S::catalogRecord).displayValue(),
        "Velnor");
    std::string euros;
    for (int i = 0; i < 170; ++i)
        euros += "\xE2\x82\xAC";  // 3 bytes each: 510
    // 510 bytes plus 2 make 512, which is accepted, and one more byte is refused. The limit counts
    // bytes: the text has 172 characters here and 173 in the refused case.
    EXPECT_EQ(errorOf([&] { (void)F::checkedVerified(euros + "ab", at, S::catalogRecord); }),
              std::nullopt);
    EXPECT_EQ(errorOf([&] { (void)F::checkedVerified(euros + "abc", at, S::catalogRecord); }),
              E::invalidLength);
    // Twelve lower-case hex digits are required. The last case has 12 characters, but one is a
    // space, and it is refused instead of trimmed.
    for (const std::string bad : {"0123456789aB", "0123456789a", "0123456789abc", "0123456789a "})
        EXPECT_EQ(errorOf([&] { PluginDigestDisplay{bad}; }), E::invalidDigest) << bad;
    EXPECT_EQ(PluginDigestDisplay::label(), "Manifest digest (first 12 of 64, sha256)");

    const F unverified =
        F::Unverified{PluginEvidenceUnverifiedReason::unsignedPackage, S::signatureVerifier};
    EXPECT_EQ(unverified.displayValue(),
              "Unavailable \xE2\x80\x94 This package carries no signature.");
    EXPECT_EQ(unverified.stateWord(), "Not verified");
    // The description joins the label, the display value, the state word and the source, so it
    // tells the state that the display value leaves out.
    EXPECT_EQ(PluginDetailRow({"Signature status", unverified}).accessibleDescription(),
              "Signature status: Unavailable \xE2\x80\x94 This package carries no signature.. Not "
              "verified. Source: Signature verifier.");
}

TEST(PluginEvidenceProjection, AuthorityDecidesWhatCanBeVerified) {
    using U = PluginEvidenceUnknownReason;
    // Four flags, all set. The cases below clear some of them to show which one holds back which
    // field.
    const PluginEvidenceAuthority all{true, true, true, true};
    const F fromReview = F::Unknown{U::notRead, S::reviewReceipt};
    const F verdict =
        F::Unverified{PluginEvidenceUnverifiedReason::signatureMismatch, S::signatureVerifier};
    // A field from the review receipt cannot answer for the signature. It is replaced by an
    // unknown with the signature verifier as its source, while the verifier's own field passes
    // through unchanged.
    EXPECT_EQ(all.signatureField(fromReview),
              F(F::Unknown{U::verificationNotImplemented, S::signatureVerifier}));
    EXPECT_EQ(all.signatureField(verdict), verdict);
    EXPECT_EQ(all.reviewField(fromReview), fromReview);
    // Clearing the second flag discards even a negative verdict: the mismatch is reported as
    // signingDisabled.
    EXPECT_EQ((PluginEvidenceAuthority{true, false, true, true}).signatureField(verdict),
              F(F::Unknown{U::signingDisabled, S::signatureVerifier}));
    // Clearing the fourth flag alone leaves installability unblocked.
    EXPECT_EQ((PluginEvidenceAuthority{true, true, true, false}).installabilityBlock(),
              std::nullopt);
    // A declared root, of any kind, is never verified: its freshness is unknown.
    const PluginEvidenceAuthority rootOnly{true, false, false, false};
    const F stale =
        F::Unverified{PluginEvidenceUnverifiedReason::trustRootFreshnessUnknown, S::trustRootStore};
    EXPECT_EQ(rootOnly.trustRootField(ExtensionTrustRootKindWord::firstPartyInTree), stale);
    EXPECT_EQ(rootOnly.trustRootField(ExtensionTrustRootKind::unsupported("hardware_key")), stale);
    // No declared root is a different case from a declared one whose freshness is unknown, even
    // under the same authority.
    EXPECT_EQ(rootOnly.trustRootField(std::nullopt),
              F(F::Unknown{U::noTrustRoot, S::trustRootStore}));
    // The root named in the decoded evidence goes through the same rule when a whole projection is
    // resolved.
    EXPECT_EQ(PluginIdentityProjection::resolve(detail("Velnor"), rootOnly, verdict, fromReview)
                  .trustRoot,
              stale);
    EXPECT_EQ(PluginEvidenceAuthority::shippedToday().installabilityBlock(), U::noTrustRoot);

    // A signature verdict and a review field are passed in, but under shippedToday neither gets
    // through: the checks below find noTrustRoot and verificationNotImplemented in their place.
    const auto projection = PluginIdentityProjection::resolve(
        detail("  Velnor  ", "wasm"), PluginEvidenceAuthority::shippedToday(), verdict, fromReview);
    EXPECT_EQ(projection.publisher.displayValue(), "Velnor");
    EXPECT_EQ(projection.sourceKind.displayValue(), "wasm");
    EXPECT_EQ(projection.signature, F(F::Unknown{U::noTrustRoot, S::signatureVerifier}));
    // The decoded evidence names a first-party root, yet the field is unknown, because the
    // authority decides and not the declaration.
    EXPECT_EQ(projection.trustRoot, F(F::Unknown{U::noTrustRoot, S::trustRootStore}));
    EXPECT_EQ(projection.review, F(F::Unknown{U::verificationNotImplemented, S::reviewReceipt}));
    EXPECT_EQ(projection.headerIdentityLine(), "writer \xC2\xB7 1.2.0");
    std::vector<std::string> labels;
    // Collects the labels in row order, so the comparison fixes their sequence as well as their
    // text.
    for (const auto& row : projection.rows())
        labels.push_back(row.label);
    EXPECT_EQ(labels, (std::vector<std::string>{
                          "Publisher", "Package kind", "Manifest digest (first 12 of 64, sha256)",
                          "Signature status", "Trust root", "Review receipt"}));
    const auto version = *SemanticVersion::parse("1.2.0");
    // A route matches on the kind of extension too: a skill with the same id text and version is
    // refused just below.
    EXPECT_TRUE(projection.matchesRouteVersion(
        ExtensionSelection::plugin(*PluginID::parse("writer"), version)));
    EXPECT_FALSE(projection.matchesRouteVersion(
        ExtensionSelection::skill(*SkillID::parse("writer"), version)));

    // The doubled backslash puts an escape into the JSON, which the decoder turns into a real line
    // break. Decoding accepts the blank label, and resolve then refuses it.
    EXPECT_EQ(errorOf([&] {
                  (void)PluginIdentityProjection::resolve(detail(" \\n "), all, std::nullopt,
                                                          std::nullopt);
              }),
              E::invalidEvidence);
    // The catalog lets a label of an ideographic space through; it is no verified publisher.
    EXPECT_EQ(errorOf([&] {
                  (void)PluginIdentityProjection::resolve(detail("\xE3\x80\x80"), all, std::nullopt,
                                                          std::nullopt);
              }),
              E::invalidEvidence);
}

TEST(PluginEvidenceProjection, FixedTextsOfSourcesAndReasons) {
    using R = PluginEvidenceUnverifiedReason;
    using U = PluginEvidenceUnknownReason;
    const std::vector<std::pair<S, std::string>> labels{
        {S::catalogRecord, "Catalog record"},       {S::signatureVerifier, "Signature verifier"},
        {S::trustRootStore, "Trust-root store"},    {S::reviewReceipt, "Review receipt"},
        {S::dependencySolver, "Dependency solver"}, {S::runtimeEvaluator, "Runtime check"}};
    for (const auto& [source, text] : labels)
        EXPECT_EQ(label(source), text) << enumName(source);
    // These sentences become part of display values, so a change of wording here changes what is
    // shown.
    const std::vector<std::pair<R, std::string>> unverified{
        {R::unsignedPackage, "This package carries no signature."},
        {R::signatureMismatch, "The signature did not match the manifest it claims to cover."},
        {R::digestMismatch, "The manifest digest did not match the reviewed value."},
        {R::trustRootFreshnessUnknown,
         "The trust root's freshness is unknown, so nothing can be checked against it."},
        {R::reviewNotAccepted, "No accepted review receipt exists for this exact version."},
        {R::reviewWithdrawn, "The review receipt for this exact version was withdrawn."}};
    for (const auto& [reason, text] : unverified)
        EXPECT_EQ(sentence(reason), text) << enumName(reason);
    const std::vector<std::pair<U, std::string>> unknown{
        {U::noTrustRoot, "No trust root exists, so this could not be checked."},
        {U::signingDisabled,
         "Signing is turned off for this build, so there is no signature to check."},
        {U::verificationNotImplemented, "Velnor has no service that can answer this yet."},
        {U::notRead, "Velnor hasn't read this yet."},
        {U::tenantChanged, "The workspace changed, so this answer was discarded."},
        {U::notVisibleToPrincipal, "Velnor can't show this here."}};
    for (const auto& [reason, text] : unknown) {
        EXPECT_EQ(sentence(reason), text) << enumName(reason);
        // Ties the sentence to the field: the display value is a fixed prefix followed by the same
        // sentence.
        EXPECT_EQ(F(F::Unknown{reason, S::catalogRecord}).displayValue(),
                  "Unavailable \xE2\x80\x94 " + text);
    }
}

// Hashes of distinct values that differ in one part each; a part left out of the hash makes two
// of them collide.
template <typename T>
void expectDistinctHashes(const std::vector<T>& values) {
    // Two equal hashes shrink the set below the number of values. The list must therefore hold
    // distinct values, as a repeated one would fail the count.
    std::set<std::size_t> hashes;
    for (const auto& value : values) {
        // T(value) makes a temporary copy, so the hash must depend on content and not on the
        // object.
        EXPECT_EQ(std::hash<T>{}(value), std::hash<T>{}(T(value)));
        hashes.insert(std::hash<T>{}(value));
    }
    EXPECT_EQ(hashes.size(), values.size());
}

TEST(PluginEvidenceProjection, ValuesHashByValue) {
    using U = PluginEvidenceUnknownReason;
    const Timestamp at{};
    const F verified = F::Verified{"Velnor", at, S::catalogRecord};
    // Positions matter, because fields[1] and fields[6] are used again below. The Verified rows
    // vary text, time and source in turn, and the other rows bring in the remaining states with
    // their reasons and sources.
    const std::vector<F> fields{
        verified,
        F::Verified{"Velnor Labs", at, S::catalogRecord},
        F::Verified{"Velnor", at + std::chrono::seconds(1), S::catalogRecord},
        F::Verified{"Velnor", at, S::reviewReceipt},
        F::Unverified{PluginEvidenceUnverifiedReason::unsignedPackage, S::catalogRecord},
        F::Unverified{PluginEvidenceUnverifiedReason::digestMismatch, S::catalogRecord},
        F::Unknown{U::noTrustRoot, S::catalogRecord},
        F::Unknown{U::noTrustRoot, S::trustRootStore},
        F::Unknown{U::notRead, S::catalogRecord}};
    expectDistinctHashes(fields);
    // The second row changes the label and keeps the field; the third keeps the label and changes
    // the field.
    expectDistinctHashes(std::vector<PluginDetailRow>{
        {"Publisher", verified}, {"Package kind", verified}, {"Publisher", fields[6]}});
    // With one flag set at a time, the last four values would collide if the hash counted set
    // flags without regard to position.
    expectDistinctHashes(std::vector<PluginEvidenceAuthority>{{false, false, false, false},
                                                              {true, false, false, false},
                                                              {false, true, false, false},
                                                              {false, false, true, false},
                                                              {false, false, false, true}});
    expectDistinctHashes(std::vector<PluginDigestDisplay>{PluginDigestDisplay("0123456789ab"),
                                                          PluginDigestDisplay("0123456789ac")});

    const auto base = PluginIdentityProjection::resolve(
        detail("Velnor"), PluginEvidenceAuthority::shippedToday(), std::nullopt, std::nullopt);
    // Index 0 stays as the base, and 1 to 9 change one member each. Covering a new member takes
    // another copy and another line here.
    std::vector<PluginIdentityProjection> projections(10, base);
    projections[1].pluginID = *PluginID::parse("reader");
    projections[2].version = *SemanticVersion::parse("1.2.1");
    // The same field goes into six different members, so the hash must tell positions apart and
    // not mix the parts without order.
    projections[3].publisher = fields[1];
    projections[4].sourceKind = fields[1];
    projections[5].digest = fields[1];
    projections[6].signature = fields[1];
    projections[7].trustRoot = fields[1];
    projections[8].review = fields[1];
    // Moves the nested revision from 3 to 4, so the hash has to reach into the provenance.
    projections[9].provenance.revision += 1;
    expectDistinctHashes(projections);
}

}  // namespace
}  // namespace velnor
