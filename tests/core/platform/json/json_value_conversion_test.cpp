#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "core/platform/json/json_document.h"
#include "core/platform/json/json_value_conversion.h"

namespace velnor {
namespace {

Json converted(const std::string& text) {
    const auto document = JsonDocument::parse(text);
    return toNlohmannJson(document.root());
}

// Numbers keep the kind nlohmann gives the same text, so a record decoded through either reader
// reads the same; only an integer past the signed range is a double, as the document reads it.
TEST(JsonValueConversion, NumbersKeepTheirKind) {
    using T = Json::value_t;
    struct Case {
        const char* text;
        T type;
        Json value;
    };
    const Case cases[] = {
        {"0", T::number_unsigned, std::uint64_t{0}},
        {"42", T::number_unsigned, std::uint64_t{42}},
        {"-7", T::number_integer, std::int64_t{-7}},
        {"9223372036854775807", T::number_unsigned,
         std::uint64_t{std::numeric_limits<std::int64_t>::max()}},
        {"-9223372036854775808", T::number_integer, std::numeric_limits<std::int64_t>::min()},
        {"18446744073709551615", T::number_float, 18446744073709551615.0},
        {"123456789012345678901234567890", T::number_float, 1.2345678901234568e29},
        {"1.5", T::number_float, 1.5},
        {"-2.0", T::number_float, -2.0},
        {"1e2", T::number_float, 100.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Json value = converted(c.text);
        EXPECT_EQ(value.type(), c.type);
        EXPECT_EQ(value, c.value);
    }
    // A whole number written as a fraction stays one when written again.
    EXPECT_EQ(converted("[2.0]").dump(), "[2.0]");
}

TEST(JsonValueConversion, DocumentsReadAsNlohmannReadsTheirText) {
    const std::string text =
        R"({"a": [1, -1, 0.25, true, null, "x\u00e9"], "o": {"n": 3, "e": {}}, "a": {"last": 7}})";
    const Json value = converted(text);
    EXPECT_EQ(value, Json::parse(text));  // the last duplicate name wins
    EXPECT_EQ(value.dump(), Json::parse(text).dump());
    EXPECT_EQ(value["o"]["n"].type(), Json::value_t::number_unsigned);
}

}  // namespace
}  // namespace velnor
