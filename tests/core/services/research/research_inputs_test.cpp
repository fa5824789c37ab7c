#include "core/services/research/research_inputs.h"

#include <functional>

#include <gtest/gtest.h>

namespace velnor {
namespace {

using E = ResearchValidationError;
using K = E::Kind;

// The first error a validation throws, or none.
std::optional<E> firstError(const std::function<void()>& validate) {
    try {
        validate();
    } catch (const E& e) {
        return e;
    }
    return std::nullopt;
}

ResearchCrawlSiteInput crawl(std::int64_t pages, std::int64_t pageBytes, std::int64_t total) {
    ResearchCrawlSiteInput input;
    input.origin = "https://example.com";
    input.maxPages = pages;
    input.maxPageBytes = pageBytes;
    input.maxTotalBytes = total;
    return input;
}

TEST(ResearchInputs, CanonicalTextsAreTheRuntimeBytes) {
    ResearchSearchWebInput search{"rust \"async\"", 5, std::nullopt};
    EXPECT_EQ(search.canonicalJSON(), R"({"maxResults":5,"query":"rust \"async\""})");
    search.freshnessDays = 30;
    EXPECT_EQ(search.canonicalJSON(),
              R"({"freshnessDays":30,"maxResults":5,"query":"rust \"async\""})");

    const auto deep = ResearchDeepResearchInput::make("Why is the sky blue?", 6, 4, 180);
    EXPECT_EQ(deep.canonicalJSON(),
              R"({"allowCrawl":false,"allowMap":false,"maxCrawlPages":0,"maxDurationSeconds":180,)"
              R"("maxFetches":4,"maxSources":6,"question":"Why is the sky blue?"})");

