#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <unordered_set>
#include <utility>
#include <vector>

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

// The order is that of the bytes read left to right (as stored lists and maps sort them), with
// every byte unsigned: pairs that differ in one place by the values that end and begin a sign,
// and random pairs, some sharing their first eight bytes.
TEST(Uuid, OrdersByItsBytesLeftToRight) {
    const auto byteOrder = [](const Uuid& a, const Uuid& b) {
        return std::lexicographical_compare_three_way(a.bytes().begin(), a.bytes().end(),
                                                      b.bytes().begin(), b.bytes().end());
    };
    std::vector<std::pair<Uuid, Uuid>> pairs;
    const std::uint8_t values[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
    for (std::size_t at = 0; at < 16; ++at)
        for (const auto low : values)
            for (const auto high : values) {
                Uuid::Bytes a{};
                Uuid::Bytes b{};
                a.fill(0x80);
                b.fill(0x80);
                a[at] = low;
                b[at] = high;
                if (at > 0)
                    b[at - 1] = low;  // an earlier place decides where it differs
                pairs.emplace_back(Uuid(a), Uuid(b));
            }
    for (int i = 0; i < 500; ++i) {
        const auto a = Uuid::random();
        auto bytes = Uuid::random().bytes();
        if (i % 2 == 0)
            std::copy_n(a.bytes().begin(), 8, bytes.begin());
        pairs.emplace_back(a, Uuid(bytes));
    }
    for (const auto& [a, b] : pairs) {
        SCOPED_TRACE(a.uuidString() + " " + b.uuidString());
        EXPECT_EQ(a <=> b, byteOrder(a, b));
        EXPECT_EQ(b <=> a, byteOrder(b, a));
        EXPECT_EQ(a == b, byteOrder(a, b) == 0);
    }
    static_assert(Uuid(Uuid::Bytes{0x01}) > Uuid(Uuid::Bytes{0x00, 0xFF}));
}

}  // namespace
}  // namespace velnor
