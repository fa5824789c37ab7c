#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/http/line_framer.h"
#include "core/platform/json/json_support.h"

namespace velnor {
namespace {

std::vector<std::string> frame(LineFraming framing, const std::vector<std::string>& chunks,
                               std::size_t maxLine = LineFramer::kDefaultMaxLineLength) {
    LineFramer framer(framing, maxLine);
    std::vector<std::string> lines;
    for (const auto& chunk : chunks) {
        framer.feed(chunk);
        while (auto line = framer.next())
            lines.emplace_back(*line);
    }
    framer.finish();
    while (auto line = framer.next())
        lines.emplace_back(*line);
    return lines;
}

struct FramingCase {
    LineFraming framing;
    std::string input;
    std::vector<std::string> lines;
};

TEST(LineFramer, SplitsTheSameWhereverTheChunksBreak) {
    const std::vector<FramingCase> cases = {
        {LineFraming::lf, "a\nb\r\nc", {"a", "b\r", "c"}},
        {LineFraming::lf, "\n\nx\n", {"", "", "x"}},
        {LineFraming::cr, "a\rb\r\nc\r", {"a", "b", "\nc"}},
        {LineFraming::crlf, "a\r\nb\nc\rd\r\n\r\n", {"a", "b\nc\rd", ""}},
        {LineFraming::crlf, "tail\r", {"tail\r"}},
        {LineFraming::any, "a\r\nb\nc\rd\r\r\ne\n\n", {"a", "b", "c", "d", "", "e", ""}},
        {LineFraming::any, "data: x\r", {"data: x"}},
        {LineFraming::lf, "", {}},
    };
    for (const auto& c : cases) {
        const auto name = std::string(enumName(c.framing)) + " " + testing::PrintToString(c.input);
        EXPECT_EQ(frame(c.framing, {c.input}), c.lines) << name;
        for (std::size_t cut = 0; cut <= c.input.size(); ++cut)
            EXPECT_EQ(frame(c.framing, {c.input.substr(0, cut), c.input.substr(cut)}), c.lines)
                << name << " cut at " << cut;
        std::vector<std::string> bytes;
        for (char ch : c.input)
            bytes.emplace_back(1, ch);
        EXPECT_EQ(frame(c.framing, bytes), c.lines) << name << " byte by byte";
    }
}

TEST(LineFramer, HoldsAnUnterminatedLineUntilItEndsOrTheStreamDoes) {
    LineFramer framer(LineFraming::lf);
    framer.feed("data: {\"a\":");
    EXPECT_EQ(framer.next(), std::nullopt);
    framer.feed("1}\ndata: rest");
    EXPECT_EQ(framer.next(), "data: {\"a\":1}");
    EXPECT_EQ(framer.next(), std::nullopt);
    EXPECT_EQ(framer.bufferedSize(), 10u);
    framer.finish();
    EXPECT_EQ(framer.next(), "data: rest");
    EXPECT_EQ(framer.next(), std::nullopt);
}

TEST(LineFramer, RefusesLinesPastTheLimitEvenBeforeTheyEnd) {
    EXPECT_EQ(frame(LineFraming::lf, {"1234\n12345\n"}, 5),
              (std::vector<std::string>{"1234", "12345"}));
    EXPECT_THROW(frame(LineFraming::lf, {"123456\n"}, 5), LineTooLongError);
    // A peer that never sends a terminator cannot make the framer buffer without bound.
    LineFramer framer(LineFraming::lf, 5);
    framer.feed("123");
    EXPECT_EQ(framer.next(), std::nullopt);
    framer.feed("456");
    EXPECT_THROW(framer.next(), LineTooLongError);
    // In CR LF framing a CR waiting for its LF does not count against the line.
    EXPECT_EQ(frame(LineFraming::crlf, {"12345\r", "\n"}, 5), (std::vector<std::string>{"12345"}));
}

TEST(LineFramer, HandsOverBufferedBytesWhenTheReaderSwitchesToRawBytes) {
    LineFramer framer(LineFraming::any);
    framer.feed("one\r");
    EXPECT_EQ(framer.next(), "one");
    framer.feed("\nrest of body");
    // The LF belonged to the CR before it; only the unread bytes are handed over.
    EXPECT_EQ(framer.takeBuffered(), "rest of body");
    EXPECT_EQ(framer.bufferedSize(), 0u);
}

}  // namespace
}  // namespace velnor
