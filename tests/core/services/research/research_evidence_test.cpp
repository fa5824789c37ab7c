#include "core/services/research/research_evidence.h"

#include <functional>

#include <gtest/gtest.h>

namespace velnor {
namespace {

using E = ResearchValidationError;

std::optional<E> errorOf(const std::function<void()>& validate) {
    try {
        validate();
    } catch (const E& e) {
        return e;
    }
    return std::nullopt;
}

ResearchEvidenceSource source() {
    return {"src_007",
            "Release notes",
            "https://example.com/notes",
            std::nullopt,
            1,
            "2024-03-05T07:08:09.123Z",
            std::string(64, 'a')};
}

TEST(ResearchEvidence, Identifiers) {
    EXPECT_TRUE(ResearchEvidenceSource::isValidID("src_007"));
    for (const char* bad :
         {"src_7", "src_0007", "SRC_007", "src_00a", "src_\u0660\u0661\u0662", "src_0\r\n"})
        EXPECT_FALSE(ResearchEvidenceSource::isValidID(bad)) << bad;
    EXPECT_TRUE(ResearchClaim::isValidID("claim_050"));
    EXPECT_FALSE(ResearchClaim::isValidID("claim_50"));
    EXPECT_FALSE(ResearchClaim::isValidID("src_050"));
}

TEST(ResearchEvidence, SourceClaimAndProvenanceRulesInOrder) {
    const auto withSource = [](auto change) {
        auto s = source();
        change(s);
        return errorOf([&] { s.validate(); });
    };
    EXPECT_EQ(withSource([](auto&) {}), std::nullopt);
    EXPECT_EQ(withSource([](auto& s) { s.rank = 200; }), std::nullopt);
    EXPECT_EQ(withSource([](auto& s) { s.snippet = ""; }), std::nullopt);
    EXPECT_EQ(withSource([](auto& s) { s.rank = 0; }), E::outOfRange("rank"));
    EXPECT_EQ(withSource([](auto& s) { s.rank = 201; }), E::outOfRange("rank"));
    EXPECT_EQ(withSource([](auto& s) { s.snippet = std::string(1001, 'x'); }),
              E::outOfRange("snippet"));
    // Two hundred four-byte scalars are the most a title can hold: 800 bytes.
    std::string longest;
    for (int i = 0; i < 200; ++i)
        longest += "\U0001F600";
    EXPECT_EQ(withSource([&](auto& s) { s.title = longest; }), std::nullopt);
    EXPECT_EQ(withSource([&](auto& s) { s.title = longest + "a"; }), E::outOfRange("title"));
    EXPECT_EQ(withSource([](auto& s) { s.contentSha256 = std::string(64, 'A'); }),
              E::outOfRange("contentSha256"));
    EXPECT_EQ(withSource([](auto& s) {
                  s.id = "src_1";
                  s.rank = 0;
              }),
              E::outOfRange("id"));

    const auto claimError = [](std::vector<std::string> citations) {
        ResearchClaim claim{"claim_001", "The release shipped.", std::move(citations)};
        return errorOf([&] { claim.validate(); });
    };
    EXPECT_EQ(claimError({"src_001", "src_002"}), std::nullopt);
    EXPECT_EQ(claimError({"src_001", "src_001"}), E::outOfRange("citationIds"));
    EXPECT_EQ(claimError({}), E::outOfRange("citationIds"));
    EXPECT_EQ(claimError({"src_001", "src_002", "src_003", "src_004", "src_005"}),
              E::outOfRange("citationIds"));
    EXPECT_EQ(claimError({"src_1"}), E::outOfRange("citationIds"));

    ResearchProviderProvenance provenance{ResearchProviderProvenance::Adapter::fake,
                                          "1.2.0",
                                          true,
                                          false,
                                          "2024-03-05T07:08:09.123Z",
                                          std::nullopt,
                                          false,
                                          false};
    EXPECT_EQ(errorOf([&] { provenance.validate(); }), std::nullopt);
    auto late = provenance;
    late.observedAt = "2024-03-05T07:08:09Z";
    EXPECT_EQ(errorOf([&] { late.validate(); }), E::outOfRange("observedAt"));
    auto longVersion = provenance;
    longVersion.adapterVersion = std::string(33, '1');
    EXPECT_EQ(errorOf([&] { longVersion.validate(); }), E::outOfRange("adapterVersion"));
    longVersion.adapterVersion = "";
    EXPECT_EQ(errorOf([&] { longVersion.validate(); }), E::outOfRange("adapterVersion"));
}

TEST(ResearchEvidence, JsonRoundTripKeepsAbsentApartFromEmpty) {
    auto withSnippet = source();
    withSnippet.snippet = "";
    EXPECT_NE(withSnippet, source());
    EXPECT_EQ(Json(withSnippet).get<ResearchEvidenceSource>(), withSnippet);
    EXPECT_FALSE(Json(source()).contains("snippet"));
    EXPECT_EQ(Json(source()).get<ResearchEvidenceSource>(), source());
    EXPECT_THROW((void)parseJson(R"({"adapter":"Firecrawl","adapterVersion":"1",)"
                                 R"("providerRequestPresent":true,"providerJobPresent":true,)"
                                 R"("fetchedAt":"2024-03-05T07:08:09.123Z","partial":false,)"
                                 R"("truncated":false})")
                     .get<ResearchProviderProvenance>(),
                 DecodingError);
}

}  // namespace
}  // namespace velnor
