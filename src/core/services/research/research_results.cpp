/*
 * Checks the research runtime's result records and converts them to and from JSON. Decoding copies
 * the fields into a record without judging their values, so a caller that needs a well-formed
 * result runs validate() after from_json. Validation then works from the record's kind through its
 * counts, texts and nested sources, and the first failed test throws. The operation results share
 * a common tail of delivery text, retrieval time and provenance, handled by one pair of templates,
 * while a crawl's result page carries only records. No state is kept between calls.
 */
#include "core/services/research/research_results.h"

namespace velnor {

namespace {

using E = ResearchValidationError;
using K = ResearchResultKind;

// Decoding overwrites the default kind with whatever the JSON held, so a map record can arrive
// carrying crawlSite. Testing this first stops the other fields from being judged by the wrong
// record's rules.
void requireKind(K actual, K expected) {
    if (actual != expected)
        throw E::constViolation("kind");
}

// The field name is all the error tells about the place: a bad entry in a list is reported under
// the list's name, without its index.
void require(bool ok, const char* field) {
    if (!ok)
        throw E::outOfRange(field);
}

// Both ends are inclusive: within(9, 0, 9) holds, within(10, 0, 9) does not. Values are signed, so
// a negative count from JSON is caught by a lower end of 0.
bool within(std::int64_t value, std::int64_t lower, std::int64_t upper) {
    return value >= lower && value <= upper;
}

// Works for any record with these three members. Call it after j has been set to a new object,
// since that assignment would discard the keys written here. The keys must stay the same as in
// readTail.
template <typename Record>
void putTail(Json& j, const Record& r) {
    j["deliveryText"] = r.deliveryText;
    j["retrievedAt"] = r.retrievedAt;
    j["provenance"] = r.provenance;
}

template <typename Record>
void readTail(const Json& j, Record& r) {
    r.deliveryText = required<std::string>(j, "deliveryText");
    r.retrievedAt = required<std::string>(j, "retrievedAt");
    r.provenance = required<ResearchProviderProvenance>(j, "provenance");
}

}  // namespace

// The switch has no default, so compilers that warn about unhandled enumerators point out a new
// kind; until it is given a case, it yields no capability.
std::optional<ResearchCapability> capabilityOf(ResearchResultKind kind) {
    switch (kind) {
        case K::searchWeb:
            return ResearchCapability::searchWeb;
        case K::fetchURL:
            return ResearchCapability::fetchURL;
        case K::mapSite:
            return ResearchCapability::mapSite;
        case K::crawlSite:
        case K::crawlPage:
            return ResearchCapability::crawlSite;
        case K::research:
            return ResearchCapability::research;
        case K::actionTruthGuard:
            break;
    }
    return std::nullopt;
}

// Only the very start counts: a marker after a leading space or further down the text is not
// recognised.
bool ResearchDeliveryText::hasMarker(std::string_view text) {
    return text.starts_with(ResearchCopy::researchDeliveryMarker);
}

std::string ResearchDeliveryText::strippingMarker(std::string_view text) {
    if (!hasMarker(text))
        return std::string(text);
    // hasMarker has shown that the text is at least as long as the marker, so substr cannot throw.
    // A text that is the marker alone gives an empty string, and a marker followed by two line
    // feeds keeps the second.
    std::string_view rest = text.substr(ResearchCopy::researchDeliveryMarker.size());
    // A CR LF pair is one character, and not a line feed.
    if (rest.starts_with('\n'))
        rest.remove_prefix(1);
    return std::string(rest);
}

void ResearchDeliveryText::validate(std::string_view text) {
    if (!hasMarker(text))
        throw E::constViolation("deliveryText");
    // The bound is applied to the whole text, marker included, so the marker uses up part of the
    // allowance.
    if (!ResearchBounds::deliveryTextBound.admits(text))
        throw E::outOfRange("deliveryText");
}

void ResearchSearchWebResult::validate() const {
    requireKind(kind, K::searchWeb);
    // The count is tested before the loop, so an overlong list is refused without validating its
    // entries. An empty list passes.
    require(static_cast<std::int64_t>(results.size()) <= ResearchBounds::maxSearchResults,
            "results");
    for (const auto& source : results)
        source.validate();
    ResearchDeliveryText::validate(deliveryText);
    provenance.validate();
}

void ResearchFetchURLResult::validate() const {
    requireKind(kind, K::fetchURL);
    // An exact comparison: "text/markdown; charset=utf-8" is refused too.
    if (contentType != markdownContentType)
        throw E::constViolation("contentType");
    // Two separate limits, because a UTF-8 character takes one to four bytes: 1000 three-byte
    // characters count as 1000 against the first and 3000 against the second.
    require(researchScalarCount(content) <= ResearchBounds::maxFetchedContentCharacters &&
                static_cast<std::int64_t>(content.size()) <= ResearchBounds::maxFetchedContentBytes,
            "content");
    source.validate();
    ResearchDeliveryText::validate(deliveryText);
    provenance.validate();
}

void ResearchMapSiteResult::validate() const {
    requireKind(kind, K::mapSite);
    if (complete)
        throw E::constViolation("complete");
    require(ResearchBounds::url.admits(origin), "origin");
    require(static_cast<std::int64_t>(urls.size()) <= ResearchBounds::maxMappedURLs, "urls");
    for (const auto& url : urls)
        require(ResearchBounds::url.admits(url), "urls");
    ResearchDeliveryText::validate(deliveryText);
    provenance.validate();
}

void ResearchCrawlSiteResult::validate() const {
    requireKind(kind, K::crawlSite);
    // Only the upper ends of the configured ranges are used; the lower end is 0, so a crawl that
    // gathered nothing still passes.
    require(within(pageCount, 0, ResearchBounds::maxPagesRange.upper), "pageCount");
    require(within(totalBytes, 0, ResearchBounds::maxTotalBytesRange.upper), "totalBytes");
    require(within(resultPageCount, 0, ResearchBounds::maxCrawlResultPages), "resultPageCount");
    require(static_cast<std::int64_t>(sources.size()) <= ResearchBounds::maxCrawlSources,
            "sources");
    for (const auto& source : sources)
        source.validate();
    ResearchDeliveryText::validate(deliveryText);
    provenance.validate();
}

void ResearchCrawlResultPage::validate() const {
    requireKind(kind, K::crawlPage);
    // Pages are numbered from zero, hence the minus one: with a limit of ten, page 9 passes and
    // page 10 fails, while a crawl's resultPageCount may be 10.
    require(within(page, 0, ResearchBounds::maxCrawlResultPages - 1), "page");
    require(static_cast<std::int64_t>(records.size()) <= ResearchBounds::maxCrawlPageRecords,
            "records");
    for (const auto& record : records)
        record.source.validate();
}

void to_json(Json& j, const ResearchSearchWebResult& r) {
    j = Json::object();
    j["kind"] = r.kind;
    j["results"] = r.results;
    putTail(j, r);
}

// Fields are filled in one by one, so if a read throws, r keeps the values already set and should
// be discarded.
void from_json(const Json& j, ResearchSearchWebResult& r) {
    requireObject(j, "searchWeb result");
    r.kind = required<K>(j, "kind");
    r.results = required<std::vector<ResearchEvidenceSource>>(j, "results");
    readTail(j, r);
}

void to_json(Json& j, const ResearchFetchURLResult& r) {
    j = Json::object();
    j["kind"] = r.kind;
    j["source"] = r.source;
    j["content"] = r.content;
    j["contentType"] = r.contentType;
    putTail(j, r);
}

void from_json(const Json& j, ResearchFetchURLResult& r) {
    requireObject(j, "fetchURL result");
    r.kind = required<K>(j, "kind");
    r.source = required<ResearchEvidenceSource>(j, "source");
    r.content = required<std::string>(j, "content");
    r.contentType = required<std::string>(j, "contentType");
    readTail(j, r);
}

void to_json(Json& j, const ResearchMapSiteResult& r) {
    j = Json::object();
    j["kind"] = r.kind;
    j["origin"] = r.origin;
    j["urls"] = r.urls;
    j["complete"] = r.complete;
    putTail(j, r);
}

void from_json(const Json& j, ResearchMapSiteResult& r) {
    requireObject(j, "mapSite result");
    r.kind = required<K>(j, "kind");
    r.origin = required<std::string>(j, "origin");
    r.urls = required<std::vector<std::string>>(j, "urls");
    r.complete = required<bool>(j, "complete");
    readTail(j, r);
}

void to_json(Json& j, const ResearchCrawlSiteResult& r) {
    j = Json::object();
    j["kind"] = r.kind;
    j["origin"] = r.origin;
    j["pageCount"] = r.pageCount;
    j["totalBytes"] = r.totalBytes;
    j["resultPageCount"] = r.resultPageCount;
    j["sources"] = r.sources;
    putTail(j, r);
}

void from_json(const Json& j, ResearchCrawlSiteResult& r) {
    requireObject(j, "crawlSite result");
    r.kind = required<K>(j, "kind");
    r.origin = required<std::string>(j, "origin");
    r.pageCount = required<std::int64_t>(j, "pageCount");
    r.totalBytes = required<std::int64_t>(j, "totalBytes");
    r.resultPageCount = required<std::int64_t>(j, "resultPageCount");
    r.sources = required<std::vector<ResearchEvidenceSource>>(j, "sources");
    readTail(j, r);
}

void to_json(Json& j, const ResearchCrawlPageRecord& r) {
    j = Json::object();
    j["source"] = r.source;
    j["content"] = r.content;
    j["contentType"] = r.contentType;
    j["status"] = r.status;
}

void from_json(const Json& j, ResearchCrawlPageRecord& r) {
    requireObject(j, "crawl page record");
    r.source = required<ResearchEvidenceSource>(j, "source");
    r.content = required<std::string>(j, "content");
    r.contentType = required<std::string>(j, "contentType");
    r.status = required<ResearchCrawlPageRecord::Status>(j, "status");
}

void to_json(Json& j, const ResearchCrawlResultPage& r) {
    j = Json::object();
    j["kind"] = r.kind;
    j["page"] = r.page;
    j["records"] = r.records;
}

void from_json(const Json& j, ResearchCrawlResultPage& r) {
    requireObject(j, "crawl result page");
    r.kind = required<K>(j, "kind");
    r.page = required<std::int64_t>(j, "page");
    r.records = required<std::vector<ResearchCrawlPageRecord>>(j, "records");
}

}  // namespace velnor
