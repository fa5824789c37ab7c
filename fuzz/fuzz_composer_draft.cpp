/*
 * Splits the input into a draft and mention names, normalises them, and traps if the result adds
 * mentions, places a chip range or offset outside the draft, or changes when normalised again.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/composer_draft.h"
#include "core/platform/text/text.h"

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

}  // namespace

// The input: a draft, then after each 0x00 byte a mentioned name; the first byte also picks the
// dismissed trigger's offset.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto zero = input.find('\0', start);
        // "Hi\0Bo\0" gives "Hi", "Bo" and an empty name. Even empty input gives one part, so
        // parts.front() below is valid.
        parts.push_back(input.substr(
            start, zero == std::string_view::npos ? std::string_view::npos : zero - start));
        if (zero == std::string_view::npos)
            break;
        start = zero + 1;
    }
    const auto draft = parts.front();
    std::vector<velnor::MessageMention> mentions;
    for (std::size_t i = 1; i < parts.size(); ++i)
        mentions.push_back({velnor::Uuid{}, std::string(parts[i])});
    // The byte is still part of the draft: "Hi" starts with 72, giving offset 8. That lies past
    // its two characters, so the result must not keep it.
    const std::optional<std::size_t> dismissed =
        size > 0 ? std::optional<std::size_t>(data[0] % 64) : std::nullopt;

    const auto result = velnor::normalizeDraft(draft, mentions, dismissed);
    const std::size_t characters = velnor::text::graphemeCount(draft);
    check(result.mentions.size() <= mentions.size());
    std::size_t end = 0;
    for (const auto& [from, to] : result.chipRanges) {
        // Ranges are half-open and count graphemes, not bytes; they may touch but not overlap.
        check(from >= end && from < to && to <= characters);
        end = to;
    }
    check(!result.dismissedTriggerOffset || *result.dismissedTriggerOffset < characters);
    // Normalising the result again changes nothing.
    check(velnor::normalizeDraft(draft, result.mentions, result.dismissedTriggerOffset) == result);
    return 0;
}
