#pragma once

// Message bodies as the views draw them. Text from data is never handed to a rich-text engine as
// it is: bold runs and mention chips are built here from escaped text into the small styled
// subset a Text item understands, so markup a message carries shows as the characters it is.

#include <QString>
#include <QVariantList>
#include <string_view>
#include <vector>

#include "core/models/message_mention.h"

namespace velnor::message_body {

// `text` with &, <, >, " escaped, line feeds as line breaks and runs of spaces kept (a styled text
// would read the one as a space and collapse the other), and carriage returns dropped.
QString escaped(std::string_view text);

// The blocks of a structured answer, one map each: kind (a StructuredBlockListModel::BlockKind),
// kindName (its name, which names the block's item), marker, text (plain), styledText (bold
// runs over escaped text), extraTopPadding.
QVariantList structuredBlocks(std::string_view text);

// A block's text as styled text: its bold runs over escaped text.
QString blockStyledText(std::string_view text);

// A message's text with each mention token ("@" and the member's name) as a chip, as rich text
// over escaped text: medium weight, `chipInk` on `chipFill` (CSS colours, or the placeholders
// kChipInk and kChipFill for a view to fill in with its theme's). A token counts only
// where it ends at a character that is not a letter, or at the end; a longer name wins over its
// prefix ("@Ann Lee" over "@Ann").
// Stand-ins for the chip's colours that no escaped text contains ("<" is always escaped).
inline constexpr char16_t kChipInk[] = u"<ink>";
inline constexpr char16_t kChipFill[] = u"<fill>";
QString mentionRichText(std::string_view text, const std::vector<MessageMention>& mentions,
                        const QString& chipInk, const QString& chipFill);

// The compact bubble's text that opens with a handle ("@" up to the first space) and has words
// after it, as rich text: the handle as a light-blue chip with a space either side, in the medium
// weight, then a space and the rest. Empty for any other text.
QString leadingHandleRichText(std::string_view text);

}  // namespace velnor::message_body
