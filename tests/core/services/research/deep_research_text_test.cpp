/*
 * Checks the two text steps around a deep-research run: recognising the request in a message and
 * cutting the finished report into pieces for delivery. The trigger yields the query that follows
 * it, or nothing when the message is no request. The report is packed by paragraph into at most
 * four pieces of up to 1200 characters, and a marker shows where text was dropped.
 */
#include "core/services/research/deep_research_text.h"

#include <gtest/gtest.h>

#include "core/platform/text/text.h"

namespace velnor {
namespace {

// The marker is set off as its own paragraph and comes on top of the 1200 characters, so a cut
// piece is longer than the packing limit.
const std::string kMarker = "\n\n" + std::string(DeepResearchReport::truncationMarker);

// The count is in repetitions of the given character, which may be several bytes or scalars long,
// so the result's byte size can be larger than the count.
std::string paragraph(std::size_t characters, std::string_view character = "a") {
    std::string text;
    for (std::size_t i = 0; i < characters; ++i)
        text += character;
    return text;
}

TEST(DeepResearchTrigger, ReadsTheQueryInTheSendersCase) {
    struct Case {
        std::string text;
        // Nothing means the text is not a trigger. An empty string means the trigger was there
        // with no query after it, and the two must stay distinct.
        std::optional<std::string> query;
    };
    const std::vector<Case> cases{
        {"/Research Quantum Dots in LEDs", "Quantum Dots in LEDs"},
        {"   deep research: Tidal Power\n", "Tidal Power"},
        {"DEEP RESEARCH", ""},
        {"/deep-research \xE2\x80\x94 Solid-state batteries", "Solid-state batteries"},
        {"/deepresearch,: topic :, ", "topic"},
        {"/research", ""},
        {"/research \n\n  ", ""},
        // The slash triggers need no word boundary.
        {"/researching", "ing"},
        {"deep research, \xC3\xA9t\xC3\xA9 en Provence", "\xC3\xA9t\xC3\xA9 en Provence"},
        // Only the slash-less trigger must stand alone: letters and numbers of any script go on.
        {"deep researchers say hello", std::nullopt},
        {"deep research2 things", std::nullopt},
        {"deep research\xC3\xA9", std::nullopt},
        {"deepresearch topic", std::nullopt},
        {"please /research this", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeepResearchTrigger::query(c.text), c.query) << c.text;
}

TEST(DeepResearchReport, PacksParagraphsIntoPieces) {
    EXPECT_TRUE(DeepResearchReport::chunk("").empty());
    EXPECT_EQ(DeepResearchReport::chunk("answer\n\nfinding\n\nsources:"),
              std::vector<std::string>{"answer\n\nfinding\n\nsources:"});

    // 600 + 2 + 598 fits exactly; one more character does not.
    const auto exact = DeepResearchReport::chunk(paragraph(600) + "\n\n" + paragraph(598, "b"));
    // The blank line between paragraphs counts towards the limit: 600 + 2 + 598 is 1200, while 599
    // makes 1201 and starts a second piece.
    ASSERT_EQ(exact.size(), 1u);
    const auto over = DeepResearchReport::chunk(paragraph(600) + "\n\n" + paragraph(599, "b"));
    EXPECT_EQ(over, (std::vector<std::string>{paragraph(600), paragraph(599, "b")}));
}

TEST(DeepResearchReport, KeepsFourPiecesAndMarksTheFourth) {
    std::string report;
    // Two paragraphs of 700 would need 1402 characters, so each takes a piece of its own. The
    // fifth is dropped, and the marker on the fourth piece records that.
    for (char c : std::string("abcde"))
        report += (report.empty() ? "" : "\n\n") + paragraph(700, std::string(1, c));
    const auto pieces = DeepResearchReport::chunk(report);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0], paragraph(700, "a"));
    EXPECT_EQ(pieces[2], paragraph(700, "c"));
    EXPECT_EQ(pieces[3], paragraph(700, "d") + kMarker);
}

TEST(DeepResearchReport, ACutParagraphEndsWithTheMarker) {
    // Counted in user-perceived characters: "e" with a combining accent is one.
    const std::string accented = "e\xCC\x81";
    const auto pieces =
        DeepResearchReport::chunk("intro\n\n" + paragraph(3000, accented) + "\n\nsources:");
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], "intro");
    // Each accented character is three bytes, so the kept 1200 take 3600 bytes. A cut made by
    // bytes or scalars would stop far earlier.
    EXPECT_EQ(pieces[1], paragraph(1200, accented) + kMarker);
    EXPECT_EQ(pieces[2], "sources:");

    // A cut paragraph that is also the last kept piece carries one marker, not two.
    std::string report;
    for (int i = 0; i < 3; ++i)
        report += paragraph(700) + "\n\n";
    // Two reasons for a marker meet on the fourth piece: its own 2000 characters are cut to 1200,
    // and the tail after it does not fit in four pieces.
    report += paragraph(2000, "z") + "\n\ntail";
    const auto kept = DeepResearchReport::chunk(report);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[3], paragraph(1200, "z") + kMarker);
}

}  // namespace
}  // namespace velnor
