/*
 * Walks the text's mention spans once, turning byte positions into character offsets for the chips
 * and collecting the tokens found. Those tokens then decide which mentions survive, and the
 * dismissed trigger is checked against the same character boundaries.
 */
#include "core/models/composer_draft.h"

#include <algorithm>
#include <set>
#include <string>

#include "core/models/mention_spans.h"
#include "core/platform/text/text.h"

namespace velnor {

DraftNormalization normalizeDraft(std::string_view input,
                                  const std::vector<MessageMention>& mentions,
                                  std::optional<std::size_t> dismissedTriggerOffset) {
    // Declared outside the block because input may become a view of it for the rest of the
    // function.
    std::string repaired;
    if (!text::isValidUtf8(input)) {
        repaired = text::fromCodePoints(text::toCodePoints(input));
        input = repaired;
    }
    DraftNormalization out;
    // Offsets count the text's own characters: a span's characters counted alone may differ.
    const auto bounds = text::graphemeBoundaries(input);
    // In "é@a", with é as two bytes, the boundaries are 0, 2, 3, 4, so byte 2 gives character 1.
    const auto characterAt = [&](std::size_t byte) {
        return static_cast<std::size_t>(std::ranges::lower_bound(bounds, byte) - bounds.begin());
    };
    const std::size_t characters = bounds.size() - 1;
    std::set<std::string> standing;
    std::size_t byte = 0;
    for (const auto& span : mentionSpans(input, mentions)) {
        if (span.isMention) {
            standing.insert(text::nfc(span.text));  // the token may stand in another form
            out.chipRanges.emplace_back(characterAt(byte), characterAt(byte + span.text.size()));
        }
        byte += span.text.size();
    }
    for (const auto& mention : mentions)
        if (standing.contains(text::nfc(mention.token())))
            out.mentions.push_back(mention);

    // The range check keeps bounds[at + 1] within the boundaries, whose last entry is the text's
    // end.
    if (dismissedTriggerOffset && *dismissedTriggerOffset < characters) {
        const std::size_t at = *dismissedTriggerOffset;
        const auto character = input.substr(bounds[at], bounds[at + 1] - bounds[at]);
        if (character == "@" || character == "/")
            out.dismissedTriggerOffset = dismissedTriggerOffset;
    }
    return out;
}

}  // namespace velnor
