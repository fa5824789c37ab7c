#pragma once

// The background themes a workspace can wear, addressed by index: the ambient background and the
// settings swatch picker read a theme by its position, and the workspace keeps the chosen index.

#include <span>
#include <string_view>
#include <vector>

#include "core/design/color.h"

namespace velnor {

struct WorkspaceBackgroundTheme {
    enum class Composition { ambient, showroom };

    std::string_view name;
    Composition composition = Composition::ambient;
    Color previewTop;
    Color previewBottom;
    Color wash;
    Color tintA;
    Color tintAMid;
    Color tintB;
    Color tintC;
    bool isSelectable = true;

    bool operator==(const WorkspaceBackgroundTheme&) const = default;

    // An ambient or showroom theme whose five paint colours follow from its preview colours.
    static WorkspaceBackgroundTheme derived(std::string_view name, Composition composition,
                                            Color previewTop, Color previewBottom,
                                            bool isSelectable);

    // The 24 themes in their fixed order: a stored index keeps meaning the same theme.
    static std::span<const WorkspaceBackgroundTheme> all();
    static const WorkspaceBackgroundTheme& sunsetCoral();
    // The first showroom theme named "E-Commerce" in `themes`, else 0.
    static int defaultThemeIndex(std::span<const WorkspaceBackgroundTheme> themes);
    static int defaultThemeIndex();
    // An index outside the list gives the default theme.
    static const WorkspaceBackgroundTheme& theme(int index);
    // The indices the swatch picker offers, in list order.
    static std::vector<int> selectableIndices();
};

}  // namespace velnor
