/*
 * Checks how provider replies are read line by line, how an error body is gathered, and how a
 * retry header becomes seconds. Scripted chunks replace the network, so a chunk border can fall
 * inside a line ending or before a bad byte.
 */
#include "core/services/providers/common/provider_http.h"

#include <gtest/gtest.h>

#include "tests/core/services/providers/provider_fakes.h"

namespace velnor {
namespace {

std::vector<std::string> lines(std::vector<std::string> chunks) {
    testing::ScriptedChunks stream(testing::ScriptedReply{200, {}, std::move(chunks), false});
    ChunkLineReader reader(stream);
    std::vector<std::string> out;
    while (auto line = reader.next({}))
        out.emplace_back(*line);
    return out;
}

TEST(ChunkLineReader, SplitsAtLfCrAndCrlfAcrossChunks) {
    // The CR that ends the first chunk and the LF that opens the second are one break, so no empty
    // line follows "a".
    EXPECT_EQ(lines({"a\r", "\nb\rc\n", "\nd"}),
              (std::vector<std::string>{"a", "b", "c", "", "d"}));
    EXPECT_EQ(lines({"", "x\r\n\r\n"}), (std::vector<std::string>{"x", ""}));
    EXPECT_EQ(lines({}), std::vector<std::string>{});
}

TEST(CollectErrorBody, StopsGrowingAtSixHundredCharactersAndSurvivesACut) {
    // The size is tested between lines: 599 characters still let "bb" in whole, giving 601, and
    // then "cc" is left out.
    testing::ScriptedChunks long_(
        testing::ScriptedReply{500, {}, {std::string(599, 'a') + "\n", "bb\n", "cc\n"}, false});
    EXPECT_EQ(collectErrorBody(long_, true, {}), std::string(599, 'a') + "bb");
    testing::ScriptedChunks cut(testing::ScriptedReply{500, {}, {"par", "\xFFtial"}, true});
    EXPECT_EQ(collectErrorBody(cut, false, {}), "par\xEF\xBF\xBDtial");
}

TEST(RetryAfterSeconds, OnlyWholeFiniteNonNegativeNumbers) {
    auto wait = [](const char* value) {
        return retryAfterSeconds(ProviderResponse{429, {{"retry-after", value}}});
    };
    EXPECT_EQ(wait("0.5"), 0.5);
    EXPECT_EQ(wait("5"), 5.0);
    for (const char* bad : {" 5", "5 ", "-1", "inf", "nan", "Wed, 21 Oct 2026 07:28:00 GMT", ""})
        EXPECT_EQ(wait(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace velnor
