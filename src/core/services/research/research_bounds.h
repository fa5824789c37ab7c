#pragma once

// The shared pieces of the research runtime's wire model, version 1: the table of limits, the
// Unicode scalars no research text may hold, the one timestamp form, the one validation error and
// the fixed texts research puts into conversations. Pure; safe on any thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/foundation/enum_names.h"
#include "core/foundation/error.h"
#include "core/foundation/timestamp.h"

namespace velnor {

// The limit of one text field: scalars (not graphemes, not UTF-16 units) and UTF-8 bytes.
struct ResearchTextBound {
    std::int64_t minimumCodePoints = 0;
    std::int64_t maximumCodePoints = 0;
    std::int64_t maximumUTF8Bytes = 0;

    bool admits(std::string_view text) const;
    bool operator==(const ResearchTextBound&) const = default;
};

// A closed range: both ends are allowed.
struct ResearchRange {
    std::int64_t lower = 0;
    std::int64_t upper = 0;
    constexpr bool contains(std::int64_t value) const { return value >= lower && value <= upper; }
    bool operator==(const ResearchRange&) const = default;
};

namespace ResearchBounds {
inline constexpr ResearchTextBound query{2, 512, 2048};
inline constexpr ResearchTextBound question{4, 1000, 4000};
inline constexpr ResearchTextBound url{10, 2048, 2048};
inline constexpr ResearchRange maxResultsRange{1, 10};
inline constexpr std::int64_t defaultMaxResults = 5;
inline constexpr ResearchRange freshnessDaysRange{1, 365};
inline constexpr ResearchRange maxContentBytesRange{4096, 262144};
inline constexpr std::int64_t defaultMaxContentBytes = 131072;
inline constexpr ResearchRange maxUrlsRange{1, 200};
inline constexpr std::int64_t defaultMaxUrls = 50;
inline constexpr std::int64_t maxPathPatterns = 8;
inline constexpr ResearchRange pathPatternByteRange{1, 128};
inline constexpr ResearchRange maxPagesRange{1, 50};
inline constexpr std::int64_t defaultMaxPages = 10;
inline constexpr ResearchRange maxDepthRange{0, 3};
inline constexpr std::int64_t defaultMaxDepth = 1;
inline constexpr ResearchRange maxPageBytesRange{4096, 262144};
inline constexpr std::int64_t defaultMaxPageBytes = 131072;
inline constexpr ResearchRange maxTotalBytesRange{4096, 5242880};
inline constexpr std::int64_t defaultMaxTotalBytes = 1048576;
inline constexpr ResearchRange crawlDurationSecondsRange{10, 300};
inline constexpr std::int64_t defaultCrawlDurationSeconds = 120;
inline constexpr ResearchRange maxSourcesRange{3, 12};
inline constexpr std::int64_t defaultMaxSources = 6;
inline constexpr ResearchRange maxFetchesRange{0, 8};
inline constexpr std::int64_t defaultMaxFetches = 4;
inline constexpr ResearchRange researchDurationSecondsRange{30, 300};
inline constexpr std::int64_t defaultResearchDurationSeconds = 180;
inline constexpr std::int64_t maxSearchResults = 10;
inline constexpr std::int64_t maxFetchedContentCharacters = 65536;
inline constexpr std::int64_t maxFetchedContentBytes = 262144;
inline constexpr std::int64_t maxMappedURLs = 200;
inline constexpr std::int64_t maxCrawlResultPages = 10;
inline constexpr std::int64_t maxCrawlPageRecords = 10;
inline constexpr std::int64_t maxCrawlSources = 50;
inline constexpr std::int64_t maxClaims = 50;
inline constexpr std::int64_t maxCitations = 20;
inline constexpr std::int64_t maxCitationsPerClaim = 4;
inline constexpr std::int64_t maxTraceSteps = 50;
inline constexpr ResearchTextBound titleBound{1, 200, 800};
inline constexpr ResearchTextBound snippetBound{0, 1000, 4000};
inline constexpr ResearchTextBound claimTextBound{1, 1000, 4000};
inline constexpr ResearchTextBound answerBound{1, 8000, 32768};
inline constexpr ResearchTextBound deliveryTextBound{1, 12000, 49152};
inline constexpr std::int64_t researchDeliveryFramingMaxChars = 512;
inline constexpr std::int64_t researchDeliveryFramingMaxBytes = 512;
inline constexpr ResearchTextBound errorMessageBound{1, 200, 200};
inline constexpr ResearchTextBound confirmationSummaryBound{1, 300, 300};
inline constexpr ResearchRange retryAfterSecondsRange{1, 3600};
}  // namespace ResearchBounds

namespace ResearchScalarPolicy {
// Below U+0020 (tab and line breaks included), U+007F to U+009F, the bidirectional controls and
// the zero-width scalars.
bool isForbidden(char32_t scalar);
// Stops at the first forbidden scalar. A malformed byte reads as U+FFFD, which is allowed.
bool containsForbidden(std::string_view text);
}  // namespace ResearchScalarPolicy

// The one timestamp form of the research wire: UTC with milliseconds, 24 characters
// ("2024-03-05T07:08:09.123Z").
namespace ResearchTimestampFormat {
std::string string(Timestamp t);
// Only the shape: ASCII digits and separators at their places; month 13 passes.
bool isValid(std::string_view text);
}  // namespace ResearchTimestampFormat

// The one error of every research validation: which rule, and the wire key of the value that
// broke it, with no message text (what() is the code alone). Two errors are equal when kind and
// field are equal.
class ResearchValidationError : public Error {
  public:
    enum class Kind { outOfRange, forbiddenCharacters, constViolation, referentialIntegrity };

