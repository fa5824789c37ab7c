/*
 * Pins how words from the catalog's JSON turn into typed values, and how those values decide what
 * blocks an extension. The first tests feed single words to the fromWire functions and check the
 * resulting value, the kept text and the blocking cause. Later ones decode whole JSON objects
 * built by small string helpers, then encode some of them again and compare. Decoding can fail
 * with a catalog error or with a failure that carries none, and the tables keep these two apart.
 */
#include <gtest/gtest.h>

#include "core/services/extensions/extension_catalog_wire.h"
#include "core/services/extensions/extension_readiness.h"
#include "core/services/extensions/extension_wire_vocabulary.h"

namespace velnor {
namespace {

using C = ExtensionBlockingCause;

// An unknown word is kept as text when it passes the token rule and becomes "unrecognized" when it
// fails. Either way the value blocks with unsupportedValue.
TEST(ExtensionWireVocabulary, UnknownWordsAreKeptAsUnsupportedUnderTheTokenRule) {
    struct Case {
        std::string word;
        std::string kept;
    };
    // The longest word that is kept: 64 characters stay, and the 65-character case below is
    // replaced.
    const std::string sixtyFour(64, 'a');
    // Letters, digits, dot, dash and underscore are kept; spaces, slash, colon, plus and non-ASCII
    // bytes are not. Outer spaces are not trimmed, so "read " fails the rule instead of matching
    // the known word read. "Read" passes the rule but stays unsupported, since matching is
    // case-sensitive.
    const std::vector<Case> cases = {
        {"Read", "Read"},
        {" read", "unrecognized"},
        {"read ", "unrecognized"},
        {"", "unrecognized"},
        {"a b", "unrecognized"},
        {"caf\xC3\xA9", "unrecognized"},
        {"a/b", "unrecognized"},
        {"a:b", "unrecognized"},
        {"a+b", "unrecognized"},
        {sixtyFour, sixtyFour},
        {sixtyFour + "a", "unrecognized"},
        {"unrecognized", "unrecognized"},
        {"v1.2-beta_x", "v1.2-beta_x"},
    };
    for (const auto& c : cases) {
        const auto value = ExtensionEffectClass::fromWire(c.word);
        // Holds for the literal word "unrecognized" too, which passes the rule and reads the same
        // as a replaced word.
        EXPECT_TRUE(value.isUnsupported()) << c.word;
        EXPECT_EQ(value.wireValue(), c.kept) << c.word;
        EXPECT_EQ(value.blockingCause(), C::unsupportedValue) << c.word;
    }
    // Two replaced words are the same value.
    EXPECT_EQ(ExtensionEffectClass::fromWire(""), ExtensionEffectClass::fromWire("a b"));
    EXPECT_EQ(ExtensionEffectClass::fromWire("read"), ExtensionEffectClassWord::read);
    EXPECT_NE(ExtensionEffectClass::fromWire("Read"), ExtensionEffectClass::fromWire("READ"));
}

TEST(ExtensionWireVocabulary, KnownWordsRoundTripAndReportTheirBlockingCause) {
    // The known data class is spelled with a capital D. The lower-case word is kept as written and
    // counts as unsupported, not as D0.
    EXPECT_EQ(ExtensionDataClass::fromWire("D0"), ExtensionDataClassWord::d0);
    EXPECT_EQ(ExtensionDataClass::fromWire("d0").wireValue(), "d0");
    EXPECT_TRUE(ExtensionDataClass::fromWire("d0").isUnsupported());

    // One word with the cause expected from each of two lifecycle types; nullopt means that the
    // word blocks nothing.
    struct Case {
        std::string word;
        std::optional<C> definition;
        std::optional<C> version;
    };
    // The two types know different words. A definition knows active but not published, a version
    // the reverse, and a word unknown to a type blocks with unsupportedValue. So quarantined gives
    // its own cause for a version and unsupportedValue for a definition.
    const std::vector<Case> lifecycles = {
        {"draft", C::notPublished, C::notPublished},
        {"active", std::nullopt, C::unsupportedValue},
        {"published", C::unsupportedValue, std::nullopt},
        {"deprecated", std::nullopt, std::nullopt},
        {"quarantined", C::unsupportedValue, C::quarantined},
        {"revoked", C::revoked, C::revoked},
        {"archived", C::unsupportedValue, C::unsupportedValue},
    };
    for (const auto& c : lifecycles) {
        EXPECT_EQ(ExtensionDefinitionLifecycle::fromWire(c.word).blockingCause(), c.definition)
            << c.word;
        EXPECT_EQ(ExtensionVersionLifecycle::fromWire(c.word).blockingCause(), c.version) << c.word;
        const auto v = ExtensionVersionLifecycle::fromWire(c.word);
        if (!v.isUnsupported()) {
            EXPECT_EQ(v.wireValue(), c.word);
        }
    }

    // Invalid evidence maps to quarantined, apart from unknown and unverified, which share
    // evidenceNotVerified. "signed" is not a known state, so it blocks.
    const std::vector<std::pair<std::string, std::optional<C>>> evidence = {
        {"unknown", C::evidenceNotVerified},
        {"unverified", C::evidenceNotVerified},
        {"invalid", C::quarantined},
        {"verified", std::nullopt},
        {"signed", C::unsupportedValue}};
    for (const auto& [word, cause] : evidence)
        EXPECT_EQ(ExtensionEvidenceState::fromWire(word).blockingCause(), cause) << word;

    // The third entry is empty where the scope is supported and otherwise holds the text that says
    // why not. An unknown scope such as "galaxy" gets unsupportedScope, not the unsupportedValue
    // that the vocabularies above report.
    const std::vector<std::tuple<std::string, std::optional<C>, ExtensionScopeSupport>> scopes = {
        {"system", std::nullopt, {}},
        {"workspace_plugin", std::nullopt, {}},
        {"workspace_skill",
         C::unsupportedScope,
         {"no tenant authority for skill installation exists"}},
        {"personal_skill", C::unsupportedScope, {"no user-private tenant persistence exists"}},
        {"galaxy", C::unsupportedScope, {"unrecognized installation scope"}}};
    for (const auto& [word, cause, supported] : scopes) {
        const auto scope = ExtensionInstallationScope::fromWire(word);
        EXPECT_EQ(scope.blockingCause(), cause) << word;
        EXPECT_EQ(support(scope), supported) << word;
    }
    EXPECT_EQ(ExtensionTrustRootKind::fromWire("first_party_in_tree"),
              ExtensionTrustRootKindWord::firstPartyInTree);
}

TEST(ExtensionWireVocabulary, BlockingCauseRawValuesAreStrict) {
    // Unlike fromWire, this has no unsupported fallback: a word that is not an exact match gives
    // nullopt.
    EXPECT_EQ(extensionBlockingCauseFromRaw("quarantined"), C::quarantined);
    EXPECT_EQ(extensionBlockingCauseFromRaw("Quarantined"), std::nullopt);
    std::vector<std::string> raws;
    // Fixes both the spelling and the order of the full list, so adding, renaming or moving a
    // cause needs a change here.
    for (const auto cause : kAllExtensionBlockingCauses)
        raws.emplace_back(rawValue(cause));
    EXPECT_EQ(raws,
              (std::vector<std::string>{"unsupported_value", "not_published", "quarantined",
                                        "revoked", "evidence_not_verified", "unsupported_scope"}));
}

TEST(ExtensionReadiness, ReasonTableClassifiesEveryWord) {
    using Cat = ExtensionReadinessReasonCategory;
    using T = ExtensionReadinessTerm;
    using G = ExtensionReadinessGate;
    struct Case {
        std::string word;
        Cat category;
        std::optional<T> term;
        std::optional<G> gate;
    };
    // The first seven rows carry a term, the next three a gate and the last three neither. The
    // category is separate from the term: grant_expired and grant_forbidden share explicitGrant
    // but fall into different categories.
    const std::vector<Case> cases = {
        {"review_stale", Cat::stale, T::reviewedExactVersion, std::nullopt},
        {"installation_quarantined", Cat::unavailable, T::liveInstallation, std::nullopt},
        {"assignment_revoked", Cat::revoked, T::stableAssignment, std::nullopt},
        {"adapter_offline", Cat::offline, T::compatibleAdapter, std::nullopt},
        {"provider_not_connected", Cat::missing, T::connectedProvider, std::nullopt},
        {"grant_expired", Cat::expired, T::explicitGrant, std::nullopt},
        {"grant_forbidden", Cat::forbidden, T::explicitGrant, std::nullopt},
        {"workspace_policy_refused", Cat::refused, std::nullopt, G::workspacePolicy},
        {"class_policy_unknown", Cat::unknown, std::nullopt, G::classPolicy},
        {"kill_switch_active", Cat::refused, std::nullopt, G::killSwitch},
        {"subject_not_visible", Cat::forbidden, std::nullopt, std::nullopt},
        {"unknown_term", Cat::unknown, std::nullopt, std::nullopt},
        {"solar_flare", Cat::unknown, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto reason = ExtensionReadinessReason::fromWire(c.word);
        EXPECT_EQ(category(reason), c.category) << c.word;
        EXPECT_EQ(term(reason), c.term) << c.word;
        EXPECT_EQ(gate(reason), c.gate) << c.word;
        // This covers solar_flare as well, which is unsupported but passes the token rule and so
        // keeps its text.
        EXPECT_EQ(reason.wireValue(), c.word);
    }
    // unknown_term and solar_flare classify alike above, but the first is a word of the
    // vocabulary, and this line tells them apart.
    EXPECT_FALSE(ExtensionReadinessReason::fromWire("unknown_term").isUnsupported());
    // Every row's word maps back to its own case, in declaration order.
    const auto& table = extensionReadinessReasonTable();
    // Row i must belong to the reason whose enum value is i. A reason inserted in the enum without
    // a row at the same position shifts the later ones and fails here.
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(table[i].reason), i);
        EXPECT_EQ(ExtensionReadinessReason::fromWire(table[i].wireWord), table[i].reason);
    }
}

// T cannot be deduced from the text, so callers name the type to decode.
template <typename T>
ExtensionDecodeResult<T> decodeText(const std::string& text) {
    return ExtensionCatalogWire::decode<T>(text);
}

// The extra text goes in before the closing brace, so it must be empty or start with a comma:
// ,"origin":null gives an object with three members.
std::string provenanceJson(const std::string& extra = "") {
    return R"({"verified_at":"2026-01-02T03:04:05Z","revision":7)" + extra + "}";
}

TEST(ExtensionReadiness, ProvenanceDecodingDefaultsOriginAndCompleteness) {
    // Neither origin nor missing is present, so this value shows the defaults and is the yardstick
    // for the other spellings below.
    const auto plain = decodeText<ExtensionProvenance>(provenanceJson());
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain.value()->origin, DataOrigin::server);
    EXPECT_TRUE(plain.value()->completeness.isComplete());
    // Null, an empty list and the spelled-out default must decode to the same value as leaving the
    // member out.
    for (const std::string extra :
         {R"(,"origin":null)", R"(,"missing":[])", R"(,"missing":null)", R"(,"origin":"server")"})
        EXPECT_EQ(*decodeText<ExtensionProvenance>(provenanceJson(extra)).value(), *plain.value())
            << extra;

