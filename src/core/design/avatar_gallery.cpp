/*
 * Builds gallery items by pairing families with indices into the named palette table, and finds
 * the agents a given pair belongs to. An item keeps only the index, so its palette name and
 * colours are looked up on each call. Who wears what is not stored: family and palette are worked
 * out from each member's name as the seed.
 */
#include "core/design/avatar_gallery.h"

#include <unordered_set>

#include "core/foundation/seeded_shuffle.h"

namespace velnor {

std::string_view AvatarGalleryItem::paletteName() const {
    // Throws std::out_of_range for an index beyond the table.
    return ZaviAvatarView::namedPalettes.at(paletteIndex).name;
}

const AvatarPalette& AvatarGalleryItem::palette() const {
    return ZaviAvatarView::namedPalettes.at(paletteIndex).palette;
}

std::vector<AvatarGalleryItem> AvatarGallery::items(std::optional<AvatarFamily> family,
                                                    std::int64_t salt) {
    std::vector<AvatarGalleryItem> out;
    const auto add = [&out](AvatarFamily f) {
        const auto familyName = std::string(ZaviAvatarView::familyName(f));
        for (std::size_t i = 0; i < ZaviAvatarView::namedPalettes.size(); ++i)
            out.push_back(
                {familyName + "\u00B7" + std::string(ZaviAvatarView::namedPalettes[i].name), f, i});
    };
    if (family) {
        out.reserve(ZaviAvatarView::namedPalettes.size());
        add(*family);
    } else {
        out.reserve(ZaviAvatarView::allFamilies.size() * ZaviAvatarView::namedPalettes.size());
        for (const auto f : ZaviAvatarView::allFamilies)
            add(f);
    }
    // Without a family even salt 0 shuffles, seeded with kAvatarGallerySeed alone; with one, a
    // salt of 0 or less keeps the table order.
    if (!family || salt >= 1)
        SeededGenerator(static_cast<std::uint64_t>(salt) + kAvatarGallerySeed).shuffle(out);
    return out;
}

std::vector<WorkspaceMember> AvatarGallery::wearers(const std::vector<WorkspaceMember>& members,
                                                    const std::vector<WorkspaceMember>& roster,
                                                    AvatarFamily family,
                                                    std::string_view paletteName) {
    const auto wears = [&](const WorkspaceMember& m) {
        return ZaviAvatarView::familyForSeed(m.name) == family &&
               ZaviAvatarView::paletteNameForSeed(m.name) == paletteName;
    };
    std::vector<WorkspaceMember> out;
    // Holds views of the names in `members`, which stays unchanged for the whole call.
    std::unordered_set<std::string_view> known;
    for (const auto& m : members)
        if (m.isAgent) {
            // Recorded before the palette check: a workspace agent hides its roster namesake even
            // when it wears another avatar itself.
            known.insert(m.name);
            if (wears(m))
                out.push_back(m);
        }
    for (const auto& m : roster)
        if (!known.contains(m.name) && wears(m))
            out.push_back(m);
    return out;
}

}  // namespace velnor
