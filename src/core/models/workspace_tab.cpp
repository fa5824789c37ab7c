#include "core/models/workspace_tab.h"

namespace velnor {

std::string title(WorkspaceTab tab) {
    // Case names are lower-case ASCII, so capitalising the first byte is enough.
    std::string text(enumName(tab));
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

}  // namespace velnor
