#pragma once

// Where the mentions of a message stand in its text, for drawing them as chips. A token ("@" and
// the member's name) counts only where it ends at the end of the text or at a character that is
// not a letter, so "@Ann" does not stand in "@Annabel"; where two tokens start at the same place
// the longer wins ("@Ann Lee" over "@Ann"). Canonically equivalent characters match, so a token
// may stand in the text in another normal form; its span then holds the text's own form.

#include <string>
#include <string_view>
#include <vector>

#include "core/models/message_mention.h"

namespace velnor {

struct MentionSpan {
    std::string text;
    bool isMention = false;

    bool operator==(const MentionSpan&) const = default;
};

// The text cut into plain and mention spans, in order; their concatenation is the text. Empty
// spans are left out.
std::vector<MentionSpan> mentionSpans(std::string_view text,
                                      const std::vector<MessageMention>& mentions);

}  // namespace velnor
