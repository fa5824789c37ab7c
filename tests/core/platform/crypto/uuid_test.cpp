#include <gtest/gtest.h>

#include <unordered_set>

#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_support.h"

namespace velnor {
namespace {

TEST(Uuid, ParsesAnyCaseAndFormatsCanonically) {
    const auto lower = Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    const auto upper = Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    ASSERT_TRUE(lower && upper);
    EXPECT_EQ(*lower, *upper);
    EXPECT_EQ(lower->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(upper->lowercaseString(), "e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    EXPECT_EQ(upper->compactHex(false), "e621e1f8c36c495a93fc0c247a3e6e5f");
}

TEST(Uuid, RejectsMalformedText) {
    for (const char* bad :
         {"", "e621e1f8c36c495a93fc0c247a3e6e5f", "e621e1f8-c36c-495a-93fc-0c247a3e6e5",
          "g621e1f8-c36c-495a-93fc-0c247a3e6e5f", "e621e1f8-c36c-495a-93fc_0c247a3e6e5f",
          " e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "e621e1f8-c36c-495a-93fc-0c247a3e6e5f0",
          "e621e1f-8c36c-495a-93fc-0c247a3e6e5f", "e621e1f8-c36c-495a-93fc0-c247a3e6e5f",
          "e621e1f8-c36c-495a-93fc-0c247a3e6e5f\n", "{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}"}) {
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
    }
}

// Every byte in every place: a dash only where the dashes go, a digit of either case elsewhere,
// and nothing else, whatever bytes stand beside it.
TEST(Uuid, EachPlaceTakesOnlyItsOwnCharacters) {
    const std::string valid = "e621E1f8-c36c-495a-93FC-0c247a3e6e5f";
    const auto digit = [](int c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    for (std::size_t at = 0; at < valid.size(); ++at) {
        const bool dash = at == 8 || at == 13 || at == 18 || at == 23;
        for (int c = 0; c < 256; ++c) {
            std::string text = valid;
            text[at] = static_cast<char>(c);
            const auto parsed = Uuid::parse(text);
            ASSERT_EQ(parsed.has_value(), dash ? c == '-' : digit(c)) << at << " " << c;
            if (parsed && !dash) {
                const int value = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
                const std::size_t digitAt = at - (at > 8) - (at > 13) - (at > 18) - (at > 23);
                const std::uint8_t byte = parsed->bytes()[digitAt / 2];
                EXPECT_EQ(digitAt % 2 == 0 ? byte >> 4 : byte & 0x0F, value) << at << " " << c;
            }
        }
    }
    // Bytes beyond ASCII next to digits, which must not carry into their neighbours.
    EXPECT_FALSE(
        Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5"
                    "\xff"));
    EXPECT_FALSE(Uuid::parse("\xff\xff\xff\xff\xff\xff\xff\x80-c36c-495a-93fc-0c247a3e6e5f"));
    EXPECT_EQ(Uuid::parse(valid)->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
}

TEST(Uuid, RandomIsVersionFourAndDistinct) {
    std::unordered_set<Uuid> seen;
    for (int i = 0; i < 1000; ++i) {
        const Uuid id = Uuid::random();
        EXPECT_EQ(id.bytes()[6] >> 4, 4);
        EXPECT_EQ(id.bytes()[8] & 0xC0, 0x80);
        EXPECT_TRUE(seen.insert(id).second);
    }
}

TEST(Uuid, JsonRoundTripAndTypedErrors) {
    const Uuid id = Uuid::random();
    const Json j = id;
    EXPECT_EQ(j.get<std::string>(), id.uuidString());
    EXPECT_EQ(j.get<Uuid>(), id);
    EXPECT_THROW(Json(42).get<Uuid>(), DecodingError);
    EXPECT_THROW(Json("nope").get<Uuid>(), DecodingError);
}

}  // namespace
}  // namespace velnor
