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
    std::vector<std::string> tokens;
    for (const auto& mention : mentions)
        if (!mention.name.empty())
            tokens.push_back(mention.token());
    // Longest first, so a longer name wins where both start.
    std::ranges::sort(tokens, [](const auto& a, const auto& b) { return a.size() > b.size(); });

    std::vector<MentionSpan> spans;
    // A token that starts or ends inside a user-perceived character is not the name: "@Ann"
    // followed by a combining accent reads "@Anń". Chips count whole characters, so a cut
    // character would also put them past the end of the text.
    std::vector<std::size_t> bounds;
    if (!tokens.empty())
        bounds = text::graphemeBoundaries(text);
    const auto isBoundary = [&](std::size_t byte) { return std::ranges::binary_search(bounds, byte); };
    std::size_t plainStart = 0;
    std::size_t at = 0;
    while (!tokens.empty() && (at = text.find('@', at)) != std::string_view::npos) {
        const auto match = std::ranges::find_if(tokens, [&](const std::string& token) {
            return text.substr(at).starts_with(token) && endsAsWord(text, at + token.size()) &&
                   isBoundary(at) && isBoundary(at + token.size());
        });
        if (match == tokens.end()) {
            ++at;
            continue;
        }
        if (at > plainStart)
            spans.push_back({std::string(text.substr(plainStart, at - plainStart)), false});
        spans.push_back({*match, true});
        at += match->size();
        plainStart = at;
    }
    if (plainStart < text.size())
        spans.push_back({std::string(text.substr(plainStart)), false});
    return spans;
}

}  // namespace velnor
