#include <gtest/gtest.h>

#include "core/platform/json/json_support.h"

namespace velnor {
namespace {

TEST(ParseJson, EveryUnreadableDocumentIsADecodingError) {
    for (const char* bad : {"", "{", R"({"a":1e999})", R"({"a":-2e621})", "[1,]", "\"\xFF\""})
        EXPECT_THROW((void)parseJson(bad), DecodingError) << bad;
    EXPECT_EQ(parseJson(R"({"a":1e300})")["a"].get<double>(), 1e300);
}

}  // namespace
}  // namespace velnor
