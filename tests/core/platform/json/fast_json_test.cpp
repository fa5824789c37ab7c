#include "core/platform/json/fast_json.h"

#include <gtest/gtest.h>

namespace velnor::providers {
namespace {

TEST(FastJson, ReadsWhatTheFullParserReads) {
    FastJson fast;
    ASSERT_TRUE(fast.parse(
        R"( {"t":"caf\u00e9 \ud83d\ude00 \"q\" \\ \/\n","n":-42,"a":[true,null],"d":1,"d":2} )"));
    const auto& root = fast.root();
    EXPECT_EQ(FastJson::decoded(*fast.text(root, "t")),
              "caf\xC3\xA9 \xF0\x9F\x98\x80 \"q\" \\ /\n");
    EXPECT_EQ(fast.integer(root, "n"), -42);
    EXPECT_EQ(fast.integer(root, "d"), 2);  // the last duplicate, as the full parser keeps
    EXPECT_EQ(fast.childCount(*fast.member(root, "a")), 2u);
}

TEST(FastJson, RefusesWhatItDoesNotHandleOrWhatIsInvalid) {
    const char* refused[] = {
        "",
        "{",
        R"({"a":1,})",
        R"({"a":1.5})",
        R"({"a":1e3})",
        R"({"a":01})",
        R"({"a":9223372036854775808})",
        R"({"a":"\x"})",
        R"({"a":"\ud800"})",
        R"({"a":"\udc00"})",
        "{\"a\":\"\x01\"}",
        "{\"a\":\"\xC3\"}",
        "{\"a\":\"\xED\xA0\x80\"}",
        R"({"k\n":1})",
        R"({"a":1} x)",
        R"({"a":tru})",
    };
    FastJson fast;
    for (const char* text : refused)
        EXPECT_FALSE(fast.parse(text)) << text;
}

}  // namespace
}  // namespace velnor::providers
