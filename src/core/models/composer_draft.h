#pragma once

// The composer draft's bookkeeping after every change of its text: which mentioned members still
// stand in it, whether a dismissed suggestion trigger still exists, and where the mention chips
// are. A token stands in the text only as a whole word (see mentionSpans). Pure and total: any
// text, even malformed UTF-8, gives a result.

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/models/message_mention.h"

namespace velnor {

struct DraftNormalization {
    // The mentions whose token still stands in the text, in their order.
    std::vector<MessageMention> mentions;
    // Kept only while the character at that offset is still "@" or "/".
    std::optional<std::size_t> dismissedTriggerOffset;
    // The chips, as [start, end) in user-perceived characters, in text order.
    std::vector<std::pair<std::size_t, std::size_t>> chipRanges;

    bool operator==(const DraftNormalization&) const = default;
};

DraftNormalization normalizeDraft(std::string_view text,
                                  const std::vector<MessageMention>& mentions,
                                  std::optional<std::size_t> dismissedTriggerOffset);

}  // namespace velnor
