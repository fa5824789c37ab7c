#include "core/models/sidebar_filter.h"

namespace velnor {

std::string title(SidebarFilter filter) {
    // Case names are lower-case ASCII, so capitalising the first byte is enough.
    std::string text(enumName(filter));
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

}  // namespace velnor
