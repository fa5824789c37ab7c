#pragma once

// When the invite window's address input hands its text to the composer: as soon as the text
// holds a comma, a semicolon, a space (U+0020 only: a tab alone does not) or a line break
// (U+000A to U+000D, U+0085, U+2028 or U+2029). Every one of these characters is a grapheme of
// its own or starts one, so looking for the code points is enough.

#include <string_view>

namespace velnor {

// `text` is UTF-8; malformed bytes are no separator.
bool inviteDraftHoldsSeparator(std::string_view text);

}  // namespace velnor
