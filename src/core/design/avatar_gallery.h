#pragma once

// The avatar gallery: every generated avatar an agent can be given (six families in forty named
// palettes), narrowed to one family or shuffled into a fixed order, and the agents that wear one
// of them, from the workspace and then from the roster.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/design/generated_avatar.h"
#include "core/models/workspace_member.h"

namespace velnor {

struct AvatarGalleryItem {
    std::string id;  // "<family name>·<palette name>"
    AvatarFamily family = AvatarFamily::silk;
    std::size_t paletteIndex = 0;

    std::string_view paletteName() const;
    const AvatarPalette& palette() const;
    // The id alone identifies an item.
    bool operator==(const AvatarGalleryItem& other) const { return id == other.id; }
};

struct AvatarGallery {
    // The order of the family pills; the grid follows ZaviAvatarView::allFamilies.
    static constexpr std::array<AvatarFamily, 6> familyOrder{
        AvatarFamily::bloom, AvatarFamily::silk,  AvatarFamily::flare,
        AvatarFamily::nova,  AvatarFamily::void_, AvatarFamily::jade};

    // Family-major; shuffled whenever no family is chosen (salt 0 included), and for a chosen
    // family once the salt is at least 1.
    static std::vector<AvatarGalleryItem> items(std::optional<AvatarFamily> family,
                                                std::int64_t salt);

    // The workspace's agents, then the roster's agents no workspace agent shadows by name, that
    // wear this family and palette; people never do.
    static std::vector<WorkspaceMember> wearers(const std::vector<WorkspaceMember>& members,
                                                const std::vector<WorkspaceMember>& roster,
                                                AvatarFamily family, std::string_view paletteName);
};

}  // namespace velnor