    const auto fractional = decodeText<ExtensionProvenance>(
        R"({"verified_at":"2026-01-02T03:04:05.250Z","revision":1,"origin":"verifiedCache","missing":["counts","evidence"]})");
    ASSERT_TRUE(fractional.ok());
    // 08:34:05 at +05:30 is 03:04:05Z, so the decoded value equals the plain one and the original
    // offset plays no part.
    const auto offset = decodeText<ExtensionProvenance>(
        R"({"verified_at":"2026-01-02T08:34:05+05:30","revision":7})");
    ASSERT_TRUE(offset.ok());
    EXPECT_EQ(*offset.value(), *plain.value());
    EXPECT_EQ(fractional.value()->origin, DataOrigin::verifiedCache);
    EXPECT_EQ(
        fractional.value()->completeness.missingDimensions(),
        (std::vector{ExtensionMissingDimension::counts, ExtensionMissingDimension::evidence}));
    // Seconds precision and "missing" always written.
    EXPECT_EQ(
        encodeCatalogJson(*fractional.value()),
        R"({"origin":"verifiedCache","verified_at":"2026-01-02T03:04:05Z","revision":1,"missing":["counts","evidence"]})");
    // The input had no origin and no missing member, yet both are written, so the defaults become
    // explicit in the output.
    EXPECT_EQ(
        encodeCatalogJson(*plain.value()),
        R"({"origin":"server","verified_at":"2026-01-02T03:04:05Z","revision":7,"missing":[]})");

