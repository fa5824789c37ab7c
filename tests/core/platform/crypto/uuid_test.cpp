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
          " e621e1f8-c36c-495a-93fc-0c247a3e6e5f"}) {
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
    }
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
