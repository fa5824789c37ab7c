// When the invite window's address input hands its text over: at a comma, a semicolon, a space
// or a line break of any kind, never at a tab or inside a broken UTF-8 sequence.

#include "core/tenancy/invite_draft_separators.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

TEST(InviteDraftSeparators, OnlyTheseCharactersHandTheTextOver) {
    const struct {
        const char* text;
        bool separates;
    } cases[] = {
        {"ann@example.com", false},
        {"ann@example.com\t", false},
        {"", false},
        {"a,b", true},
        {"a;b", true},
        {"a b", true},
        {"a\nb", true},
        {"a\r\nb", true},
        {"a\vb", true},
        {"a\fb", true},
        {"a\xc2\x85"
         "b",
         true},  // next line
        {"a\xe2\x80\xa8"
         "b",
         true},  // line separator
        {"a\xe2\x80\xa9"
         "b",
         true},  // paragraph separator
        {"a\xe2\x80\xaa"
         "b",
         false},  // a neighbouring code point
        {"a\xc2\xa0"
         "b",
         false},              // no-break space is not a space here
        {"\xe2\x80", false},  // cut short
        {"\xc2", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inviteDraftHoldsSeparator(c.text), c.separates) << c.text;
}

}  // namespace
}  // namespace velnor
