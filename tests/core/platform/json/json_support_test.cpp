#include <gtest/gtest.h>

#include <limits>

#include "core/platform/json/iso8601.h"
#include "core/platform/json/json_document.h"
#include "core/platform/json/json_support.h"

namespace velnor {
namespace {

enum class Fruit { apple, pear };
constexpr auto enumNames(Fruit) {
    return std::array{std::pair{Fruit::apple, "apple"}, std::pair{Fruit::pear, "pear"}};
}

TEST(Iso8601, ParsesTheForms) {
    struct Case {
        const char* text;
        std::int64_t millis;
    };
    const Case cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2024-05-01T12:30:00Z", 1714566600000},
        {"2024-05-01T12:30:00.123Z", 1714566600123},
        {"2024-05-01T12:30:00.1239999Z", 1714566600123},
        {"2024-05-01T14:30:00+02:00", 1714566600000},
        {"2024-05-01T07:00:00-0530", 1714566600000},
        {"2024-05-01t12:30:00z", 1714566600000},
        {"1969-12-31T23:59:59.999Z", -1},
    };
    for (const auto& c : cases) {
        const auto parsed = iso8601::parse(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(millisSinceEpoch(*parsed), c.millis) << c.text;
    }
}

TEST(Iso8601, RejectsMalformedText) {
    for (const char* bad :
         {"", "2024-05-01", "2024-05-01T12:30:00", "2024-13-01T12:30:00Z", "2024-02-30T12:30:00Z",
          "2024-05-01T24:00:00Z", "2024-05-01T12:30:00.Z", "2024-05-01T12:30:00Zjunk",
          "2024-05-01T12:30:00+25:00", "2024-05-01 12:30:00Z", "9999-12-31T23:59:60-0530",
          "0000-01-01T00:00:00+01:00"}) {
        EXPECT_FALSE(iso8601::parse(bad)) << bad;
    }
}

TEST(Iso8601, FormatsUtcWithAndWithoutFraction) {
    const auto t = timestampFromMillis(1714566600123);
    EXPECT_EQ(iso8601::format(t), "2024-05-01T12:30:00Z");
    EXPECT_EQ(iso8601::formatWithFraction(t), "2024-05-01T12:30:00.123Z");
    EXPECT_EQ(iso8601::format(timestampFromMillis(-1)), "1969-12-31T23:59:59Z");
}

TEST(JsonSupport, RequiredAndOptionalFieldsAreStrict) {
    const Json j = Json::parse(R"({"name":"a","count":3,"flag":null,"fruit":"pear","bad":"x"})");
    EXPECT_EQ(required<std::string>(j, "name"), "a");
    EXPECT_EQ(required<int>(j, "count"), 3);
    EXPECT_EQ(optional<bool>(j, "flag"), std::nullopt);
    EXPECT_EQ(optional<bool>(j, "absent"), std::nullopt);
    EXPECT_EQ(required<Fruit>(j, "fruit"), Fruit::pear);
    EXPECT_THROW(required<bool>(j, "flag"), DecodingError);
    EXPECT_THROW(required<int>(j, "name"), DecodingError);
    EXPECT_THROW(optional<int>(j, "name"), DecodingError);
    EXPECT_THROW(required<Fruit>(j, "bad"), DecodingError);
    EXPECT_THROW(required<std::string>(Json::array(), "name"), DecodingError);
}

// A number outside the field's type fails rather than wrapping into another value.
TEST(JsonSupport, IntegersOutsideTheirTypeFail) {
    const Json j = Json::parse(
        R"({"max":9223372036854775807,"over":9223372036854775808,"top":18446744073709551615,)"
        R"("big":4294967301,"neg":-1})");
    EXPECT_EQ(required<std::int64_t>(j, "max"), std::numeric_limits<std::int64_t>::max());
    EXPECT_THROW(required<std::int64_t>(j, "over"), DecodingError);
    EXPECT_THROW(required<std::int64_t>(j, "top"), DecodingError);
    EXPECT_THROW(required<int>(j, "big"), DecodingError);
    EXPECT_EQ(required<int>(j, "neg"), -1);
    EXPECT_THROW(required<unsigned>(j, "neg"), DecodingError);
    EXPECT_THROW(requiredMillisDate(j, "top"), DecodingError);
}

TEST(JsonSupport, DatesInBothWireForms) {
    const Json j = Json::parse(
        R"({"a":1714566600123,"b":1714566600123.4,"c":"2024-05-01T12:30:00Z","d":"x"})");
    EXPECT_EQ(millisSinceEpoch(requiredMillisDate(j, "a")), 1714566600123);
    EXPECT_EQ(millisSinceEpoch(requiredMillisDate(j, "b")), 1714566600123);
    EXPECT_EQ(millisSinceEpoch(requiredIsoDate(j, "c")), 1714566600000);
    EXPECT_THROW(requiredIsoDate(j, "d"), DecodingError);
    EXPECT_THROW(requiredMillisDate(j, "c"), DecodingError);
    EXPECT_EQ(optionalMillisDate(j, "z"), std::nullopt);
    EXPECT_EQ(millisJson(timestampFromMillis(5)), Json(5));
}

// Millisecond dates hold the years ISO 8601 text can write, and the formatter never leaves them.
TEST(JsonSupport, MillisDatesOutsideTheWritableYearsFail) {
    const std::string outside[] = {"253402300800000",     "-62167219200001", "-9223372036854775808",
                                   "9223372036854775807", "1e300",           "-1e18",
                                   "253402300800000.5"};
    for (const auto& text : outside) {
        const std::string record = R"({"at":)" + text + "}";
        EXPECT_THROW(requiredMillisDate(parseJson(record), "at"), DecodingError) << text;
        EXPECT_THROW(optionalMillisDate(parseJson(record), "at"), DecodingError) << text;
        const auto doc = JsonDocument::parse(record);
        EXPECT_THROW(requiredMillisDate(doc.root(), "at"), DecodingError) << text;
    }
    const std::pair<std::string, std::string> edges[] = {
        {"253402300799999", "9999-12-31T23:59:59.999Z"},
        {"-62167219200000", "0000-01-01T00:00:00.000Z"}};
    for (const auto& [text, iso] : edges) {
        const std::string record = R"({"at":)" + text + "}";
        const auto date = requiredMillisDate(parseJson(record), "at");
        EXPECT_EQ(iso8601::formatWithFraction(date), iso);
        EXPECT_EQ(iso8601::parse(iso), date);
        EXPECT_EQ(requiredMillisDate(JsonDocument::parse(record).root(), "at"), date);
    }
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(iso8601::format(timestampFromMillis(lowest)), "0000-01-01T00:00:00Z");
    EXPECT_EQ(iso8601::formatWithFraction(timestampFromMillis(highest)),
              "9999-12-31T23:59:59.999Z");
    EXPECT_EQ(iso8601::format(timestampFromMillis(253402300800000)), "9999-12-31T23:59:59Z");
}

TEST(JsonSupport, MalformedDocumentIsATypedError) {
    EXPECT_THROW(parseJson("{\"a\":"), DecodingError);
    EXPECT_THROW(parseJson("2E1211"), DecodingError) << "number overflow";
    EXPECT_THROW(parseJson("{\"a\": -1e400}"), DecodingError) << "number overflow";
    EXPECT_EQ(parseJson("[1]").size(), 1u);
}

}  // namespace
}  // namespace velnor
