#pragma once

// The small Markdown subset of an agent's structured answer: one block per non-blank line (a
// title, a section, a bullet, a numbered point or a paragraph) and bold runs between pairs of
// "**" inside a line. Nothing else is interpreted: a heading of three number signs, a bullet
// written with "*", a fenced code line or a link stay as written. Pure and total: any bytes give
// blocks (malformed UTF-8 reads as U+FFFD), the same text always the same blocks.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velnor::structured_markdown {

struct Block {
    enum class Kind { title, section, bullet, numbered, paragraph };
    Kind kind = Kind::paragraph;
    std::string marker;  // numbered: the one character before the full stop; empty otherwise
    std::string text;

    bool operator==(const Block&) const = default;
};

// Lines end at each line feed (a carriage return stays in its line). Each line is trimmed of
// space separators and tabs; a blank line gives no block. Then, first match wins: "## " section,
// "# " title, "- " bullet, a numeric character followed by "." numbered (its text trimmed again),
// anything else a paragraph. Positions count user-perceived characters.
std::vector<Block> parse(std::string_view text);

struct InlineRun {
    std::string text;
    bool isBold = false;

    bool operator==(const InlineRun&) const = default;
};

// The text split at every "**": parts at odd positions are bold, so an unpaired "**" makes the
// rest bold. Empty parts are dropped (they still count for the alternation).
std::vector<InlineRun> inlineRuns(std::string_view text);

// Extra space above a block beyond the body's spacing: none for the first block, 4 before a
// title, 9 before a section, none before the others.
int extraTopPadding(std::size_t offset, Block::Kind kind);

const char* kindName(Block::Kind kind);

}  // namespace velnor::structured_markdown
