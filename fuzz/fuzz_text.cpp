#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/platform/text/text.h"

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace text = velnor::text;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // Decoding replaces malformed bytes and changes nothing else.
    const std::string clean = text::fromCodePoints(text::toCodePoints(input));
    check(text::isValidUtf8(clean));
    check(text::isValidUtf8(input) == (clean == input));

    // Graphemes partition the text.
    const auto clusters = text::graphemes(input);
    check(clusters.size() == text::graphemeCount(input));
    std::string joined;
    for (const auto& cluster : clusters)
        joined += cluster;
    check(joined == clean);
    const std::string prefix = text::prefixGraphemes(input, clusters.size() / 2);
    check(clean.compare(0, prefix.size(), prefix) == 0);

    // A cut to at most some code points ends on a code point, within the look-back of the limit,
    // and where a character ends whenever it backs up at all.
    const std::size_t codePoints = text::codePointCount(input);
    const std::size_t maxCodePoints = codePoints - codePoints / 3;
    constexpr std::size_t lookBack = 4;
    const std::size_t limit = text::codePointPrefixLength(input, maxCodePoints);
    const std::size_t kept = text::boundedPrefixLength(input, maxCodePoints, lookBack);
    check(kept <= limit && limit <= input.size());
    check(text::codePointPrefixLength(input, text::codePointCount(input.substr(0, kept))) == kept);
    check(text::codePointCount(input.substr(kept, limit - kept)) <= lookBack);
    if (limit == input.size())
        check(kept == input.size());
    if (kept < limit) {
        const auto bounds = text::graphemeBoundaries(input);
        check(kept > 0 && std::binary_search(bounds.begin(), bounds.end(), kept));
    }

    const std::string composed = text::nfc(input);
    check(text::nfc(composed) == composed);
    check(text::isValidUtf8(text::caseFolded(input)));
    check(text::isValidUtf8(text::uppercased(input)));
    const std::string trimmed = text::trimmed(input);
    check(text::trimmed(trimmed) == trimmed);
    for (const auto& piece : text::splitOnWhitespace(input))
        check(!piece.empty());
    (void)text::localizedContains(input, "e");
    (void)text::localizedCompare(input, "e");

    // Every byte lies in exactly one single-character match, at its own offset.
    static const text::Regex anyCharacter = text::Regex::compileOrDie("(.)", text::Regex::dotAll);
    std::size_t covered = 0;
    for (const auto& match : anyCharacter.allMatches(input)) {
        check(match.offset == covered);
        check(match.groups.size() == 1 && match.groups[0]->size() == match.length);
        covered += match.length;
    }
    check(covered == input.size());

    // Patterns from data compile or are refused; they are not run, as some backtrack for ages.
    (void)text::Regex::compile(input, text::Regex::caseInsensitive);
    return 0;
}
