#include "core/services/research/research_document.h"

#include <functional>

#include <gtest/gtest.h>

namespace velnor {
namespace {

using E = ResearchValidationError;
using Status = ResearchTrace::StepStatus;

std::optional<E> errorOf(const std::function<void()>& validate) {
    try {
        validate();
    } catch (const E& e) {
        return e;
    }
    return std::nullopt;
}

const std::string kMarker{ResearchCopy::researchDeliveryMarker};
const std::string kStamp = "2024-03-05T07:08:09.123Z";

ResearchProviderProvenance provenance() {
    return {ResearchProviderProvenance::Adapter::fake,
            "1.0",
            true,
            true,
            kStamp,
            std::nullopt,
            false,
            false};
}

ResearchEvidenceSource source(std::string id) {
    return {std::move(id),       "Title", "https://example.com/a", std::nullopt, 1, kStamp,
            std::string(64, 'b')};
}

ResearchDocument noResult() {
    ResearchDocument d;
    d.answer = std::string(ResearchCopy::noPublicResultsCopy);
    d.deliveryText = std::string(ResearchCopy::researchNoResultDeliveryText);
    d.trace.steps = {{1, ResearchTrace::StepCapability::searchWeb, Status::noResults, {}},
                     {2, ResearchTrace::StepCapability::fetchURL, Status::noResults, {}}};
    d.retrievedAt = kStamp;
    d.provenance = provenance();
    return d;
}

ResearchDocument answered(int claims, int citations) {
    ResearchDocument d;
    d.answer = "Yes.";
    for (int i = 0; i < citations; ++i)
        d.citations.push_back(source("src_00" + std::to_string(i)));
    for (int i = 0; i < claims; ++i)
        d.claims.push_back({"claim_00" + std::to_string(i), "A claim.", {"src_000"}});
    d.deliveryText = kMarker + "\nYes.";
    d.retrievedAt = kStamp;
    d.provenance = provenance();
    return d;
}

TEST(ResearchDeliveryText, MarkerRules) {
    using namespace ResearchDeliveryText;
    EXPECT_EQ(strippingMarker(kMarker + "\nT"), "T");
    EXPECT_EQ(strippingMarker(kMarker + "\n\nT"), "\nT");
    EXPECT_EQ(strippingMarker(kMarker + "T"), "T");
    EXPECT_EQ(strippingMarker(kMarker + "\r\nT"), "\r\nT");
    EXPECT_EQ(strippingMarker("T"), "T");
    EXPECT_EQ(errorOf([] { validate(kMarker); }), std::nullopt);
    EXPECT_EQ(errorOf([] { validate(" " + kMarker); }), E::constViolation("deliveryText"));
    EXPECT_EQ(errorOf([] { validate(kMarker + std::string(12000 - 56, 'x')); }),
              E::outOfRange("deliveryText"));
}

TEST(ResearchResults, RecordRulesInOrder) {
    ResearchSearchWebResult search{
        ResearchResultKind::searchWeb, {}, kMarker + "\nfound", kStamp, provenance()};
    EXPECT_EQ(errorOf([&] { search.validate(); }), std::nullopt);
    auto many = search;
    many.results.assign(11, source("src_001"));
    many.deliveryText = "no marker";
    EXPECT_EQ(errorOf([&] { many.validate(); }), E::outOfRange("results"));

    std::string longest;
    for (int i = 0; i < 65536; ++i)
        longest += "\U0001F600";
    ResearchFetchURLResult fetch{ResearchResultKind::fetchURL,
                                 source("src_001"),
                                 longest,
                                 "text/markdown",
                                 kMarker,
                                 kStamp,
                                 provenance()};
    EXPECT_EQ(errorOf([&] { fetch.validate(); }), std::nullopt);
    fetch.content += "a";
    EXPECT_EQ(errorOf([&] { fetch.validate(); }), E::outOfRange("content"));
    fetch.contentType = "text/markdown; charset=utf-8";
    EXPECT_EQ(errorOf([&] { fetch.validate(); }), E::constViolation("contentType"));

    ResearchMapSiteResult map{ResearchResultKind::mapSite,
                              "https://example.com",
                              {"http://ab"},
                              false,
                              kMarker,
                              kStamp,
                              provenance()};
    EXPECT_EQ(errorOf([&] { map.validate(); }), E::outOfRange("urls"));  // nine scalars
    map.complete = true;
    map.kind = ResearchResultKind::fetchURL;
    EXPECT_EQ(errorOf([&] { map.validate(); }), E::constViolation("kind"));

    ResearchCrawlSiteResult crawl{
        ResearchResultKind::crawlSite, "", 50, 0, 10, {}, kMarker, kStamp, provenance()};
    EXPECT_EQ(errorOf([&] { crawl.validate(); }), std::nullopt);
    crawl.resultPageCount = 11;
    EXPECT_EQ(errorOf([&] { crawl.validate(); }), E::outOfRange("resultPageCount"));
    crawl.pageCount = -1;
    EXPECT_EQ(errorOf([&] { crawl.validate(); }), E::outOfRange("pageCount"));

    ResearchCrawlResultPage page{ResearchResultKind::crawlPage, 9, {}};
    EXPECT_EQ(errorOf([&] { page.validate(); }), std::nullopt);
    page.page = 10;
    EXPECT_EQ(errorOf([&] { page.validate(); }), E::outOfRange("page"));
    EXPECT_THROW(
        (void)parseJson(R"({"source":{},"content":"","contentType":"","status":"not_found"})")
            .get<ResearchCrawlPageRecord>(),
        DecodingError);
}

TEST(ResearchDocument, ZeroEvidenceIsOnlyTheFixedNoResultAnswer) {
    EXPECT_EQ(errorOf([] { noResult().validate(); }), std::nullopt);
    const auto with = [](auto change) {
        auto d = noResult();
        change(d);
        return errorOf([&] { d.validate(); });
    };
    EXPECT_EQ(with([](auto& d) { d.trace.steps[0].status = Status::failed; }),
              E::constViolation("trace"));
    EXPECT_EQ(with([](auto& d) { d.trace.sourceIds = {"src_001"}; }), E::constViolation("trace"));
    EXPECT_EQ(with([](auto& d) { d.provenance.truncated = true; }),
              E::constViolation("provenance"));
    EXPECT_EQ(with([](auto& d) { d.answer = "Nothing."; }), E::constViolation("answer"));
    EXPECT_EQ(with([](auto& d) { d.trace.steps.resize(51); }), E::outOfRange("steps"));
    EXPECT_EQ(with([](auto& d) { d.trace.steps[1].index = 51; }), E::outOfRange("steps.index"));
}

TEST(ResearchDocument, EvidenceRules) {
    EXPECT_EQ(errorOf([] { answered(1, 0).validate(); }), E::outOfRange("citations"));
    EXPECT_EQ(errorOf([] { answered(0, 1).validate(); }), E::outOfRange("claims"));
    auto dangling = answered(2, 1);
    dangling.claims[1].citationIds = {"src_009"};
    EXPECT_EQ(errorOf([&] { dangling.validate(); }), E::referentialIntegrity("citationIds"));

    const auto four = answered(4, 3);
    EXPECT_EQ(errorOf([&] { four.validate(); }), std::nullopt);
    const auto input = ResearchDeepResearchInput::make("Question?", 3, 4, 180);
    EXPECT_EQ(errorOf([&] { four.validate(input); }), E::outOfRange("maxSources"));
}

TEST(ResearchResult, TruthGuardAndTheUnion) {
    const auto guard = ResearchActionTruthGuardResult::make(kStamp, provenance());
    EXPECT_EQ(errorOf([&] { guard.validate(); }), std::nullopt);
    auto changed = guard;
    changed.guardReason = "other";
    EXPECT_EQ(errorOf([&] { changed.validate(); }), E::constViolation("guardReason"));
    changed = guard;
    changed.deliveryText += "\n";
    EXPECT_EQ(errorOf([&] { changed.validate(); }), E::constViolation("deliveryText"));

    for (const ResearchResult& result :
         {ResearchResult{guard}, ResearchResult{noResult()}, ResearchResult{answered(2, 2)}}) {
        const Json written = Json(result);
        EXPECT_EQ(written.get<ResearchResult>(), result);
        EXPECT_EQ(written["kind"], enumName(result.kind()));
    }

    try {
        (void)parseJson(R"({"kind":"search.crawl_site.page.v1","page":0,"records":[]})")
            .get<ResearchResult>();
        ADD_FAILURE();
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.detail(), "kind: crawl page is not an operation result");
    }
    EXPECT_THROW((void)parseJson(R"({"kind":"search.web.result.v1"})").get<ResearchResult>(),
                 DecodingError);

    // The kind comes from the case; a payload that disagrees fails validation.
    ResearchDocument mislabelled = answered(1, 1);
    mislabelled.kind = ResearchResultKind::searchWeb;
    const ResearchResult result{mislabelled};
    EXPECT_EQ(result.kind(), ResearchResultKind::research);
    EXPECT_EQ(errorOf([&] { result.validate(); }), E::constViolation("kind"));
    EXPECT_EQ(capabilityOf(ResearchResultKind::crawlPage), ResearchCapability::crawlSite);
    EXPECT_EQ(capabilityOf(ResearchResultKind::actionTruthGuard), std::nullopt);
}

}  // namespace
}  // namespace velnor
