#pragma once

// The typed results of the research runtime other than deep research: their kinds, the rule that
// frames every delivery text as untrusted public data, and the records of web search, page fetch,
// site map and crawl, with the crawl's result pages. Decoding never validates; each `validate()`
// first insists on its own kind and throws the first failure in field order.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platform/json/json_support.h"
#include "core/services/research/research_evidence.h"
#include "core/services/research/research_vocabulary.h"

namespace velnor {

enum class ResearchResultKind {
    searchWeb,
    fetchURL,
    mapSite,
    crawlSite,
    research,
    crawlPage,
    actionTruthGuard
};

constexpr auto enumNames(ResearchResultKind) {
    using K = ResearchResultKind;
    return std::array{std::pair{K::searchWeb, "search.web.result.v1"},
                      std::pair{K::fetchURL, "search.fetch_url.result.v1"},
                      std::pair{K::mapSite, "search.map_site.result.v1"},
                      std::pair{K::crawlSite, "search.crawl_site.result.v1"},
                      std::pair{K::research, "search.research.result.v1"},
                      std::pair{K::crawlPage, "search.crawl_site.page.v1"},
                      std::pair{K::actionTruthGuard, "research.action_truth_guarded.v1"}};
}

// The capability whose operation produces the kind; none for the action-truth guard, which any
// operation may return in place of its result.
std::optional<ResearchCapability> capabilityOf(ResearchResultKind kind);

namespace ResearchDeliveryText {
bool hasMarker(std::string_view text);
// Without the marker and the one line feed after it; a text without the marker is unchanged.
std::string strippingMarker(std::string_view text);
// The marker first (constViolation), then the delivery bound (outOfRange), field "deliveryText".
void validate(std::string_view text);
}  // namespace ResearchDeliveryText

struct ResearchSearchWebResult {
    ResearchResultKind kind = ResearchResultKind::searchWeb;
    std::vector<ResearchEvidenceSource> results;
    std::string deliveryText;
    std::string retrievedAt;
    ResearchProviderProvenance provenance;

    void validate() const;
    bool operator==(const ResearchSearchWebResult&) const = default;
};

struct ResearchFetchURLResult {
    static constexpr std::string_view markdownContentType = "text/markdown";

    ResearchResultKind kind = ResearchResultKind::fetchURL;
    ResearchEvidenceSource source;
    std::string content;
    std::string contentType{markdownContentType};
    std::string deliveryText;
    std::string retrievedAt;
    ResearchProviderProvenance provenance;

    void validate() const;
    bool operator==(const ResearchFetchURLResult&) const = default;
};

struct ResearchMapSiteResult {
    ResearchResultKind kind = ResearchResultKind::mapSite;
    std::string origin;
    std::vector<std::string> urls;
    bool complete = false;  // version 1 never declares a site map complete
    std::string deliveryText;
    std::string retrievedAt;
    ResearchProviderProvenance provenance;

    void validate() const;
    bool operator==(const ResearchMapSiteResult&) const = default;
};

struct ResearchCrawlSiteResult {
    ResearchResultKind kind = ResearchResultKind::crawlSite;
    std::string origin;
    std::int64_t pageCount = 0;
    std::int64_t totalBytes = 0;
    std::int64_t resultPageCount = 0;
    std::vector<ResearchEvidenceSource> sources;
    std::string deliveryText;
    std::string retrievedAt;
    ResearchProviderProvenance provenance;

    void validate() const;
    bool operator==(const ResearchCrawlSiteResult&) const = default;
};

struct ResearchCrawlPageRecord {
    enum class Status { ok, sourceHTTPError, contentRejected };

    ResearchEvidenceSource source;
    std::string content;
    std::string contentType;
    Status status = Status::ok;

    bool operator==(const ResearchCrawlPageRecord&) const = default;
};

constexpr auto enumNames(ResearchCrawlPageRecord::Status) {
    using S = ResearchCrawlPageRecord::Status;
    return std::array{std::pair{S::ok, "ok"}, std::pair{S::sourceHTTPError, "source_http_error"},
                      std::pair{S::contentRejected, "content_rejected"}};
}

// One page (0 to 9) of a crawl's page records. Not an operation result.
struct ResearchCrawlResultPage {
    ResearchResultKind kind = ResearchResultKind::crawlPage;
    std::int64_t page = 0;
    std::vector<ResearchCrawlPageRecord> records;

    void validate() const;
    bool operator==(const ResearchCrawlResultPage&) const = default;
};

void to_json(Json& j, const ResearchSearchWebResult& r);
void from_json(const Json& j, ResearchSearchWebResult& r);
void to_json(Json& j, const ResearchFetchURLResult& r);
void from_json(const Json& j, ResearchFetchURLResult& r);
void to_json(Json& j, const ResearchMapSiteResult& r);
void from_json(const Json& j, ResearchMapSiteResult& r);
void to_json(Json& j, const ResearchCrawlSiteResult& r);
void from_json(const Json& j, ResearchCrawlSiteResult& r);
void to_json(Json& j, const ResearchCrawlPageRecord& r);
void from_json(const Json& j, ResearchCrawlPageRecord& r);
void to_json(Json& j, const ResearchCrawlResultPage& r);
void from_json(const Json& j, ResearchCrawlResultPage& r);

}  // namespace velnor
