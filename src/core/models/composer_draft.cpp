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
    std::string repaired;
    if (!text::isValidUtf8(input)) {
        repaired = text::fromCodePoints(text::toCodePoints(input));
        input = repaired;
    }
    DraftNormalization out;
    std::set<std::string> standing;
    std::size_t offset = 0;
    for (const auto& span : mentionSpans(input, mentions)) {
        const std::size_t length = text::graphemeCount(span.text);
        if (span.isMention) {
            standing.insert(span.text);
            out.chipRanges.emplace_back(offset, offset + length);
        }
        offset += length;
    }
    for (const auto& mention : mentions)
        if (standing.contains(mention.token()))
            out.mentions.push_back(mention);

    if (dismissedTriggerOffset && *dismissedTriggerOffset < offset) {
        const auto character =
            text::graphemes(input).at(*dismissedTriggerOffset);  // offset < the character count
        if (character == "@" || character == "/")
            out.dismissedTriggerOffset = dismissedTriggerOffset;
    }
    return out;
}

}  // namespace velnor
