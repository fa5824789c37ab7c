/*
 * Brings a request into its normal form and indexes it so that phrases can be found by character
 * position. Construction normalises the text, then maps bytes to characters and back, marks which
 * characters are letters or numbers, and finally records where each word starts. The searches
 * compare bytes but accept a hit only if it begins and ends on character boundaries. The word
 * index holds views into the text, so the text must not change once that index is built. Pure
 * ASCII takes shorter paths that skip the Unicode functions.
 */
#include "core/agents/policy/request_text.h"

#include <algorithm>
#include <cstring>

#include "core/platform/text/text.h"

namespace velnor {

namespace {
// Picks the sequence length from the lead byte and joins the payload bits. For "é" (C3 A9) that is
// (0x03 << 6) | 0x29 = 0xE9. Empty input gives 0, and a sequence cut short gives U+FFFD; neither
// counts as an ASCII letter or digit.
char32_t firstCodePoint(std::string_view s) {
    // The text is valid UTF-8: every platform text function returns it so.
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s.empty())
        return 0;
    if (b(0) < 0x80)
        return b(0);
    if (b(0) < 0xE0 && s.size() >= 2)
        return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    if (b(0) < 0xF0 && s.size() >= 3)
        return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    if (s.size() >= 4)
        return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    return 0xFFFD;
}

bool isLetterOrNumber(char32_t c) {
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return text::isLetter(c) || text::category(c) == text::Category::number;
}

bool isAscii(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool isAsciiWhiteSpace(char c) {
    // The range from tab to carriage return also covers line feed, vertical tab and form feed.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// ASCII is its own canonical composition, and its lower case stays ASCII: no Unicode tables are
// needed for the names, titles and most requests this reads.
std::string asciiNormalForm(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    bool pendingSpace = false;
    for (const char c : raw) {
        if (isAsciiWhiteSpace(c)) {
            // A space is only noted here and written before the next visible character. Leading
            // white space is dropped because out is still empty, and trailing white space because
            // nothing follows it: "  Fix \t It " becomes "fix it".
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace)
            out += ' ';
        pendingSpace = false;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}
}  // namespace

std::string requestNormalForm(std::string_view raw) {
    if (isAscii(raw))
        return asciiNormalForm(raw);
    std::string joined;
    for (const auto& piece : text::splitOnWhitespace(raw)) {
        if (!joined.empty())
            joined += ' ';
        joined += piece;
    }
    return text::lowercased(text::nfc(joined));
}

std::size_t characterCount(std::string_view text) {
    // Byte count equals character count for ASCII except at CR LF, which is a single cluster:
    // "a\r\nb" has 4 bytes but 3 characters.
    if (isAscii(text) && text.find("\r\n") == std::string_view::npos)
        return text.size();
    return text::graphemeCount(text);
}

RequestText::RequestText(std::string_view raw) : text_(requestNormalForm(raw)) {
    index();
}

void RequestText::index() {
    // One entry more than there are bytes, so that the end of the text is a valid boundary too.
    // For "é!" (3 bytes) the finished tables are atByte_ = {0, -1, 1, 2} and starts_ = {0, 2, 3}.
    atByte_.assign(text_.size() + 1, -1);
    if (isAscii(text_) && text_.find("\r\n") == std::string::npos) {
        // Every ASCII character is a cluster of its own, except CR LF.
        starts_.reserve(text_.size() + 1);
        wordy_.reserve(text_.size());
        for (std::uint32_t i = 0; i < text_.size(); ++i) {
            atByte_[i] = static_cast<std::int32_t>(i);
            starts_.push_back(i);
            wordy_.push_back(isLetterOrNumber(static_cast<unsigned char>(text_[i])));
        }
        atByte_[text_.size()] = static_cast<std::int32_t>(text_.size());
        starts_.push_back(static_cast<std::uint32_t>(text_.size()));
        // Must come after the end entry is pushed, because count() is starts_.size() - 1 and would
        // otherwise miss the last character.
        indexWords();
        return;
    }
    std::uint32_t at = 0;
    for (const auto& g : text::graphemes(text_)) {
        atByte_[at] = static_cast<std::int32_t>(starts_.size());
        starts_.push_back(at);
        wordy_.push_back(isLetterOrNumber(firstCodePoint(g)));
        at += static_cast<std::uint32_t>(g.size());
    }
    // Graphemes of valid UTF-8 cover it exactly; guard anyway so offsets never run past it.
    if (at != text_.size())
        text_.resize(at);
    atByte_.resize(text_.size() + 1);
    // Read before the end entry is pushed: at this point starts_.size() is exactly the number of
    // characters.
    atByte_[text_.size()] = static_cast<std::int32_t>(starts_.size());
    starts_.push_back(at);
    indexWords();
}

void RequestText::indexWords() {
    const std::string_view text(text_);
    for (std::size_t i = 0; i < count();) {
        if (!wordy_[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < count() && wordy_[end])
            ++end;
        // Runs are visited from left to right, so each position list is ascending, which the
        // binary search in boundedOccurrence relies on. For "fix the fix" the key "fix" maps to
        // {0, 8}.
        wordStarts_[text.substr(starts_[i], starts_[end] - starts_[i])].push_back(
            static_cast<std::uint32_t>(i));
        i = end;
    }
}

// Out-of-range arguments are clamped, not refused: a `to` below `from` gives an empty view, and
// one past the end stops at the end. The view points into text_ and is valid only as long as this
// object.
std::string_view RequestText::slice(std::size_t from, std::size_t to) const {
    const std::size_t n = count();
    from = std::min(from, n);
    to = std::min(std::max(to, from), n);
    return std::string_view(text_).substr(starts_[from], starts_[to] - starts_[from]);
}

std::optional<std::size_t> RequestText::characterAtByte(std::size_t byteOffset) const {
    // The offset just past the last byte is accepted and yields count(), so the end of a match can
    // be converted as well as its start.
    if (byteOffset >= atByte_.size() || atByte_[byteOffset] < 0)
        return std::nullopt;
    return static_cast<std::size_t>(atByte_[byteOffset]);
}

std::optional<std::pair<std::size_t, std::size_t>> RequestText::find(std::string_view needle,
                                                                     std::size_t fromByte) const {
    if (needle.empty())
        return std::nullopt;
    // memmem outruns a first-byte scan when the needle's first letter is common in the text.
    const auto next = [&](std::size_t from) -> std::size_t {
        if (from >= text_.size())
            return std::string_view::npos;
        const void* hit =
            ::memmem(text_.data() + from, text_.size() - from, needle.data(), needle.size());
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data())
                   : std::string_view::npos;
    };
    for (std::size_t b = next(fromByte); b != std::string_view::npos; b = next(b + 1)) {
        const auto begin = atByte_[b];
        // The hit lies wholly inside the text, so this index is at most text_.size(), which has an
        // entry. A hit for "x" on an "x" followed by a combining accent ends inside a cluster,
        // reads -1 here and is passed over.
        const auto end = atByte_[b + needle.size()];
        if (begin >= 0 && end >= 0)
            return std::pair{static_cast<std::size_t>(begin),
                             static_cast<std::size_t>(end - begin)};
    }
    return std::nullopt;
}

std::optional<std::size_t> RequestText::boundedOccurrence(std::string_view needle,
                                                          std::size_t from) const {
    if (from >= count() || needle.empty())
        return std::nullopt;
    const auto isAsciiAlnum = [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    };
    // The index is usable only if the needle starts with an ASCII letter or digit. Because words
    // are maximal runs, a hit at a word start already has its left boundary, and only the right
    // one remains to be checked.
    if (isAscii(needle) && isAsciiAlnum(needle.front())) {
        std::size_t wordLength = 0;
        while (wordLength < needle.size() && isAsciiAlnum(needle[wordLength]))
            ++wordLength;
        const auto found = wordStarts_.find(needle.substr(0, wordLength));
        if (found == wordStarts_.end())
            return std::nullopt;
        const auto& positions = found->second;
        for (auto it = std::lower_bound(positions.begin(), positions.end(), from);
             it != positions.end(); ++it) {
            const std::uint32_t p = *it;
            const std::size_t begin = starts_[p];
            const std::size_t end = begin + needle.size();
            // The length test has to come first, since it keeps the atByte_ lookup within the
            // table.
            if (end > text_.size() || text_.compare(begin, needle.size(), needle) != 0 ||
                atByte_[end] < 0)
                continue;
            const auto after = static_cast<std::size_t>(atByte_[end]);
            // For "fix bug" in "prefix bug, fix bugs, fix bug" the index offers characters 12 and
            // 22. At 12 the next character is the "s" of "bugs", so it is rejected, and 22 is
            // returned because the text ends there.
            if (after >= count() || !wordy_[after])
                return p;
        }
        return std::nullopt;
    }
    // Other needles, such as "#tag", search the bytes and need both neighbours checked: "a#tag" is
    // no match because "a" touches it.
    std::size_t fromByte = starts_[from];
    while (auto found = find(needle, fromByte)) {
        const auto [p, k] = *found;
        const bool before = p == 0 || !wordy_[p - 1];
        const bool after = p + k >= count() || !wordy_[p + k];
        if (before && after)
            return p;
        // Restarts one byte after the rejected start, not after the whole match, so overlapping
        // candidates are still seen. The offset always grows, so the loop ends.
        fromByte = starts_[p] + 1;
    }
    return std::nullopt;
}

// Neighbours are ignored here, unlike in boundedOccurrence: "art" is found in "start" at character
// 2.
std::optional<std::size_t> RequestText::literalOccurrence(std::string_view needle) const {
    if (const auto found = find(needle, 0))
        return found->first;
    return std::nullopt;
}

}  // namespace velnor
