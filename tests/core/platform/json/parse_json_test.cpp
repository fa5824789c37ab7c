/*
 * Feeds parseJson malformed, overlong and deeply nested text and expects DecodingError for each,
 * with accepted neighbours to show where the limits lie.
 */
#include <gtest/gtest.h>

#include "core/platform/json/json_support.h"

namespace velnor {
namespace {

TEST(ParseJson, EveryUnreadableDocumentIsADecodingError) {
    // 1e999 and -2e621 are valid JSON grammar but exceed a double's range (about 1.8e308), so they
    // must throw rather than become infinity.
    for (const char* bad : {"", "{", R"({"a":1e999})", R"({"a":-2e621})", "[1,]", "\"\xFF\""})
        EXPECT_THROW((void)parseJson(bad), DecodingError) << bad;
    EXPECT_EQ(parseJson(R"({"a":1e300})")["a"].get<double>(), 1e300);
}

TEST(ParseJson, BytesAfterTheDocumentAreAnError) {
    using namespace std::string_literals;
    // The s suffix keeps the embedded NUL bytes; a plain literal would end at the first one and
    // hide what follows.
    for (const std::string& bad :
         {"{\"a\":1}\0garbage"s, "{\"a\":1}\0"s, "[1] \0"s, "\0[1]"s, "[1] x"s})
        EXPECT_THROW((void)parseJson(bad), DecodingError) << bad;
}

TEST(ParseJson, RefusesNestingDeeperThanTheOtherReaders) {
    const auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    EXPECT_EQ(parseJson(nested(512)).size(), 1u);
    EXPECT_THROW((void)parseJson(nested(513)), DecodingError);
    EXPECT_THROW((void)parseJson(nested(100'000)), DecodingError);
    // Brackets inside strings do not count.
    EXPECT_EQ(parseJson(R"(["\"[[[[[", "{{{{"])").size(), 2u);
    EXPECT_EQ(parseJson("[\"" + std::string(1000, '[') + "\"]").size(), 1u);
}

}  // namespace
}  // namespace velnor