    ResearchValidationError(Kind kind, std::string field);
    static ResearchValidationError outOfRange(std::string field) {
        return {Kind::outOfRange, std::move(field)};
    }
    static ResearchValidationError forbiddenCharacters(std::string field) {
        return {Kind::forbiddenCharacters, std::move(field)};
    }
    static ResearchValidationError constViolation(std::string field) {
        return {Kind::constViolation, std::move(field)};
    }
    static ResearchValidationError referentialIntegrity(std::string field) {
        return {Kind::referentialIntegrity, std::move(field)};
    }

    Kind kind() const noexcept { return kind_; }
    const std::string& field() const noexcept { return field_; }
    const char* what() const noexcept override;
    bool operator==(const ResearchValidationError& other) const {
        return kind_ == other.kind_ && field_ == other.field_;
    }

  private:
    Kind kind_;
    std::string field_;
};

constexpr auto enumNames(ResearchValidationError::Kind) {
    using K = ResearchValidationError::Kind;
    return std::array{std::pair{K::outOfRange, "outOfRange"},
                      std::pair{K::forbiddenCharacters, "forbiddenCharacters"},
                      std::pair{K::constViolation, "constViolation"},
                      std::pair{K::referentialIntegrity, "referentialIntegrity"}};
}

namespace ResearchCopy {
inline constexpr std::string_view disclosureVersion = "public-research-egress-v1";
inline constexpr std::string_view researchDeliveryMarker =
    "<!-- velnor-research-result:v1; untrusted-public-data -->";
inline constexpr std::string_view safeActionTruthCopy =
    "I only researched public sources; I did not take any external action.";
inline constexpr std::string_view actionTruthGuardedDeliveryText =
    "<!-- velnor-research-result:v1; untrusted-public-data -->\n"
    "I only researched public sources; I did not take any external action.";
inline constexpr std::string_view noPublicResultsCopy = "No public results found.";
inline constexpr std::string_view researchNoResultDeliveryText =
    "<!-- velnor-research-result:v1; untrusted-public-data -->\nNo public results found.";
inline constexpr std::string_view delegatedResearchOmittedMarker =
    "[delegated research result omitted as untrusted]";
inline constexpr std::string_view priorResearchOmittedMarker =
    "[prior research result omitted as untrusted]";
}  // namespace ResearchCopy

// Scalars of UTF-8 text, a malformed byte counting as one U+FFFD.
std::int64_t researchScalarCount(std::string_view text);

}  // namespace velnor
