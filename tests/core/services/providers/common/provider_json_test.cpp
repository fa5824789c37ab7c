#include "core/services/providers/common/provider_json.h"

#include <gtest/gtest.h>

namespace velnor::providers {
namespace {

TEST(ProviderJson, VendorPayloadsKeepTheStrictReadersRules) {
    using namespace std::string_literals;
    EXPECT_TRUE(parseJsonObject(R"({"type":"text","text":"hi"})"));
    const std::string refused[] = {R"({"type":"text"})"s + '\0' + "junk",
                                   R"({"type":"text"})"s + '\0',
                                   R"({"a":)" + std::string(600, '[') + std::string(600, ']') + "}",
                                   R"({"a":1e400})", R"({"a":1} {})"};
    for (const auto& text : refused) {
        EXPECT_FALSE(parseJsonObject(text)) << text;
        EXPECT_FALSE(parseJsonLenient(text)) << text;
    }
}

}  // namespace
}  // namespace velnor::providers
