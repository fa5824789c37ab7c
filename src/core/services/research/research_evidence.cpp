/*
 * Checks research records field by field and converts them to and from JSON. The two sides are
 * separate: a converter only moves values, so a record that was just decoded can hold a malformed
 * identifier or a rank of 0 until its validate() runs. Every failed check here goes through one
 * helper, which throws an out-of-range error carrying the field's name. The identifier checks for
 * sources and claims share one routine and differ only in the prefix they pass.
 */
#include "core/services/research/research_evidence.h"

#include <unordered_set>

#include "core/platform/text/text.h"

namespace velnor {

namespace {

using E = ResearchValidationError;

void require(bool ok, const char* field) {
    if (!ok)
        throw E::outOfRange(field);
}

}  // namespace

// Testing the prefix first guarantees that the substr below starts inside the text. With the
// prefix "src_", "src_007" leaves "007" and passes, while "src_7" and "src_0070" leave one and
// four bytes and fail.
bool isResearchIdentifier(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix))
        return false;
    const std::string_view rest = text.substr(prefix.size());
    // Three ASCII digits are three bytes; anything else (a CR LF pair, another script's digits)
    // is not three ASCII digits.
    if (rest.size() != 3)
        return false;
    // Plain byte comparison keeps the test independent of the locale and well defined for bytes
    // above 127, which may be negative as char.
    for (const char c : rest)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool ResearchEvidenceSource::isValidID(std::string_view text) {
    return isResearchIdentifier(text, "src_");
}

void ResearchEvidenceSource::validate() const {
    require(isValidID(id), "id");
    require(ResearchBounds::titleBound.admits(title), "title");
    require(ResearchBounds::url.admits(url), "url");
    // An absent snippet passes, but one that is present must meet the bound even when it is empty.
    if (snippet)
        require(ResearchBounds::snippetBound.admits(*snippet), "snippet");
    // Both ends are allowed, so 1 and 200 pass while 0 and 201 fail.
    require(rank >= 1 && rank <= 200, "rank");
    require(ResearchTimestampFormat::isValid(retrievedAt), "retrievedAt");
    require(ResearchDigest::isCanonicalHex(contentSha256), "contentSha256");
}

bool ResearchClaim::isValidID(std::string_view text) {
    return isResearchIdentifier(text, "claim_");
}

void ResearchClaim::validate() const {
    require(isValidID(id), "id");
    require(ResearchBounds::claimTextBound.admits(text), "text");
    require(!citationIds.empty() && static_cast<std::int64_t>(citationIds.size()) <=
                                        ResearchBounds::maxCitationsPerClaim,
            "citationIds");
    // The views borrow the strings in citationIds, which stay unchanged while the set lives. A
    // repeat makes the set smaller than the list: two entries of "src_001" give 1 against 2 and
    // fail.
    const std::unordered_set<std::string_view> distinct(citationIds.begin(), citationIds.end());
    require(distinct.size() == citationIds.size(), "citationIds");
    // This tests the form of each identifier. Whether a source with that identifier exists can't
    // be told from the claim alone.
    for (const auto& citation : citationIds)
        require(ResearchEvidenceSource::isValidID(citation), "citationIds");
}

void ResearchProviderProvenance::validate() const {
    // The limit counts graphemes, not bytes, so a letter with a combining accent counts once and a
    // valid version can be longer than 32 bytes.
    const auto characters = text::graphemeCount(adapterVersion);
    require(characters >= 1 && characters <= 32, "adapterVersion");
    require(ResearchTimestampFormat::isValid(fetchedAt), "fetchedAt");
    if (observedAt)
        require(ResearchTimestampFormat::isValid(*observedAt), "observedAt");
}

void to_json(Json& j, const ResearchEvidenceSource& s) {
    j = Json::object();
    j["id"] = s.id;
    j["title"] = s.title;
    j["url"] = s.url;
    putOptional(j, "snippet", s.snippet);
    j["rank"] = s.rank;
    j["retrievedAt"] = s.retrievedAt;
    j["contentSha256"] = s.contentSha256;
}

// Fields are assigned one after another, so if a lookup throws, those before it have already been
// overwritten.
void from_json(const Json& j, ResearchEvidenceSource& s) {
    requireObject(j, "source");
    s.id = required<std::string>(j, "id");
    s.title = required<std::string>(j, "title");
    s.url = required<std::string>(j, "url");
    s.snippet = optional<std::string>(j, "snippet");
    s.rank = required<std::int64_t>(j, "rank");
    s.retrievedAt = required<std::string>(j, "retrievedAt");
    s.contentSha256 = required<std::string>(j, "contentSha256");
}

void to_json(Json& j, const ResearchClaim& c) {
    j = Json::object();
    j["id"] = c.id;
    j["text"] = c.text;
    j["citationIds"] = c.citationIds;
}

void from_json(const Json& j, ResearchClaim& c) {
    requireObject(j, "claim");
    c.id = required<std::string>(j, "id");
    c.text = required<std::string>(j, "text");
    c.citationIds = required<std::vector<std::string>>(j, "citationIds");
}

void to_json(Json& j, const ResearchProviderProvenance& p) {
    j = Json::object();
    j["adapter"] = p.adapter;
    j["adapterVersion"] = p.adapterVersion;
    j["providerRequestPresent"] = p.providerRequestPresent;
    j["providerJobPresent"] = p.providerJobPresent;
    j["fetchedAt"] = p.fetchedAt;
    putOptional(j, "observedAt", p.observedAt);
    j["partial"] = p.partial;
    j["truncated"] = p.truncated;
}

void from_json(const Json& j, ResearchProviderProvenance& p) {
    requireObject(j, "provenance");
    p.adapter = required<ResearchProviderProvenance::Adapter>(j, "adapter");
    p.adapterVersion = required<std::string>(j, "adapterVersion");
    p.providerRequestPresent = required<bool>(j, "providerRequestPresent");
    p.providerJobPresent = required<bool>(j, "providerJobPresent");
    p.fetchedAt = required<std::string>(j, "fetchedAt");
    p.observedAt = optional<std::string>(j, "observedAt");
    p.partial = required<bool>(j, "partial");
    p.truncated = required<bool>(j, "truncated");
}

}  // namespace velnor
