#include <gtest/gtest.h>

#include "core/services/messaging/sender_address_normalizer.h"

namespace velnor {
namespace {

TEST(SenderAddressNormalizer, NormalisesEachFormOfAddress) {
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"  Ada.Lovelace@Example.COM \n", "ada.lovelace@example.com"},
        {"+1 (415) 555-0100", "4155550100"},   // a North American number with its country code
        {"415.555.0100", "4155550100"},        // the same number without it
        {"+44 20 7946 0958", "442079460958"},  // kept whole
        {"+1 207 946 0958", "2079460958"},
        {"12345", "12345"},
        {"\t@Handle\r\n", "@handle"},
        {"  Some-Handle ", "some-handle"},
        {"", ""},
        {"\u0664\u0661\u0665", "\u0664\u0661\u0665"},  // Arabic-Indic digits are numbers too
        {"+33 1 23 45 67 89 01", "3312345678901"},     // 13 digits: never cut
        {"21234567890", "21234567890"},                // 11 digits without a leading 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(SenderAddressNormalizer::normalize(c.input), c.expected) << c.input;
}

// Cutting every long number to its last ten digits made these two people one.
TEST(SenderAddressNormalizer, NumbersThatEndAlikeStayApart) {
    EXPECT_NE(SenderAddressNormalizer::normalize("+44 20 7946 0958"),
              SenderAddressNormalizer::normalize("+1 207 946 0958"));
    EXPECT_NE(SenderAddressNormalizer::normalize("+49 30 4155550100"),
              SenderAddressNormalizer::normalize("+1 415 555 0100"));
}

TEST(SenderAddressNormalizer, IsIdempotent) {
    for (const char* input : {"+1 (415) 555-0100", "+44 20 7946 0958", "A@B.c", " Handle ",
                              "11111111111", "1 111 111 1111 1"}) {
        const std::string once = SenderAddressNormalizer::normalize(input);
        EXPECT_EQ(SenderAddressNormalizer::normalize(once), once) << input;
    }
}

}  // namespace
}  // namespace velnor
