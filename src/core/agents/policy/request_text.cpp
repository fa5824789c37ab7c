#include "core/agents/policy/request_text.h"

#include "core/platform/text/text.h"

namespace velnor {

namespace {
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
}  // namespace

std::string requestNormalForm(std::string_view raw) {
    std::string joined;
    for (const auto& piece : text::splitOnWhitespace(raw)) {
        if (!joined.empty())
            joined += ' ';
        joined += piece;
    }
    return text::lowercased(text::nfc(joined));
}

RequestText::RequestText(std::string_view raw) : text_(requestNormalForm(raw)) {
    index();
}

RequestText RequestText::fromNormalForm(std::string normalForm) {
    RequestText out;
    out.text_ = std::move(normalForm);
    out.index();
    return out;
}

void RequestText::index() {
    atByte_.assign(text_.size() + 1, -1);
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
    atByte_[text_.size()] = static_cast<std::int32_t>(starts_.size());
    starts_.push_back(at);
}

std::string_view RequestText::slice(std::size_t from, std::size_t to) const {
    const std::size_t n = count();
    from = std::min(from, n);
    to = std::min(std::max(to, from), n);
    return std::string_view(text_).substr(starts_[from], starts_[to] - starts_[from]);
}

std::optional<std::size_t> RequestText::characterAtByte(std::size_t byteOffset) const {
    if (byteOffset >= atByte_.size() || atByte_[byteOffset] < 0)
        return std::nullopt;
    return static_cast<std::size_t>(atByte_[byteOffset]);
}

std::optional<std::pair<std::size_t, std::size_t>> RequestText::find(std::string_view needle,
                                                                     std::size_t fromByte) const {
    if (needle.empty())
        return std::nullopt;
    const std::string_view haystack(text_);
    for (std::size_t b = haystack.find(needle, fromByte); b != std::string_view::npos;
         b = haystack.find(needle, b + 1)) {
        const auto begin = atByte_[b];
        const auto end = atByte_[b + needle.size()];
        if (begin >= 0 && end >= 0)
            return std::pair{static_cast<std::size_t>(begin),
                             static_cast<std::size_t>(end - begin)};
    }
    return std::nullopt;
}

std::optional<std::size_t> RequestText::boundedOccurrence(std::string_view needle,
                                                          std::size_t from) const {
    if (from >= count())
        return std::nullopt;
    std::size_t fromByte = starts_[from];
    while (auto found = find(needle, fromByte)) {
        const auto [p, k] = *found;
        const bool before = p == 0 || !wordy_[p - 1];
        const bool after = p + k >= count() || !wordy_[p + k];
        if (before && after)
            return p;
        fromByte = starts_[p] + 1;
    }
    return std::nullopt;
}

std::optional<std::size_t> RequestText::literalOccurrence(std::string_view needle) const {
    if (const auto found = find(needle, 0))
        return found->first;
    return std::nullopt;
}

}  // namespace velnor
