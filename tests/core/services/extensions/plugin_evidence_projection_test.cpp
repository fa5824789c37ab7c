#include <gtest/gtest.h>

#include "core/services/extensions/plugin_evidence_projection.h"

namespace velnor {
namespace {

using E = ExtensionCatalogDecodingError;
using F = PluginEvidenceField;
using S = PluginEvidenceSource;

std::optional<E> errorOf(const std::function<void()>& f) {
    try {
        f();
        return std::nullopt;
    } catch (const ExtensionCatalogDecodingFailure& e) {
        return e.error();
    }
}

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
    EXPECT_EQ(F::checkedVerified("  Velnor \n", at, S::catalogRecord).displayValue(), "Velnor");
    // Every Unicode space and line break counts, not only the ASCII ones.
    for (const std::string blank :
         {" \n ", "\xE3\x80\x80", "\xE2\x80\x89\t\xE2\x80\xAF", "\xC2\x85\xE1\x9A\x80"})
        EXPECT_EQ(errorOf([&] { (void)F::checkedVerified(blank, at, S::catalogRecord); }),
                  E::invalidEvidence)
            << blank;
    EXPECT_EQ(
        F::checkedVerified("\xE3\x80\x80Velnor\xE2\x80\x83", at, S::catalogRecord).displayValue(),
        "Velnor");
    std::string euros;
    for (int i = 0; i < 170; ++i)
        euros += "\xE2\x82\xAC";  // 3 bytes each: 510
    EXPECT_EQ(errorOf([&] { (void)F::checkedVerified(euros + "ab", at, S::catalogRecord); }),
              std::nullopt);
    EXPECT_EQ(errorOf([&] { (void)F::checkedVerified(euros + "abc", at, S::catalogRecord); }),
              E::invalidLength);
    for (const std::string bad : {"0123456789aB", "0123456789a", "0123456789abc", "0123456789a "})
        EXPECT_EQ(errorOf([&] { PluginDigestDisplay{bad}; }), E::invalidDigest) << bad;
    EXPECT_EQ(PluginDigestDisplay::label(), "Manifest digest (first 12 of 64, sha256)");

    const F unverified =
        F::Unverified{PluginEvidenceUnverifiedReason::unsignedPackage, S::signatureVerifier};
    EXPECT_EQ(unverified.displayValue(),
              "Unavailable \xE2\x80\x94 This package carries no signature.");
    EXPECT_EQ(unverified.stateWord(), "Not verified");
    EXPECT_EQ(PluginDetailRow({"Signature status", unverified}).accessibleDescription(),
              "Signature status: Unavailable \xE2\x80\x94 This package carries no signature.. Not "
              "verified. Source: Signature verifier.");
}

TEST(PluginEvidenceProjection, AuthorityDecidesWhatCanBeVerified) {
    using U = PluginEvidenceUnknownReason;
    const PluginEvidenceAuthority all{true, true, true, true};
    const F fromReview = F::Unknown{U::notRead, S::reviewReceipt};
    const F verdict =
        F::Unverified{PluginEvidenceUnverifiedReason::signatureMismatch, S::signatureVerifier};
    EXPECT_EQ(all.signatureField(fromReview),
              F(F::Unknown{U::verificationNotImplemented, S::signatureVerifier}));
    EXPECT_EQ(all.signatureField(verdict), verdict);
    EXPECT_EQ(all.reviewField(fromReview), fromReview);
    EXPECT_EQ((PluginEvidenceAuthority{true, false, true, true}).signatureField(verdict),
              F(F::Unknown{U::signingDisabled, S::signatureVerifier}));
    EXPECT_EQ((PluginEvidenceAuthority{true, true, true, false}).installabilityBlock(),
              std::nullopt);
    // A declared root, of any kind, is never verified: its freshness is unknown.
    const PluginEvidenceAuthority rootOnly{true, false, false, false};
    const F stale =
        F::Unverified{PluginEvidenceUnverifiedReason::trustRootFreshnessUnknown, S::trustRootStore};
    EXPECT_EQ(rootOnly.trustRootField(ExtensionTrustRootKindWord::firstPartyInTree), stale);
    EXPECT_EQ(rootOnly.trustRootField(ExtensionTrustRootKind::unsupported("hardware_key")), stale);
    EXPECT_EQ(rootOnly.trustRootField(std::nullopt),
              F(F::Unknown{U::noTrustRoot, S::trustRootStore}));
    EXPECT_EQ(PluginIdentityProjection::resolve(detail("Velnor"), rootOnly, verdict, fromReview)
                  .trustRoot,
              stale);
    EXPECT_EQ(PluginEvidenceAuthority::shippedToday().installabilityBlock(), U::noTrustRoot);

    const auto projection = PluginIdentityProjection::resolve(
        detail("  Velnor  ", "wasm"), PluginEvidenceAuthority::shippedToday(), verdict, fromReview);
    EXPECT_EQ(projection.publisher.displayValue(), "Velnor");
    EXPECT_EQ(projection.sourceKind.displayValue(), "wasm");
    EXPECT_EQ(projection.signature, F(F::Unknown{U::noTrustRoot, S::signatureVerifier}));
    EXPECT_EQ(projection.trustRoot, F(F::Unknown{U::noTrustRoot, S::trustRootStore}));
    EXPECT_EQ(projection.review, F(F::Unknown{U::verificationNotImplemented, S::reviewReceipt}));
    EXPECT_EQ(projection.headerIdentityLine(), "writer \xC2\xB7 1.2.0");
    std::vector<std::string> labels;
    for (const auto& row : projection.rows())
        labels.push_back(row.label);
    EXPECT_EQ(labels, (std::vector<std::string>{
                          "Publisher", "Package kind", "Manifest digest (first 12 of 64, sha256)",
                          "Signature status", "Trust root", "Review receipt"}));
    const auto version = *SemanticVersion::parse("1.2.0");
    EXPECT_TRUE(projection.matchesRouteVersion(
        ExtensionSelection::plugin(*PluginID::parse("writer"), version)));
    EXPECT_FALSE(projection.matchesRouteVersion(
        ExtensionSelection::skill(*SkillID::parse("writer"), version)));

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

}  // namespace
}  // namespace velnor