    using E = ExtensionCatalogDecodingError;
    // nullopt here means that decoding fails without a catalog error, not that it succeeds. The
    // accepted wire spelling is verifiedCache, so verified_cache is refused.
    const std::vector<std::pair<std::string, std::optional<E>>> bad = {
        {provenanceJson(R"(,"origin":"verified_cache")"), E::invalidType},
        {R"({"verified_at":"2026-01-02","revision":1})", E::invalidType},
        // An internet date-time's offset carries its colon.
        {R"({"verified_at":"2026-01-02T03:04:05+0530","revision":1})", E::invalidType},
        {provenanceJson(R"(,"missing":["colours"])"), std::nullopt},
        {R"({"verified_at":"2026-01-02T03:04:05Z"})", std::nullopt},
        // A wrong JSON type is the decoder's error, not the catalog's.
        {provenanceJson(R"(,"origin":7)"), std::nullopt},
    };
    for (const auto& [text, error] : bad) {
        const auto result = decodeText<ExtensionProvenance>(text);
        // Failure has to be checked on its own, since a successful result also has an empty
        // catalogError.
        ASSERT_FALSE(result.ok()) << text;
        EXPECT_EQ(result.catalogError(), error) << text;
    }
}

// Builds an evidence object from the parts under test. The strings go in unescaped, so they must
// contain nothing that JSON needs escaped.
std::string evidenceJson(const std::string& digest, const std::string& state,
                         const std::string& publisher, int files = 3, int bytes = 10) {
    return R"({"digest_prefix":")" + digest + R"(","state":")" + state +
           R"(","trust_root":"first_party_in_tree","trust_root_freshness":"2026-01","publisher_label":")" +
           publisher + R"(","file_count":)" + std::to_string(files) + R"(,"total_bytes":)" +
           std::to_string(bytes) + "}";
}

