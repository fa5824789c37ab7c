/*
 * Checks what the avatar gallery shows and which agents wear a given avatar. The grid tests
 * rebuild the expected order with the same seeded generator, so the shuffle has to be repeatable
 * and not merely different. The wearer test first searches for names that share one avatar, then
 * checks filtering, order and shadowing between the workspace and roster lists.
 */
#include "core/design/avatar_gallery.h"

#include <gtest/gtest.h>

#include <cctype>
#include <numeric>

#include "core/foundation/seeded_shuffle.h"

namespace velnor {
namespace {

// Reduces items to their ids, so a wrong order shows up as readable text.
std::vector<std::string> ids(const std::vector<AvatarGalleryItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items)
        out.push_back(item.id);
    return out;
}

TEST(AvatarGallery, TheAllFamiliesGridIsAlwaysShuffledAndAFamilyOnlyAfterShuffle) {
    // Joins the families one at a time with salt 0, which leaves a single family in table order.
    // Asking for all families at once would already give a shuffled list.
    const auto unshuffled = [] {
        std::vector<AvatarGalleryItem> out;
        for (const auto f : ZaviAvatarView::allFamilies) {
            const auto some = AvatarGallery::items(f, 0);
            out.insert(out.end(), some.begin(), some.end());
        }
        return out;
    }();
    // Six families of 40 palettes make 240. ASSERT stops the test here, before front and back are
    // read from a list that may be empty.
    ASSERT_EQ(unshuffled.size(), 240u);
    EXPECT_EQ(unshuffled.front().id, "Silk\u00B7Rose Milk");
    EXPECT_EQ(unshuffled.back().id, "Nova\u00B7Vanilla Sky");

    for (const std::int64_t salt : {0, 1}) {
        // A fresh copy for each salt, because the shuffle works in place and must start from the
        // table order.
        auto expected = unshuffled;
        // The seed is the salt plus a constant, so salt 0 shuffles this grid as well.
        SeededGenerator(static_cast<std::uint64_t>(salt) + kAvatarGallerySeed).shuffle(expected);
        EXPECT_EQ(ids(AvatarGallery::items(std::nullopt, salt)), ids(expected)) << salt;
    }
    const auto jade = AvatarGallery::items(AvatarFamily::jade, 0);
    ASSERT_EQ(jade.size(), 40u);
    EXPECT_EQ(jade.front().id, "Jade\u00B7Rose Milk");  // palette-table order until Shuffle
    EXPECT_EQ(jade.front().paletteName(), "Rose Milk");
    auto shuffledJade = jade;
    // The same seed rule applied to the 40 items of one family; a nonzero salt is what turns the
    // shuffle on there.
    SeededGenerator(1 + kAvatarGallerySeed).shuffle(shuffledJade);
    EXPECT_EQ(ids(AvatarGallery::items(AvatarFamily::jade, 1)), ids(shuffledJade));
    // Same family and palette name: the same item, whatever else it holds.
    EXPECT_EQ((AvatarGalleryItem{"Jade\u00B7Rose Milk", AvatarFamily::silk, 3}), jade.front());
}

WorkspaceMember member(std::string name, bool isAgent = true, std::string role = {}) {
    WorkspaceMember m;
    // A random id keeps two members with the same name apart.
    m.id = Uuid::random();
    m.name = std::move(name);
    m.role = std::move(role);
    m.isAgent = isAgent;
    return m;
}

// Names that select the same avatar, found by search so the fixture follows the seed rule.
std::vector<std::string> namesWearing(AvatarFamily family, std::string_view palette, int count) {
    std::vector<std::string> out;
    // The cap ends the search if the seed rule changes and matches become rare. The list is then
    // too short, which the caller has to check.
    for (int i = 0; static_cast<int>(out.size()) < count && i < 200000; ++i) {
        const auto name = "Agent " + std::to_string(i);
        if (ZaviAvatarView::familyForSeed(name) == family &&
            ZaviAvatarView::paletteNameForSeed(name) == palette)
            out.push_back(name);
    }
    return out;
}

TEST(AvatarGallery, WearersAreWorkspaceAgentsThenUnshadowedRosterAgents) {
    // The avatar is taken from "Agent 0", where the search also starts, so names[0] is that name.
    const auto family = ZaviAvatarView::familyForSeed("Agent 0");
    const auto palette = ZaviAvatarView::paletteNameForSeed("Agent 0");
    const auto names = namesWearing(family, palette, 4);
    ASSERT_EQ(names.size(), 4u);
    const auto workspaceTwin = member(names[1], true, "Workspace role");
    const std::vector members{member(names[0], false),  // a person never wears one
                              workspaceTwin, member(names[2]), member(names[2]),
                              member("Someone else entirely")};
    // The second entry shares its name with a workspace agent and must be left out; the first has
    // no such twin and stays.
    const std::vector roster{member(names[3], true, "Roster"), member(names[1], true, "Roster")};
    const auto wearers = AvatarGallery::wearers(members, roster, family, palette);
    std::vector<std::string> got;
    for (const auto& w : wearers)
        got.push_back(w.name);
    // The workspace agents come first in their own order, and the repeated names[2] stays twice
    // because only roster entries are dropped for a shared name. names[3] follows from the roster.
    EXPECT_EQ(got, (std::vector<std::string>{names[1], names[2], names[2], names[3]}));
    EXPECT_EQ(wearers.front(), workspaceTwin);  // the workspace agent, not the roster's
    EXPECT_TRUE(AvatarGallery::wearers({}, {}, family, palette).empty());
    // Palette names compare exactly.
    std::string lower(palette);
    // The family still matches, so only the changed first letter of the palette name can empty the
    // result.
    lower[0] = static_cast<char>(std::tolower(lower[0]));
    EXPECT_TRUE(AvatarGallery::wearers(members, roster, family, lower).empty());
}

}  // namespace
}  // namespace velnor
