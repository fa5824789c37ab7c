// Dates written for people: the abbreviated date alone, and the distance from now in words with
// the language's named expressions.

#include "core/platform/text/date_time_format.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace velnor::text {
namespace {

using namespace std::chrono_literals;

TEST(DateTimeFormat, TheAbbreviatedDateHasNoTime) {
    const auto at = timestampFromMillis(1'767'830'400'000);  // 2026-01-08T00:00Z
    EXPECT_EQ(abbreviatedDate(at, "en_US", "UTC"), "Jan 8, 2026");
}

// The default forms keep their formatter between calls, yet follow the default locale and zone.
TEST(DateTimeFormat, TheDefaultFormsFollowTheDefaultLocaleAndZone) {
    const auto at = timestampFromMillis(1'767'830'400'000);  // 2026-01-08T00:00Z
    const icu::Locale savedLocale = icu::Locale::getDefault();
    std::unique_ptr<icu::TimeZone> savedZone(icu::TimeZone::createDefault());
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
    EXPECT_EQ(abbreviatedDate(at), "Jan 8, 2026");
    EXPECT_EQ(abbreviatedDate(at + 24h), "Jan 9, 2026");
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("America/Los_Angeles"));
    EXPECT_EQ(abbreviatedDate(at), "Jan 7, 2026");
    EXPECT_EQ(shortDateTime(at), shortDateTime(at, "en_US", "America/Los_Angeles"));
    icu::Locale::setDefault(icu::Locale("de_DE"), status);
    EXPECT_EQ(abbreviatedDate(at), abbreviatedDate(at, "de_DE", "America/Los_Angeles"));
    EXPECT_EQ(abbreviatedDateTime(at), abbreviatedDateTime(at, "de_DE", "America/Los_Angeles"));
    icu::Locale::setDefault(savedLocale, status);
    icu::TimeZone::adoptDefault(savedZone.release());
}

TEST(DateTimeFormat, ADistanceFromNowReadsAsPeopleSayIt) {
    const RelativeTimeFormat english("en_US");
    const auto now = timestampFromMillis(1'767'830'400'000);
    const struct {
        std::chrono::milliseconds offset;
        const char* text;
    } cases[] = {
        {0ms, "now"},
        {-30s, "30 seconds ago"},
        {3min, "in 3 minutes"},
        {-2h - 40min, "2 hours ago"},
        {-26h, "yesterday"},
        {48h, "in 2 days"},
        {-15 * 24h, "2 weeks ago"},
        {-60 * 24h, "2 months ago"},
        {-400 * 24h, "last year"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(english.format(now + c.offset, now), c.text) << c.text;
    // The formatter is made once and reused: the same call twice answers alike.
    EXPECT_EQ(english.format(now - 26h, now), english.format(now - 26h, now));
    EXPECT_EQ(RelativeTimeFormat("de_DE").format(now - 26h, now), "gestern");
}

}  // namespace
}  // namespace velnor::text