TEST(ExtensionReadiness, EvidenceChecksDigestBeforeLabelAndCounts) {
    using E = ExtensionCatalogDecodingError;
    const std::string good = "0123456789ab";
    struct Case {
        std::string json;
        std::optional<E> error;
    };
    // The digest must be 12 lower-case hex digits: 11 or 13 digits, a capital B and a g are
    // refused. The label holds 1 to 128 characters, and the counts may not be negative. The row
    // with the capital B has an empty label too, and its invalidDigest shows that the digest is
    // judged first.
    const std::vector<Case> cases = {
        {evidenceJson(good, "verified", "Velnor"), std::nullopt},
        {evidenceJson(good, "verified", std::string(128, 'p')), std::nullopt},
        {evidenceJson("0123456789a", "verified", "Velnor"), E::invalidDigest},
        {evidenceJson("0123456789abc", "verified", "Velnor"), E::invalidDigest},
        {evidenceJson("0123456789aB", "verified", ""), E::invalidDigest},
        {evidenceJson("0123456789ag", "verified", "Velnor"), E::invalidDigest},
        {evidenceJson(good, "verified", std::string(129, 'p')), E::invalidEvidence},
        {evidenceJson(good, "verified", ""), E::invalidEvidence},
        {evidenceJson(good, "verified", "Velnor", -1), E::invalidEvidence},
        {evidenceJson(good, "verified", "Velnor", 1, -1), E::invalidEvidence},
    };
    for (const auto& c : cases) {
        const auto result = decodeText<ExtensionEvidenceSummary>(c.json);
        EXPECT_EQ(result.ok(), !c.error) << c.json;
        EXPECT_EQ(result.catalogError(), c.error) << c.json;
    }
    // An unsupported state does not stop the decoding; it shows up afterwards as a blocking cause.
    const auto odd = decodeText<ExtensionEvidenceSummary>(evidenceJson(good, "signed", "V"));
    ASSERT_TRUE(odd.ok());
    EXPECT_EQ(odd.value()->blockingCause(), C::unsupportedValue);
    EXPECT_EQ(decodeText<ExtensionEvidenceSummary>(evidenceJson(good, "invalid", "V"))
                  .value()
                  ->blockingCause(),
              C::quarantined);
    // Encoding and decoding again must bring back the kept word "signed" along with the other
    // parts.
    const auto round = decodeText<ExtensionEvidenceSummary>(encodeCatalogJson(*odd.value()));
    ASSERT_TRUE(round.ok());
    EXPECT_EQ(*round.value(), *odd.value());
}

