#include "core/models/mention_spans.h"

#include <algorithm>

#include "core/platform/text/text.h"

namespace velnor {

namespace {

// Whether the token that ends at byte `end` ends there as a word: the text ends, or the next
// character is not a letter.
bool endsAsWord(std::string_view text, std::size_t end) {
    if (end >= text.size())
        return true;
    const auto next = static_cast<unsigned char>(text[end]);
    if (next < 0x80)
        return !((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'));
    const auto points = text::toCodePoints(text.substr(end, 4));
    return points.empty() || !text::isLetter(points.front());
}

}  // namespace

std::vector<MentionSpan> mentionSpans(std::string_view text,
                                      const std::vector<MessageMention>& mentions) {
    // A token typed in another normal form ("e" and a combining acute for "é") is the same
    // name: tokens are compared in NFC, over as many whole characters of the text as they have.
    struct Token {
        std::string text;
        std::string composed;
        std::size_t characters = 0;
    };
    std::vector<Token> tokens;
    for (const auto& mention : mentions)
        if (!mention.name.empty()) {
            auto token = mention.token();
            auto composed = text::nfc(token);
            const auto characters = text::graphemeCount(composed);
            tokens.push_back({std::move(token), std::move(composed), characters});
        }
    // Longest first, so a longer name wins where both start.
    std::ranges::stable_sort(tokens, [](const Token& a, const Token& b) {
        return a.characters > b.characters;
    });

    std::vector<MentionSpan> spans;
    // A token that starts or ends inside a user-perceived character is not the name: "@Ann"
    // followed by a combining accent reads "@Anń". Chips count whole characters, so a cut
    // character would also put them past the end of the text.
    std::vector<std::size_t> bounds;
    if (!tokens.empty())
        bounds = text::graphemeBoundaries(text);
    const auto isAscii = [](std::string_view part) {
        return std::ranges::all_of(part, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    std::size_t plainStart = 0;
    std::size_t at = 0;
    while (!tokens.empty() && (at = text.find('@', at)) != std::string_view::npos) {
        const auto first = std::ranges::lower_bound(bounds, at);
        std::size_t end = 0;
        const auto match = first == bounds.end() || *first != at
                               ? tokens.end()
                               : std::ranges::find_if(tokens, [&](const Token& token) {
                                     const auto index =
                                         static_cast<std::size_t>(first - bounds.begin()) +
                                         token.characters;
                                     if (index >= bounds.size())
                                         return false;
                                     end = bounds[index];
                                     const auto candidate = text.substr(at, end - at);
                                     const bool same =
                                         candidate == token.text ||
                                         (!(isAscii(candidate) && isAscii(token.text)) &&
                                          text::nfc(candidate) == token.composed);
                                     return same && endsAsWord(text, end);
                                 });
        if (match == tokens.end()) {
            ++at;
            continue;
        }
        if (at > plainStart)
            spans.push_back({std::string(text.substr(plainStart, at - plainStart)), false});
        spans.push_back({std::string(text.substr(at, end - at)), true});
        at = end;
        plainStart = at;
    }
    if (plainStart < text.size())
        spans.push_back({std::string(text.substr(plainStart)), false});
    return spans;
}

}  // namespace velnor
