#include "core/services/research/research_create_request.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

using E = ResearchValidationError;

std::optional<E> errorOf(const ResearchCreateRequest& request) {
    try {
        request.validate();
    } catch (const E& e) {
        return e;
    }
    return std::nullopt;
}

std::string upper(std::string text) {
    for (auto& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

const ResearchSearchWebInput kSearch{"velnor release notes", 5, std::nullopt};

TEST(ResearchCreateRequest, MadeFromAnInputItValidates) {
    const auto request = ResearchCreateRequest::make({kSearch});
    EXPECT_EQ(request.version, 1);
    EXPECT_EQ(request.capability, ResearchCapability::searchWeb);
    EXPECT_EQ(request.intent.intentClass, ResearchIntentClass::explicitPublicQuery);
    EXPECT_EQ(request.intent.disclosureVersion, "public-research-egress-v1");
    EXPECT_EQ(request.intent.canonicalInputSha256, canonicalInputSha256(kSearch));
    EXPECT_EQ(errorOf(request), std::nullopt);

    ResearchCrawlSiteInput crawl;
    crawl.origin = "https://example.com";
    EXPECT_EQ(ResearchCreateRequest::make({crawl}).intent.intentClass,
              ResearchIntentClass::highResourcePublicRead);
    EXPECT_EQ(ResearchCreateRequest::make({ResearchFetchURLInput{"https://example.com", 4096}})
                  .intent.intentClass,
              ResearchIntentClass::suppliedPublicURL);
}

TEST(ResearchCreateRequest, ValidationOrder) {
    const auto base = ResearchCreateRequest::make({kSearch});
    const auto with = [&](auto change) {
        auto request = base;
        change(request);
        return errorOf(request);
    };
    // An input changed after its intent was made no longer matches it.
    EXPECT_EQ(with([](auto& r) { std::get<ResearchSearchWebInput>(r.input.value).maxResults = 6; }),
              E::referentialIntegrity("canonicalInputSha256"));
    EXPECT_EQ(with([](auto& r) {
                  r.version = 2;
                  r.capability = ResearchCapability::crawlSite;
              }),
              E::constViolation("version"));
    EXPECT_EQ(with([](auto& r) {
                  r.capability = ResearchCapability::crawlSite;
                  std::get<ResearchSearchWebInput>(r.input.value).query = "";
              }),
              E::referentialIntegrity("capability"));
    EXPECT_EQ(with([](auto& r) {
                  std::get<ResearchSearchWebInput>(r.input.value).query = "x";
                  r.intent.disclosureVersion = "v2";
              }),
              E::outOfRange("query"));
    EXPECT_EQ(
        with([](auto& r) { r.intent.canonicalInputSha256 = upper(r.intent.canonicalInputSha256); }),
        E::outOfRange("canonicalInputSha256"));
    EXPECT_EQ(with([](auto& r) { r.intent.intentClass = ResearchIntentClass::suppliedPublicURL; }),
              E::referentialIntegrity("class"));
}

TEST(ResearchCreateRequest, JsonRoundTripAndDecodingByCapability) {
    const auto request = ResearchCreateRequest::make({kSearch});
    const Json written = Json(request);
    EXPECT_EQ(written["input"].size(), 2u);
    EXPECT_EQ(written["intent"]["class"], "explicit_public_query");
    EXPECT_EQ(written.get<ResearchCreateRequest>(), request);
    EXPECT_EQ(orderedJson(request).dump().rfind(
                  R"({"version":1,"capability":"search.web","input":)" +
                      orderedJson(request.input).dump() + R"(,"intent":{"class":)",
                  0),
              0u);

    Json mismatched = written;
    mismatched["capability"] = "search.map_site";
    EXPECT_THROW((void)mismatched.get<ResearchCreateRequest>(), DecodingError);
    Json noIntentClass = written;
    noIntentClass["intent"].erase("class");
    EXPECT_THROW((void)noIntentClass.get<ResearchCreateRequest>(), DecodingError);
}

}  // namespace
}  // namespace velnor