// Repeats one reason as often as asked, with a comma before all but the first: 2 gives
// "grant_missing","grant_missing".
std::string projectionJson(const std::string& outcome, std::size_t reasons,
                           const std::string& version = "1.0.0") {
    std::string list;
    for (std::size_t i = 0; i < reasons; ++i)
        list += (i ? "," : "") + std::string(R"("grant_missing")");
    return R"({"kind":"skill","id":"writer","version":")" + version + R"(","outcome":")" + outcome +
           R"(","reasons":[)" + list + R"(],"provenance":)" + provenanceJson() + "}";
}

TEST(ExtensionReadiness, ProjectionHoldsItsInvariantAndBound) {
    using E = ExtensionCatalogDecodingError;
    struct Case {
        std::string json;
        std::optional<E> error;
    };
    // routable_now needs an empty reason list, while the other outcomes need at least one reason,
    // including the unsupported word "sometime". 64 reasons are accepted and 65 are not.
    const std::vector<Case> cases = {
        {projectionJson("routable_now", 0), std::nullopt},
        {projectionJson("routable_now", 1), E::invalidEvidence},
        {projectionJson("not_routable", 0), E::missingReadinessReason},
        {projectionJson("queueable_offline", 0), E::missingReadinessReason},
        {projectionJson("sometime", 0), E::missingReadinessReason},
        {projectionJson("sometime", 2), std::nullopt},
        {projectionJson("not_routable", 64), std::nullopt},
        // The bound is judged before the malformed subject.
        {projectionJson("not_routable", 65, "latest"), E::invalidLength},
        {projectionJson("not_routable", 1, "latest"), E::floatingVersion},
    };
    for (const auto& c : cases) {
        const auto result = decodeText<ExtensionReadinessProjection>(c.json);
        // The text is cut for the message, because 64 reasons make the JSON long.
        EXPECT_EQ(result.ok(), !c.error) << c.json.substr(0, 120);
        EXPECT_EQ(result.catalogError(), c.error) << c.json.substr(0, 120);
    }
    const auto ok = decodeText<ExtensionReadinessProjection>(projectionJson("not_routable", 2));
    ASSERT_TRUE(ok.ok());
    const auto again = decodeText<ExtensionReadinessProjection>(encodeCatalogJson(*ok.value()));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again.value(), *ok.value());
    // Both entries are the same reason, so repeated reasons are kept and not merged.
    EXPECT_EQ(ok.value()->reasons().size(), 2u);
}

}  // namespace
}  // namespace velnor