    EXPECT_EQ(crawl(2, 4096, 8192).canonicalJSON(),
              R"({"excludePaths":[],"includePaths":[],"maxDepth":1,"maxDurationSeconds":120,)"
              R"("maxPageBytes":4096,"maxPages":2,"maxTotalBytes":8192,)"
              R"("origin":"https://example.com"})");

    ResearchMapSiteInput map{"https://example.com", {"/a", "/b"}, {}, 50};
    EXPECT_EQ(map.canonicalJSON(), R"({"excludePaths":[],"includePaths":["/a","/b"],"maxUrls":50,)"
                                   R"("origin":"https://example.com"})");
    ResearchMapSiteInput swapped = map;
    std::swap(swapped.includePaths[0], swapped.includePaths[1]);
    EXPECT_NE(ResearchOperationInput{swapped}.canonicalInputSha256(),
              ResearchOperationInput{map}.canonicalInputSha256());
    EXPECT_EQ(ResearchOperationInput{map}.canonicalInputSha256(),
              ResearchDigest::sha256Hex(map.canonicalJSON()));
}

TEST(ResearchInputs, ValidationThrowsTheFirstFailureInFieldOrder) {
    const auto deepWith = [](auto change) {
        auto input = ResearchDeepResearchInput::make("What changed?", 6, 0, 180);
        change(input);
        return input;
    };
    const struct {
        const char* what;
        std::function<void()> validate;
        std::optional<E> expected;
    } cases[] = {
        {"one-letter query",
         [] {
             ResearchSearchWebInput{"a", 5, {}}.validate();
         },
         E::outOfRange("query")},
        {"tab beats length",
         [] {
             ResearchSearchWebInput{"\t" + std::string(600, 'a'), 5, {}}.validate();
         },
         E::forbiddenCharacters("query")},
        {"maxResults before freshness",
         [] {
             ResearchSearchWebInput{"ok", 0, 0}.validate();
         },
         E::outOfRange("maxResults")},
        {"freshness",
         [] {
             ResearchSearchWebInput{"ok", 5, 366}.validate();
         },
         E::outOfRange("freshnessDays")},
        {"short url",
         [] {
             ResearchFetchURLInput{"http://a", 4096}.validate();
         },
         E::outOfRange("url")},
        {"content bytes",
         [] {
             ResearchFetchURLInput{"https://example.com", 4095}.validate();
         },
         E::outOfRange("maxContentBytes")},
        {"crawl at the product", [] { crawl(2, 4096, 8192).validate(); }, std::nullopt},
        {"crawl past the product", [] { crawl(2, 4096, 8193).validate(); },
         E::outOfRange("maxTotalBytes")},
        {"total under a page", [] { crawl(2, 8192, 4096).validate(); },
         E::outOfRange("maxTotalBytes")},
        {"depth 0",
         [] {
             auto c = crawl(2, 4096, 8192);
             c.maxDepth = 0;
             c.validate();
         },
         std::nullopt},
        {"depth 4",
         [] {
             auto c = crawl(2, 4096, 8192);
             c.maxDepth = 4;
             c.validate();
         },
         E::outOfRange("maxDepth")},
        {"deep research, no fetches", [&] { deepWith([](auto&) {}).validate(); }, std::nullopt},
        {"allowMap", [&] { deepWith([](auto& d) { d.allowMap = true; }).validate(); },
         E::constViolation("allowMap")},
        {"maxCrawlPages", [&] { deepWith([](auto& d) { d.maxCrawlPages = 1; }).validate(); },
         E::constViolation("maxCrawlPages")},
        {"sources", [&] { deepWith([](auto& d) { d.maxSources = 2; }).validate(); },
         E::outOfRange("maxSources")},
    };
    for (const auto& c : cases) {
        const auto error = firstError(c.validate);
        EXPECT_EQ(error.has_value(), c.expected.has_value()) << c.what;
        if (error && c.expected) {
            EXPECT_TRUE(*error == *c.expected)
                << c.what << ": " << enumName(error->kind()) << " " << error->field();
        }
    }
}

TEST(ResearchInputs, PathPatterns) {
    const auto check = [](std::vector<std::string> patterns) -> std::optional<K> {
        try {
            ResearchPathPatterns::validate(patterns, "includePaths");
        } catch (const E& e) {
            EXPECT_EQ(e.field(), "includePaths");
            return e.kind();
        }
        return std::nullopt;
    };
    for (const char* good : {"/", "/docs", "/docs/", "/docs/*", "/docs/**", "/*/api",
                             "/blog/*/comments/**", "/./..", "/a-b_c~d.e"})
        EXPECT_EQ(check({good}), std::nullopt) << good;
    for (const char* bad :
         {"//docs", "/docs//x", "/docs/**/x", "/a*b", "/a%20b", "/a?b=1", "/caf\u00e9", "/a b"})
        EXPECT_EQ(check({bad}), K::forbiddenCharacters) << bad;
    EXPECT_EQ(check({"docs"}), K::outOfRange);
    EXPECT_EQ(check({""}), K::outOfRange);
    EXPECT_EQ(check({"/" + std::string(128, 'a')}), K::outOfRange);
    EXPECT_EQ(check({"/" + std::string(127, 'a')}), std::nullopt);
    EXPECT_EQ(check({"/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h", "bad"}), K::outOfRange);
    EXPECT_EQ(check({"/a b", "/a b"}), K::outOfRange);  // duplicates are found before form
    EXPECT_EQ(check({}), std::nullopt);
}

TEST(ResearchInputs, DecodingNeverValidatesAndTheUnionCarriesNoDiscriminator) {
    const auto search = ResearchOperationInput::decode(
        parseJson(R"({"query":"q","maxResults":99})"), ResearchCapability::searchWeb);
    EXPECT_EQ(search.capability(), ResearchCapability::searchWeb);
    EXPECT_EQ(std::get<ResearchSearchWebInput>(search.value).freshnessDays, std::nullopt);
    EXPECT_THROW(search.validate(), E);
    EXPECT_EQ(Json(search), parseJson(R"({"query":"q","maxResults":99})"));

    EXPECT_THROW(ResearchOperationInput::decode(parseJson(R"({"query":"q"})"),
                                                ResearchCapability::searchWeb),
                 DecodingError);
    EXPECT_THROW(ResearchOperationInput::decode(
                     parseJson(R"({"question":"qqqq","maxSources":6,"maxFetches":4,)"
                               R"("allowCrawl":false,"maxCrawlPages":0,"maxDurationSeconds":60})"),
                     ResearchCapability::research),
                 DecodingError);  // "allowMap" is required

    const auto deep = ResearchDeepResearchInput::make("Why is the sky blue?", 6, 4, 180);
    EXPECT_EQ(ResearchOperationInput::decode(Json(deep), ResearchCapability::research),
              ResearchOperationInput{deep});
}

// Unlike the canonical texts (ascending keys), a record's JSON lists its members in field order.
TEST(ResearchInputs, JsonIsWrittenInFieldOrder) {
    const std::pair<ResearchOperationInput, const char*> cases[] = {
        {{ResearchSearchWebInput{"tides", 5, 30}},
         R"({"query":"tides","maxResults":5,"freshnessDays":30})"},
        {{ResearchFetchURLInput{"https://example.com/a", 8192}},
         R"({"url":"https://example.com/a","maxContentBytes":8192})"},
        {{ResearchMapSiteInput{"https://example.com", {"/a"}, {}, 50}},
         R"({"origin":"https://example.com","includePaths":["/a"],"excludePaths":[],"maxUrls":50})"},
        {{crawl(2, 4096, 8192)},
         R"({"origin":"https://example.com","includePaths":[],"excludePaths":[],"maxPages":2,)"
         R"("maxDepth":1,"maxPageBytes":4096,"maxTotalBytes":8192,"maxDurationSeconds":120})"},
        {{ResearchDeepResearchInput::make("Why is the sky blue?", 6, 4, 180)},
         R"({"question":"Why is the sky blue?","maxSources":6,"maxFetches":4,"allowMap":false,)"
         R"("allowCrawl":false,"maxCrawlPages":0,"maxDurationSeconds":180})"},
    };
    for (const auto& [input, written] : cases) {
        EXPECT_EQ(orderedJson(input).dump(), written);
        // The same members as the plain JSON, which readers take in any order.
        EXPECT_EQ(parseJson(orderedJson(input).dump()), Json(input));
    }
}

TEST(ResearchVocabulary, WireStringsAreExact) {
    EXPECT_EQ(enumFromName<ResearchCapability>("search.research"), ResearchCapability::research);
    EXPECT_EQ(intentClass(ResearchCapability::research), ResearchIntentClass::explicitPublicQuery);
    EXPECT_EQ(intentClass(ResearchCapability::mapSite), ResearchIntentClass::suppliedPublicURL);
    EXPECT_EQ(intentClass(ResearchCapability::fetchURL), ResearchIntentClass::suppliedPublicURL);
    EXPECT_EQ(intentClass(ResearchCapability::crawlSite),
              ResearchIntentClass::highResourcePublicRead);
    for (const char* near : {"SEARCH.WEB", " search.web", "web"})
        EXPECT_EQ(enumFromName<ResearchCapability>(near), std::nullopt) << near;
    EXPECT_EQ(Json(ResearchSurface::imessageAgent), "imessage_agent");
    EXPECT_THROW((void)parseJson(R"("search.webs")").get<ResearchCapability>(), DecodingError);
}

}  // namespace
}  // namespace velnor
