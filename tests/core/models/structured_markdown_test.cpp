/*
 * Checks a small Markdown dialect through three functions: parse turns text into one block for
 * each line that isn't blank, inlineRuns splits a text into plain and bold pieces, and
 * extraTopPadding gives the extra space above a block. The first two run through tables of input
 * and expected output, compared by value. A failure prints the case's name or text and the loop
 * goes on, so one run shows each case that broke.
 */
#include "core/models/structured_markdown.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

using structured_markdown::Block;
using structured_markdown::InlineRun;
using K = Block::Kind;

// One input with the blocks it must give. A block is written as kind, numeral, text, so "1. Ship"
// is {K::numbered, "1", "Ship"}; the middle part stays empty for the other kinds.
struct ParseCase {
    const char* name;
    std::string text;
    std::vector<Block> blocks;
};

TEST(StructuredMarkdown, ParsesEachLineIntoOneBlockByItsFirstMarker) {
    // Spaces and tabs around the line go before its marker is looked for, so "# " shrinks to "#"
    // and ends up a paragraph. Title, section and bullet markers take exactly one space with them:
    // "-  two" keeps " two". A numeral needs no space after its full stop, and its text is trimmed
    // once more. Just one character may stand before that full stop, which is why "12. Word" isn't
    // numbered.
    const std::vector<ParseCase> cases = {
        {"empty", "", {}},
        {"blank lines and spaces", "\n  \n\t \t\n\u00a0\u3000\n", {}},
        {"every kind",
         "# Plan\n## Risks\n- Budget\n1. Ship\nPlain",
         {{K::title, "", "Plan"},
          {K::section, "", "Risks"},
          {K::bullet, "", "Budget"},
          {K::numbered, "1", "Ship"},
          {K::paragraph, "", "Plain"}}},
        {"numbered without space", "3.Word", {{K::numbered, "3", "Word"}}},
        {"numbered marker alone", "7.", {{K::numbered, "7", ""}}},
        {"numbered text trimmed again", "2.  \t Go  ", {{K::numbered, "2", "Go"}}},
        {"two digits are a paragraph", "12. Word", {{K::paragraph, "", "12. Word"}}},
        {"non-ASCII numeral", "\u0663. Three", {{K::numbered, "\u0663", "Three"}}},
        {"roman numeral", "\u2167.x", {{K::numbered, "\u2167", "x"}}},
        {"mark without space",
         "#Word\n-Word",
         {{K::paragraph, "", "#Word"}, {K::paragraph, "", "-Word"}}},
        {"marker alone is trimmed to a paragraph",
         "# \n- \n#",
         {{K::paragraph, "", "#"}, {K::paragraph, "", "-"}, {K::paragraph, "", "#"}}},
        {"three number signs", "### Deep", {{K::paragraph, "", "### Deep"}}},
        {"other list marks, quotes, code and rules stay",
         "* a\n+ b\n> c\n```\n---\n| t |",
         {{K::paragraph, "", "* a"},
          {K::paragraph, "", "+ b"},
          {K::paragraph, "", "> c"},
          {K::paragraph, "", "```"},
          {K::paragraph, "", "---"},
          {K::paragraph, "", "| t |"}}},
        {"extra spaces after a marker stay",
         "#   Wide\n-  two",
         {{K::title, "", "  Wide"}, {K::bullet, "", " two"}}},
        {"carriage return stays in the line",
         "# Title\r\nText\r",
         {{K::title, "", "Title\r"}, {K::paragraph, "", "Text\r"}}},
        {"indented markers count", "  \t## Indented", {{K::section, "", "Indented"}}},
        {"same digit not renumbered",
         "1. a\n1. b\n1. c",
         {{K::numbered, "1", "a"}, {K::numbered, "1", "b"}, {K::numbered, "1", "c"}}},
        // A combining mark joins the space or full stop before it: the marker is no longer there.
        {"combining mark after the marker",
         "- \u0301x\n1.\u0301x",
         {{K::paragraph, "", "- \u0301x"}, {K::paragraph, "", "1.\u0301x"}}},
        {"digit with a combining mark is one character",
         "1\u0301. x",
         {{K::numbered, "1\u0301", "x"}}},
        {"letters are not numbers", "a. x", {{K::paragraph, "", "a. x"}}},
        {"malformed bytes read as replacement characters",
         std::string("- \xff\xfe ok"),
         {{K::bullet, "", "\ufffd\ufffd ok"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(structured_markdown::parse(c.text), c.blocks) << c.name;
}

TEST(StructuredMarkdown, BoldRunsAlternateAtEveryPairOfAsterisks) {
    // Each "**" flips between plain and bold, and empty pieces are dropped: "****" leaves nothing.
    // In "***" the first two asterisks are the mark and the third is bold text. An unclosed pair
    // makes the rest bold.
    const std::vector<std::pair<std::string, std::vector<InlineRun>>> cases = {
        {"", {}},
        {"plain *one* _two_ `three`", {{"plain *one* _two_ `three`", false}}},
        {"a **b** c", {{"a ", false}, {"b", true}, {" c", false}}},
        {"**lead", {{"lead", true}}},
        {"a **rest", {{"a ", false}, {"rest", true}}},
        {"x** **y", {{"x", false}, {" ", true}, {"y", false}}},
        {"****", {}},
        {"***", {{"*", true}}},
    };
    for (const auto& [text, runs] : cases)
        EXPECT_EQ(structured_markdown::inlineRuns(text), runs) << text;
}

TEST(StructuredMarkdown, ExtraSpaceAboveABlockDependsOnItsKindButNotForTheFirst) {
    // Position wins over kind: a title gets 0 at index 0 but 4 at index 1.
    EXPECT_EQ(structured_markdown::extraTopPadding(0, K::title), 0);
    EXPECT_EQ(structured_markdown::extraTopPadding(1, K::title), 4);
    EXPECT_EQ(structured_markdown::extraTopPadding(1, K::section), 9);
    EXPECT_EQ(structured_markdown::extraTopPadding(3, K::bullet), 0);
}

}  // namespace
}  // namespace velnor
