#pragma once

// The input of each research capability: its fields and JSON keys, the canonical text whose digest
// binds it to its intent, and its validation (first failure thrown, in field order; nothing is
// clamped, trimmed or defaulted). Decoding never validates.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/platform/json/json_support.h"
#include "core/services/research/research_bounds.h"
#include "core/services/research/research_canonical_json.h"
#include "core/services/research/research_vocabulary.h"

namespace velnor {

// The rule of the includePaths and excludePaths lists: at most 8, no duplicates, each 1 to 128
// bytes, starting with "/", segments of RFC 3986 unreserved characters, "*" anywhere, "**" or an
// empty segment only last.
namespace ResearchPathPatterns {
void validate(const std::vector<std::string>& patterns, const std::string& field);
}

struct ResearchSearchWebInput {
    static constexpr ResearchCapability capability = ResearchCapability::searchWeb;
    std::string query;
    std::int64_t maxResults = ResearchBounds::defaultMaxResults;
    std::optional<std::int64_t> freshnessDays;

    std::string canonicalJSON() const;
    void validate() const;
    bool operator==(const ResearchSearchWebInput&) const = default;
};

struct ResearchFetchURLInput {
    static constexpr ResearchCapability capability = ResearchCapability::fetchURL;
    std::string url;
    std::int64_t maxContentBytes = ResearchBounds::defaultMaxContentBytes;

    std::string canonicalJSON() const;
    void validate() const;
    bool operator==(const ResearchFetchURLInput&) const = default;
};

struct ResearchMapSiteInput {
    static constexpr ResearchCapability capability = ResearchCapability::mapSite;
    std::string origin;
    std::vector<std::string> includePaths;
    std::vector<std::string> excludePaths;
    std::int64_t maxUrls = ResearchBounds::defaultMaxUrls;

    std::string canonicalJSON() const;
    void validate() const;
    bool operator==(const ResearchMapSiteInput&) const = default;
};

struct ResearchCrawlSiteInput {
    static constexpr ResearchCapability capability = ResearchCapability::crawlSite;
    std::string origin;
    std::vector<std::string> includePaths;
    std::vector<std::string> excludePaths;
    std::int64_t maxPages = ResearchBounds::defaultMaxPages;
    std::int64_t maxDepth = ResearchBounds::defaultMaxDepth;
    std::int64_t maxPageBytes = ResearchBounds::defaultMaxPageBytes;
    std::int64_t maxTotalBytes = ResearchBounds::defaultMaxTotalBytes;
    std::int64_t maxDurationSeconds = ResearchBounds::defaultCrawlDurationSeconds;

    std::string canonicalJSON() const;
    void validate() const;
    bool operator==(const ResearchCrawlSiteInput&) const = default;
};

// Version 1 may neither map nor crawl during a deep research: the three fixed fields travel on the
// wire and in the digest, and validation refuses any other value.
struct ResearchDeepResearchInput {
    static constexpr ResearchCapability capability = ResearchCapability::research;
    std::string question;
    std::int64_t maxSources = ResearchBounds::defaultMaxSources;
    std::int64_t maxFetches = ResearchBounds::defaultMaxFetches;
    bool allowMap = false;
    bool allowCrawl = false;
    std::int64_t maxCrawlPages = 0;
    std::int64_t maxDurationSeconds = ResearchBounds::defaultResearchDurationSeconds;

    static ResearchDeepResearchInput make(std::string question, std::int64_t maxSources,
                                          std::int64_t maxFetches, std::int64_t maxDurationSeconds);
    std::string canonicalJSON() const;
    void validate() const;
    bool operator==(const ResearchDeepResearchInput&) const = default;
};

// The digest of any input's canonical text.
template <typename Input>
std::string canonicalInputSha256(const Input& input) {
    return ResearchDigest::sha256Hex(input.canonicalJSON());
}

// The input a create request carries. Its JSON is exactly the record's, with no discriminator: a
// reader takes the capability from beside it.
struct ResearchOperationInput {
    std::variant<ResearchSearchWebInput, ResearchFetchURLInput, ResearchMapSiteInput,
                 ResearchCrawlSiteInput, ResearchDeepResearchInput>
        value;

    ResearchCapability capability() const;
    std::string canonicalJSON() const;
    std::string canonicalInputSha256() const;
    void validate() const;
    static ResearchOperationInput decode(const Json& j, ResearchCapability capability);
    bool operator==(const ResearchOperationInput&) const = default;
};

void to_json(Json& j, const ResearchSearchWebInput& input);
void from_json(const Json& j, ResearchSearchWebInput& input);
void to_json(Json& j, const ResearchFetchURLInput& input);
void from_json(const Json& j, ResearchFetchURLInput& input);
void to_json(Json& j, const ResearchMapSiteInput& input);
void from_json(const Json& j, ResearchMapSiteInput& input);
void to_json(Json& j, const ResearchCrawlSiteInput& input);
void from_json(const Json& j, ResearchCrawlSiteInput& input);
void to_json(Json& j, const ResearchDeepResearchInput& input);
void from_json(const Json& j, ResearchDeepResearchInput& input);
void to_json(Json& j, const ResearchOperationInput& input);

// The same JSON with its members in field order, as the records are written on the wire.
OrderedJson orderedJson(const ResearchSearchWebInput& input);
OrderedJson orderedJson(const ResearchFetchURLInput& input);
OrderedJson orderedJson(const ResearchMapSiteInput& input);
OrderedJson orderedJson(const ResearchCrawlSiteInput& input);
OrderedJson orderedJson(const ResearchDeepResearchInput& input);
OrderedJson orderedJson(const ResearchOperationInput& input);

}  // namespace velnor
