/*
 * Reduces text to a folded form and searches in that form, keeping for each folded byte the range
 * of the original character behind it. A matcher folds its query once at construction; a search
 * then folds the text, looks for the query as plain bytes, and maps hits back through those
 * origins. Pure ASCII text skips the full folding when only a yes or no, or the folded string
 * alone, is needed.
 */
#include "core/platform/text/folded_match.h"

#include "core/platform/text/search_fold.h"

#include <unicode/utf8.h>

namespace velnor::text {

namespace {

bool isAscii(std::string_view text) {
    // The cast matters where char is signed: byte 0xC3 would read as -61 and pass for ASCII.
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

void appendUtf8(std::string& out, UChar32 c) {
    char buffer[U8_MAX_LENGTH];
    std::int32_t length = 0;
    // Set by U8_APPEND when the value is no encodable code point, such as a surrogate; nothing is
    // appended then.
    UBool error = false;
    U8_APPEND(reinterpret_cast<std::uint8_t*>(buffer), length, U8_MAX_LENGTH, c, error);
    if (!error)
        out.append(buffer, static_cast<std::size_t>(length));
}

// Appends the folded form of one code point: the same folding the sidebar's channel filter uses,
// so a name the filter finds is found, and marked, here too.
void foldInto(std::string& out, UChar32 c) {
    std::string one;
    appendUtf8(one, c);
    out += searchFolded(one);
}

}  // namespace

FoldedText fold(std::string_view text) {
    FoldedText result;
    result.text.reserve(text.size());
    result.origin.reserve(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t start = i;
        UChar32 c = 0;
        // Moves i past the whole sequence. Malformed bytes give a negative c, which is folded as
        // U+FFFD while its origin still covers the bytes read.
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            c = 0xFFFD;
        const std::size_t before = result.text.size();
        if (c < 0x80)
            result.text.push_back(asciiLower(static_cast<char>(c)));
        else
            foldInto(result.text, c);
        const MatchRange origin{static_cast<std::size_t>(start), static_cast<std::size_t>(i)};
        // Adds one origin per byte just appended, so text and origin stay equally long and share
        // indexes. A character that folds to several bytes repeats its range; one that folds to
        // nothing adds none.
        result.origin.insert(result.origin.end(), result.text.size() - before, origin);
    }
    return result;
}

std::string foldedForMatching(std::string_view text) {
    if (!isAscii(text))
        return fold(text).text;
    std::string out(text);
    for (char& c : out)
        c = asciiLower(c);
    return out;
}

FoldedMatcher::FoldedMatcher(std::string_view query) : folded_(fold(query).text) {}

bool FoldedMatcher::matches(std::string_view text) const {
    if (folded_.empty() || text.size() < folded_.size() / 4)
        return false;
    if (isAscii(text)) {
        // Folding ASCII is lower-casing, byte for byte.
        const std::size_t n = folded_.size();
        if (text.size() < n)
            return false;
        // Written as i + n so that text[i + k] stays in range. For "ana" in "Banana", i = 0 fails
        // on the first byte and i = 1 matches.
        for (std::size_t i = 0; i + n <= text.size(); ++i) {
            if (asciiLower(text[i]) != folded_[0])
                continue;
            std::size_t k = 1;
            while (k < n && asciiLower(text[i + k]) == folded_[k])
                ++k;
            if (k == n)
                return true;
        }
        return false;
    }
    return fold(text).text.find(folded_) != std::string::npos;
}

std::vector<MatchRange> FoldedMatcher::find(std::string_view text, std::size_t limit) const {
    std::vector<MatchRange> ranges;
    if (folded_.empty())
        return ranges;
    const FoldedText folded = fold(text);
    std::size_t from = 0;
    while (from < folded.text.size()) {
        const std::size_t at = folded.text.find(folded_, from);
        if (at == std::string::npos)
            break;
        const std::size_t end = at + folded_.size();
        // In "Café", é takes bytes 3 to 5 and folds to "e", so a query "cafe" ends at folded byte
        // 3 and yields 0 to 5.
        MatchRange range{folded.origin[at].begin, folded.origin[end - 1].end};
        // A match that starts or ends inside one original character widens to the whole of it;
        // the next search starts past that character so ranges never overlap.
        if (!ranges.empty() && range.begin < ranges.back().end)
            range.begin = ranges.back().end;
        if (range.begin < range.end)
            ranges.push_back(range);
        // A limit of 0 means no limit.
        if (limit != 0 && ranges.size() >= limit)
            break;
        std::size_t next = end;
        while (next < folded.text.size() && folded.origin[next].begin < range.end)
            ++next;
        from = next;
    }
    return ranges;
}

}  // namespace velnor::text
