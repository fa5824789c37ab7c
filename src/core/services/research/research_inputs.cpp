/*
 * Checks the inputs of the research operations, writes them as canonical text for hashing and
 * converts them to and from JSON. The canonical writers list members in byte order of their keys,
 * whereas the encoded() templates list them in field order and serve both JSON types with one
 * body. Neither form validates, and decoding doesn't either, so a caller that needs the limits
 * enforced has to run validate() itself. The union at the end holds one of the inputs and forwards
 * every request to it; its hash is taken over the canonical text.
 */
#include "core/services/research/research_inputs.h"

#include <algorithm>
#include <unordered_set>

namespace velnor {

namespace {

using E = ResearchValidationError;
using C = ResearchCanonicalJSON::Value;

// Forbidden characters are looked for before the length, so a text that fails on both counts is
// reported as forbiddenCharacters.
void checkText(const std::string& text, const ResearchTextBound& bound, const char* field) {
    if (ResearchScalarPolicy::containsForbidden(text))
        throw E::forbiddenCharacters(field);
    if (!bound.admits(text))
        throw E::outOfRange(field);
}

void checkRange(std::int64_t value, const ResearchRange& range, const char* field) {
    if (!range.contains(value))
        throw E::outOfRange(field);
}

// These are the ASCII characters a URI may carry without percent-encoding. Since '%' and '*' are
// not among them, a segment such as "a%20b" or "doc*" is refused.
bool isUnreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

bool wellFormed(std::string_view pattern) {
    std::string_view rest = pattern.substr(1);
    while (true) {
        const auto slash = rest.find('/');
        const bool last = slash == std::string_view::npos;
        const std::string_view segment = last ? rest : rest.substr(0, slash);
        // Both "**" and an empty segment are accepted at the end alone. That admits "/" and
        // "/docs/", whose last segment is empty, but refuses "/docs//a".
        if (segment == "**" || segment.empty()) {
            if (!last)
                return false;
        } else if (segment != "*" && !std::all_of(segment.begin(), segment.end(), isUnreserved)) {
            return false;
        }
        if (last)
            return true;
        // When the slash is the last character, slash + 1 equals the size, which substr accepts.
        // The rest is then empty and the next round ends the loop.
        rest = rest.substr(slash + 1);
    }
}

std::string arrayText(const std::vector<std::string>& texts) {
    return ResearchCanonicalJSON::array(texts);
}

// The canonical object with one member whose value is already canonical text (an array).
std::string rawMember(std::string_view key, std::string_view canonicalValue) {
    // The value is inserted without quoting or escaping, so plain text passed here would produce
    // broken JSON; scalar values go through member() instead.
    return ResearchCanonicalJSON::quoted(key) + ":" + std::string(canonicalValue);
}

std::string member(std::string_view key, const C& value) {
    return rawMember(key, ResearchCanonicalJSON::serialize(value));
}

// Members are joined in the order given, with no sorting, so callers must pass them in byte order
// of their keys or the hash of the text changes. An empty list gives "{}".
std::string objectOf(std::initializer_list<std::string> members) {
    std::string out = "{";
    bool first = true;
    for (const auto& m : members) {
        if (!first)
            out.push_back(',');
        first = false;
        out += m;
    }
    out.push_back('}');
    return out;
}

}  // namespace

void ResearchPathPatterns::validate(const std::vector<std::string>& patterns,
                                    const std::string& field) {
    if (static_cast<std::int64_t>(patterns.size()) > ResearchBounds::maxPathPatterns)
        throw E::outOfRange(field);
    // Duplicates are sought in a pass of their own before any pattern is examined, so a list with
    // both a repeat and a malformed pattern reports the repeat. The views stay valid because the
    // list is not modified.
    std::unordered_set<std::string_view> seen;
    for (const auto& pattern : patterns)
        if (!seen.insert(pattern).second)
            throw E::outOfRange(field);
    for (const auto& pattern : patterns) {
        // The length is counted in bytes, not characters.
        if (!ResearchBounds::pathPatternByteRange.contains(
                static_cast<std::int64_t>(pattern.size())))
            throw E::outOfRange(field);
        if (pattern.front() != '/')
            throw E::outOfRange(field);
        // A misplaced "**" or an empty middle segment also ends up here, so forbiddenCharacters
        // covers bad structure as well as bad characters.
        if (!wellFormed(pattern))
            throw E::forbiddenCharacters(field);
    }
}

// ---- web search -------------------------------------------------------------------------------

std::string ResearchSearchWebInput::canonicalJSON() const {
    // Keys are added in byte order, which puts freshnessDays first although it is the last field
    // on the wire. When it is absent the key is left out altogether, so an input without it hashes
    // differently from one that states a value.
    std::vector<ResearchCanonicalJSON::Member> members;
    if (freshnessDays)
        members.emplace_back("freshnessDays", *freshnessDays);
    members.emplace_back("maxResults", maxResults);
    members.emplace_back("query", query);
    return ResearchCanonicalJSON::object(members);
}

void ResearchSearchWebInput::validate() const {
    checkText(query, ResearchBounds::query, "query");
    checkRange(maxResults, ResearchBounds::maxResultsRange, "maxResults");
    if (freshnessDays)
        checkRange(*freshnessDays, ResearchBounds::freshnessDaysRange, "freshnessDays");
}

namespace {

// Members in field order where the JSON type keeps it.
template <class J>
J encoded(const ResearchSearchWebInput& in) {
    J j = J::object();
    j["query"] = in.query;
    j["maxResults"] = in.maxResults;
    if (in.freshnessDays)
        j["freshnessDays"] = *in.freshnessDays;
    return j;
}

}  // namespace

void to_json(Json& j, const ResearchSearchWebInput& in) {
    j = encoded<Json>(in);
}

OrderedJson orderedJson(const ResearchSearchWebInput& in) {
    return encoded<OrderedJson>(in);
}

void from_json(const Json& j, ResearchSearchWebInput& in) {
    requireObject(j, "searchWeb");
    in.query = required<std::string>(j, "query");
    in.maxResults = required<std::int64_t>(j, "maxResults");
    // The one member of this input that may be missing; validate() then skips its range check.
    in.freshnessDays = optional<std::int64_t>(j, "freshnessDays");
}

// ---- page fetch -------------------------------------------------------------------------------

std::string ResearchFetchURLInput::canonicalJSON() const {
    return ResearchCanonicalJSON::object({{"maxContentBytes", maxContentBytes}, {"url", url}});
}

void ResearchFetchURLInput::validate() const {
    checkText(url, ResearchBounds::url, "url");
    checkRange(maxContentBytes, ResearchBounds::maxContentBytesRange, "maxContentBytes");
}

namespace {

template <class J>
J encoded(const ResearchFetchURLInput& in) {
    J j = J::object();
    j["url"] = in.url;
    j["maxContentBytes"] = in.maxContentBytes;
    return j;
}

}  // namespace

void to_json(Json& j, const ResearchFetchURLInput& in) {
    j = encoded<Json>(in);
}

OrderedJson orderedJson(const ResearchFetchURLInput& in) {
    return encoded<OrderedJson>(in);
}

void from_json(const Json& j, ResearchFetchURLInput& in) {
    requireObject(j, "fetchURL");
    in.url = required<std::string>(j, "url");
    in.maxContentBytes = required<std::int64_t>(j, "maxContentBytes");
}

// ---- site map ---------------------------------------------------------------------------------

std::string ResearchMapSiteInput::canonicalJSON() const {
    // The path lists are already JSON text and go in through rawMember(), while the number and the
    // string are serialized by member(). The order differs from encoded(), which starts with
    // origin, so the two must not be aligned with each other.
    return objectOf({rawMember("excludePaths", arrayText(excludePaths)),
                     rawMember("includePaths", arrayText(includePaths)),
                     member("maxUrls", C{maxUrls}), member("origin", C{origin})});
}

void ResearchMapSiteInput::validate() const {
    checkText(origin, ResearchBounds::url, "origin");
    // The two lists are checked independently, so one pattern may stand in both. Passing the field
    // name lets the error say which list failed.
    ResearchPathPatterns::validate(includePaths, "includePaths");
    ResearchPathPatterns::validate(excludePaths, "excludePaths");
    checkRange(maxUrls, ResearchBounds::maxUrlsRange, "maxUrls");
}

namespace {

template <class J>
J encoded(const ResearchMapSiteInput& in) {
    J j = J::object();
    j["origin"] = in.origin;
    j["includePaths"] = in.includePaths;
    j["excludePaths"] = in.excludePaths;
    j["maxUrls"] = in.maxUrls;
    return j;
}

}  // namespace

void to_json(Json& j, const ResearchMapSiteInput& in) {
    j = encoded<Json>(in);
}

OrderedJson orderedJson(const ResearchMapSiteInput& in) {
    return encoded<OrderedJson>(in);
}

void from_json(const Json& j, ResearchMapSiteInput& in) {
    requireObject(j, "mapSite");
    in.origin = required<std::string>(j, "origin");
    in.includePaths = required<std::vector<std::string>>(j, "includePaths");
    in.excludePaths = required<std::vector<std::string>>(j, "excludePaths");
    in.maxUrls = required<std::int64_t>(j, "maxUrls");
}

// ---- crawl ------------------------------------------------------------------------------------

std::string ResearchCrawlSiteInput::canonicalJSON() const {
    // Byte order of keys: "maxPageBytes" sorts before "maxPages".
    return objectOf({rawMember("excludePaths", arrayText(excludePaths)),
                     rawMember("includePaths", arrayText(includePaths)),
                     member("maxDepth", C{maxDepth}),
                     member("maxDurationSeconds", C{maxDurationSeconds}),
                     member("maxPageBytes", C{maxPageBytes}), member("maxPages", C{maxPages}),
                     member("maxTotalBytes", C{maxTotalBytes}), member("origin", C{origin})});
}

// The single ranges are checked before the relation between them, because only then is the product
// at the end known to be small. That relation asks for room for at least one full page and no more
// than all pages together: with 1,000 bytes a page and 5 pages, it admits totals from 1,000 to
// 5,000.
void ResearchCrawlSiteInput::validate() const {
    checkText(origin, ResearchBounds::url, "origin");
    ResearchPathPatterns::validate(includePaths, "includePaths");
    ResearchPathPatterns::validate(excludePaths, "excludePaths");
    checkRange(maxPages, ResearchBounds::maxPagesRange, "maxPages");
    checkRange(maxDepth, ResearchBounds::maxDepthRange, "maxDepth");
    checkRange(maxPageBytes, ResearchBounds::maxPageBytesRange, "maxPageBytes");
    checkRange(maxTotalBytes, ResearchBounds::maxTotalBytesRange, "maxTotalBytes");
    checkRange(maxDurationSeconds, ResearchBounds::crawlDurationSecondsRange, "maxDurationSeconds");
    // The ranges above bound the product by 13,107,200.
    if (maxTotalBytes < maxPageBytes || maxTotalBytes > maxPageBytes * maxPages)
        throw E::outOfRange("maxTotalBytes");
}

namespace {

template <class J>
J encoded(const ResearchCrawlSiteInput& in) {
    J j = J::object();
    j["origin"] = in.origin;
    j["includePaths"] = in.includePaths;
    j["excludePaths"] = in.excludePaths;
    j["maxPages"] = in.maxPages;
    j["maxDepth"] = in.maxDepth;
    j["maxPageBytes"] = in.maxPageBytes;
    j["maxTotalBytes"] = in.maxTotalBytes;
    j["maxDurationSeconds"] = in.maxDurationSeconds;
    return j;
}

}  // namespace

void to_json(Json& j, const ResearchCrawlSiteInput& in) {
    j = encoded<Json>(in);
}

OrderedJson orderedJson(const ResearchCrawlSiteInput& in) {
    return encoded<OrderedJson>(in);
}

void from_json(const Json& j, ResearchCrawlSiteInput& in) {
    requireObject(j, "crawlSite");
    in.origin = required<std::string>(j, "origin");
    in.includePaths = required<std::vector<std::string>>(j, "includePaths");
    in.excludePaths = required<std::vector<std::string>>(j, "excludePaths");
    in.maxPages = required<std::int64_t>(j, "maxPages");
    in.maxDepth = required<std::int64_t>(j, "maxDepth");
    in.maxPageBytes = required<std::int64_t>(j, "maxPageBytes");
    in.maxTotalBytes = required<std::int64_t>(j, "maxTotalBytes");
    in.maxDurationSeconds = required<std::int64_t>(j, "maxDurationSeconds");
}

// ---- deep research ----------------------------------------------------------------------------

ResearchDeepResearchInput ResearchDeepResearchInput::make(std::string question,
                                                          std::int64_t maxSources,
                                                          std::int64_t maxFetches,
                                                          std::int64_t maxDurationSeconds) {
    // The map and crawl members keep the defaults of the type, since the caller has no way to pass
    // them. The given values are stored unchecked.
    ResearchDeepResearchInput input;
    input.question = std::move(question);
    input.maxSources = maxSources;
    input.maxFetches = maxFetches;
    input.maxDurationSeconds = maxDurationSeconds;
    return input;
}

std::string ResearchDeepResearchInput::canonicalJSON() const {
    // The members with a fixed value are part of the text too, so dropping or renaming one would
    // change the hash of every deep research input.
    return ResearchCanonicalJSON::object({{"allowCrawl", allowCrawl},
                                          {"allowMap", allowMap},
                                          {"maxCrawlPages", maxCrawlPages},
                                          {"maxDurationSeconds", maxDurationSeconds},
                                          {"maxFetches", maxFetches},
                                          {"maxSources", maxSources},
                                          {"question", question}});
}

void ResearchDeepResearchInput::validate() const {
    checkText(question, ResearchBounds::question, "question");
    checkRange(maxSources, ResearchBounds::maxSourcesRange, "maxSources");
    checkRange(maxFetches, ResearchBounds::maxFetchesRange, "maxFetches");
    checkRange(maxDurationSeconds, ResearchBounds::researchDurationSecondsRange,
               "maxDurationSeconds");
    // These three members exist on the wire but have one permitted value each: false, false and 0.
    // They raise constViolation rather than outOfRange, so a caller can tell a forbidden option
    // from a bad number.
    if (allowMap)
        throw E::constViolation("allowMap");
    if (allowCrawl)
        throw E::constViolation("allowCrawl");
    if (maxCrawlPages != 0)
        throw E::constViolation("maxCrawlPages");
}

namespace {

template <class J>
J encoded(const ResearchDeepResearchInput& in) {
    J j = J::object();
    j["question"] = in.question;
    j["maxSources"] = in.maxSources;
    j["maxFetches"] = in.maxFetches;
    j["allowMap"] = in.allowMap;
    j["allowCrawl"] = in.allowCrawl;
    j["maxCrawlPages"] = in.maxCrawlPages;
    j["maxDurationSeconds"] = in.maxDurationSeconds;
    return j;
}

}  // namespace

void to_json(Json& j, const ResearchDeepResearchInput& in) {
    j = encoded<Json>(in);
}

OrderedJson orderedJson(const ResearchDeepResearchInput& in) {
    return encoded<OrderedJson>(in);
}

void from_json(const Json& j, ResearchDeepResearchInput& in) {
    requireObject(j, "research");
    in.question = required<std::string>(j, "question");
    in.maxSources = required<std::int64_t>(j, "maxSources");
    in.maxFetches = required<std::int64_t>(j, "maxFetches");
    // The flags are read from the JSON rather than assumed false, so a true survives decoding and
    // is refused by validate() instead of being silently dropped.
    in.allowMap = required<bool>(j, "allowMap");
    in.allowCrawl = required<bool>(j, "allowCrawl");
    in.maxCrawlPages = required<std::int64_t>(j, "maxCrawlPages");
    in.maxDurationSeconds = required<std::int64_t>(j, "maxDurationSeconds");
}

// ---- the union --------------------------------------------------------------------------------

ResearchCapability ResearchOperationInput::capability() const {
    // The generic lambda is compiled for every alternative, so a new input type must offer a
    // capability member of the same type.
    return std::visit([](const auto& input) { return input.capability; }, value);
}

std::string ResearchOperationInput::canonicalJSON() const {
    return std::visit([](const auto& input) { return input.canonicalJSON(); }, value);
}

std::string ResearchOperationInput::canonicalInputSha256() const {
    // Hashing the canonical text, not the output of to_json, keeps the digest independent of the
    // member order on the wire.
    return ResearchDigest::sha256Hex(canonicalJSON());
}

void ResearchOperationInput::validate() const {
    std::visit([](const auto& input) { input.validate(); }, value);
}

ResearchOperationInput ResearchOperationInput::decode(const Json& j,
                                                      ResearchCapability capability) {
    // The capability alone picks the type, and the JSON is not probed for a matching shape.
    switch (capability) {
        case ResearchCapability::searchWeb:
            return {j.get<ResearchSearchWebInput>()};
        case ResearchCapability::fetchURL:
            return {j.get<ResearchFetchURLInput>()};
        case ResearchCapability::mapSite:
            return {j.get<ResearchMapSiteInput>()};
        case ResearchCapability::crawlSite:
            return {j.get<ResearchCrawlSiteInput>()};
        case ResearchCapability::research:
            // Deep research leaves the switch for the return below it, which gives the function a
            // result on every path. A value outside the enumerators would also be decoded as deep
            // research.
            break;
    }
    return {j.get<ResearchDeepResearchInput>()};
}

void to_json(Json& j, const ResearchOperationInput& input) {
    // The record's own object is written without a wrapper or a capability, so a reader must know
    // the capability from elsewhere to call decode().
    std::visit([&](const auto& record) { j = Json(record); }, input.value);
}

OrderedJson orderedJson(const ResearchOperationInput& input) {
    return std::visit([](const auto& record) { return orderedJson(record); }, input.value);
}

}  // namespace velnor
