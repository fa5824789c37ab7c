#include "core/models/structured_markdown.h"

#include "core/platform/text/text.h"

namespace velnor::structured_markdown {

namespace {

// The space separators (Unicode category Zs) and the horizontal tab, the only characters a line
// is trimmed of; line breaks, a carriage return among them, stay.
constexpr bool isSpaceOrTab(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// The scalar starting at `at` of valid UTF-8 and its length in bytes.
char32_t decodeAt(std::string_view s, std::size_t at, std::size_t& length) {
    const auto b = static_cast<unsigned char>(s[at]);
    if (b < 0x80) {
        length = 1;
        return b;
    }
    const int n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    char32_t c = b & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (int i = 1; i < n; ++i)
        c = (c << 6) | (static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]) & 0x3F);
    length = static_cast<std::size_t>(n);
    return c;
}

// The start of the scalar that ends right before `end` in valid UTF-8.
std::size_t scalarStartBefore(std::string_view s, std::size_t end) {
    std::size_t at = end - 1;
    while (at > 0 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

std::string_view trimSpacesAndTabs(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t length = 0;
        if (!isSpaceOrTab(decodeAt(s, begin, length)))
            break;
        begin += length;
    }
    std::size_t end = s.size();
    while (end > begin) {
        const std::size_t at = scalarStartBefore(s, end);
        std::size_t length = 0;
        if (!isSpaceOrTab(decodeAt(s, at, length)))
            break;
        end = at;
    }
    return s.substr(begin, end - begin);
}

// Whether a user-perceived character begins at byte `at` of the line: true at either end and
// before any ASCII byte that follows an ASCII byte other than a carriage return; otherwise the
// grapheme rules decide (a combining mark joins the character before it).
bool characterBoundaryAt(std::string_view line, std::size_t at) {
    if (at == 0 || at >= line.size())
        return true;
    const auto before = static_cast<unsigned char>(line[at - 1]);
    const auto next = static_cast<unsigned char>(line[at]);
    if (before < 0x80 && next < 0x80 && before != '\r')
        return true;
    const std::size_t from = before < 0x80 ? at - 1 : scalarStartBefore(line, at);
    // The first character from the scalar before the boundary: it ends at `at` exactly when a
    // character begins there. Graphemes this long do not occur in text people write.
    const auto window = line.substr(from, 64);
    return text::prefixGraphemes(window, 1).size() == at - from;
}

bool beginsWith(std::string_view line, std::string_view marker) {
    return line.starts_with(marker) && characterBoundaryAt(line, marker.size());
}

// The line's first character, when the second is "." on its own: the marker and where the
// point's text begins.
bool numberedMarker(std::string_view line, std::string& marker, std::size_t& rest) {
    if (line.size() < 2)
        return false;
    const auto first = static_cast<unsigned char>(line[0]);
    if (first < 0x80 && (first < '0' || first > '9'))
        return false;
    if (first < 0x80 && static_cast<unsigned char>(line[1]) < 0x80) {
        if (line[1] != '.' || !characterBoundaryAt(line, 2))
            return false;
        marker.assign(1, line[0]);
        rest = 2;
        return true;
    }
    const auto characters = text::graphemes(line.substr(0, 128));
    if (characters.size() < 2 || characters[1] != ".")
        return false;
    std::size_t length = 0;
    if (text::category(decodeAt(characters[0], 0, length)) != text::Category::number)
        return false;
    rest = characters[0].size() + 1;
    if (!characterBoundaryAt(line, rest))
        return false;
    marker = characters[0];
    return true;
}

Block classify(std::string_view line) {
    using K = Block::Kind;
    if (beginsWith(line, "## "))
        return {K::section, {}, std::string(line.substr(3))};
    if (beginsWith(line, "# "))
        return {K::title, {}, std::string(line.substr(2))};
    if (beginsWith(line, "- "))
        return {K::bullet, {}, std::string(line.substr(2))};
    std::string marker;
    std::size_t rest = 0;
    if (numberedMarker(line, marker, rest))
        return {K::numbered, std::move(marker), std::string(trimSpacesAndTabs(line.substr(rest)))};
    return {K::paragraph, {}, std::string(line)};
}

}  // namespace

std::vector<Block> parse(std::string_view input) {
    // Malformed bytes read as U+FFFD, so every block holds valid UTF-8.
    std::string repaired;
    if (!text::isValidUtf8(input)) {
        repaired = text::fromCodePoints(text::toCodePoints(input));
        input = repaired;
    }
    std::vector<Block> blocks;
    std::size_t start = 0;
    while (start <= input.size()) {
        const std::size_t feed = input.find('\n', start);
        const std::size_t end = feed == std::string_view::npos ? input.size() : feed;
        const auto line = trimSpacesAndTabs(input.substr(start, end - start));
        if (!line.empty())
            blocks.push_back(classify(line));
        if (feed == std::string_view::npos)
            break;
        start = feed + 1;
    }
    return blocks;
}

std::vector<InlineRun> inlineRuns(std::string_view text) {
    std::vector<InlineRun> runs;
    bool bold = false;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find("**", start);
        const std::size_t end = at == std::string_view::npos ? text.size() : at;
        if (end > start)
            runs.push_back({std::string(text.substr(start, end - start)), bold});
        if (at == std::string_view::npos)
            break;
        bold = !bold;
        start = at + 2;
    }
    return runs;
}

int extraTopPadding(std::size_t offset, Block::Kind kind) {
    if (offset == 0)
        return 0;
    switch (kind) {
        case Block::Kind::title:
            return 4;
        case Block::Kind::section:
            return 9;
        case Block::Kind::bullet:
        case Block::Kind::numbered:
        case Block::Kind::paragraph:
            return 0;
    }
    return 0;
}

const char* kindName(Block::Kind kind) {
    switch (kind) {
        case Block::Kind::title:
            return "title";
        case Block::Kind::section:
            return "section";
        case Block::Kind::bullet:
            return "bullet";
        case Block::Kind::numbered:
            return "numbered";
        case Block::Kind::paragraph:
            return "paragraph";
    }
    return "paragraph";
}

}  // namespace velnor::structured_markdown
