#include "core/models/composer_triggers.h"

#include <algorithm>

#include "core/models/mention_spans.h"
#include "core/platform/text/text.h"

namespace velnor::composer_triggers {

namespace {

constexpr long kLookBack = 40;

bool isBlank(const std::string& grapheme) {
    const auto points = text::toCodePoints(grapheme);
    return !points.empty() &&
           (text::isWhitespace(points.front()) || text::isNewline(points.front()));
}

std::string joined(const std::vector<std::string>& pieces, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to && i < pieces.size(); ++i)
        out += pieces[i];
    return out;
}

bool isAscii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Case folded for matching; ASCII, the usual case of names and roles, without the Unicode tables.
std::string folded(std::string_view text) {
    if (isAscii(text)) {
        std::string out(text);
        for (auto& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    return text::nfc(text::lowercased(text));
}

// Whether `text` begins with `prefix` by whole characters: a prefix that ends inside one (a
// letter whose combining mark follows) does not count. Both are folded, so bytes compare.
bool beginsWith(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix))
        return false;
    if (prefix.size() == text.size())
        return true;
    const auto next = static_cast<unsigned char>(text[prefix.size()]);
    if (next < 0x80 && next != '\n')
        return true;  // nothing in ASCII joins the character before it, but LF after CR
    return std::ranges::binary_search(text::graphemeBoundaries(text), prefix.size());
}

}  // namespace

std::optional<Trigger> activeTrigger(std::string_view text, long caretOffset) {
    const auto characters = text::graphemes(text);
    const auto count = static_cast<long>(characters.size());
    if (caretOffset < 1 || caretOffset > count)
        return std::nullopt;
    const long floor = std::max(caretOffset - kLookBack, 0L);
    for (long i = caretOffset - 1; i >= floor; --i) {
        const auto& character = characters[static_cast<std::size_t>(i)];
        if (isBlank(character))
            return std::nullopt;
        if (character != "@" && character != "/")
            continue;
        if (i > 0 && !isBlank(characters[static_cast<std::size_t>(i - 1)]))
            return std::nullopt;
        return Trigger{character == "@" ? Trigger::Kind::mention : Trigger::Kind::slash,
                       joined(characters, static_cast<std::size_t>(i) + 1,
                              static_cast<std::size_t>(caretOffset)),
                       static_cast<std::size_t>(i)};
    }
    return std::nullopt;
}

std::string replacingTrigger(std::string_view text, long symbolOffset, long caretOffset,
                             std::string_view replacement) {
    const auto characters = text::graphemes(text);
    if (symbolOffset < 0 || caretOffset < symbolOffset ||
        caretOffset > static_cast<long>(characters.size()))
        return std::string(text);
    return joined(characters, 0, static_cast<std::size_t>(symbolOffset)) +
           std::string(replacement) +
           joined(characters, static_cast<std::size_t>(caretOffset), characters.size());
}

std::optional<int> score(std::string_view candidate, std::string_view query) {
    if (query.empty())
        return 0;
    const std::string c = folded(candidate);
    const std::string q = folded(query);
    if (beginsWith(c, q))
        return 100;
    std::size_t start = 0;
    while (start <= c.size()) {
        const auto space = c.find(' ', start);
        const std::string_view word(c.data() + start,
                                    (space == std::string::npos ? c.size() : space) - start);
        if (!word.empty() && beginsWith(word, q))
            return 80;
        if (space == std::string::npos)
            break;
        start = space + 1;
    }
    if (isAscii(c) && isAscii(q)) {
        // Characters in order; in ASCII every byte is one.
        std::size_t at = 0;
        for (const char character : q) {
            at = c.find(character, at);
            if (at == std::string::npos)
                return std::nullopt;
            ++at;
        }
        return 40;
    }
    const auto have = text::graphemes(c);
    const auto want = text::graphemes(q);
    std::size_t at = 0;
    for (const auto& character : want) {
        while (at < have.size() && have[at] != character)
            ++at;
        if (at == have.size())
            return std::nullopt;
        ++at;
    }
    return 40;
}

std::optional<int> best(const std::vector<std::string>& candidates, std::string_view query) {
    std::optional<int> top;
    for (const auto& candidate : candidates)
        if (const auto s = score(candidate, query); s && (!top || *s > *top))
            top = s;
    return top;
}

std::vector<WorkspaceMember> projectedRoster(const std::vector<WorkspaceMember>& members) {
    static const Uuid coordinatorID = Uuid::fromLiteral(kCoordinatorMemberID);
    return projectedRoster(members, coordinatorID);
}

std::vector<WorkspaceMember> projectedRoster(const std::vector<WorkspaceMember>& members,
                                             const Uuid& coordinatorID) {
    const auto coordinator = std::ranges::find_if(
        members, [&](const WorkspaceMember& m) { return m.id == coordinatorID && m.isAgent; });
    if (coordinator == members.end())
        return members;
    std::vector<WorkspaceMember> roster;
    roster.reserve(members.size());
    roster.push_back(*coordinator);
    roster.front().name = std::string(kCoordinatorMentionName);
    roster.front().role = std::string(kCoordinatorMentionRole);
    for (auto it = members.begin(); it != members.end(); ++it)
        if (it != coordinator)
            roster.push_back(*it);
    return roster;
}

std::vector<WorkspaceMember> mentionCandidates(const std::vector<WorkspaceMember>& members,
                                               std::string_view query, std::size_t limit) {
    if (query.empty())
        return {members.begin(),
                members.begin() + static_cast<std::ptrdiff_t>(std::min(limit, members.size()))};
    std::vector<std::pair<int, const WorkspaceMember*>> scored;
    for (const auto& member : members)
        if (const auto s = best({member.name, member.role}, query))
            scored.emplace_back(*s, &member);
    std::ranges::stable_sort(scored, std::greater<>(),
                             &std::pair<int, const WorkspaceMember*>::first);
    std::vector<WorkspaceMember> result;
    for (std::size_t i = 0; i < scored.size() && i < limit; ++i)
        result.push_back(*scored[i].second);
    return result;
}

std::vector<ChipRange> mentionChipRanges(std::string_view text,
                                         const std::vector<MessageMention>& mentions) {
    std::vector<ChipRange> ranges;
    if (mentions.empty())
        return ranges;
    int position = 0;
    for (const auto& span : mentionSpans(text, mentions)) {
        // The editor counts UTF-16 units: two for a character beyond the basic plane.
        int units = 0;
        for (const char32_t point : text::toCodePoints(span.text))
            units += point > 0xFFFF ? 2 : 1;
        if (span.isMention)
            ranges.push_back({position, position + units});
        position += units;
    }
    return ranges;
}

}  // namespace velnor::composer_triggers
