/*
 * Pins the mapping from a seed string to a generated picture, so that a name keeps its avatar. For
 * ZaviAvatarView a curated roster entry comes first, and otherwise a hash of the seed's bytes
 * picks a family and one of forty palettes. PixelSpriteAvatarView turns a seed into a tint and a
 * mirrored five-by-five grid of cells. AgentWorkingRing depends on size and clock instead of a
 * seed. Expected results are mostly literals, so a changed constant or table order shows up as a
 * failure.
 */
#include "core/design/generated_avatar.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/agents/agent_org_catalog.h"

namespace velnor {
namespace {

using Family = ZaviAvatarView::Family;

// A name that is not in the table gives the table's size, which is no valid index, so pass names
// the table holds.
std::size_t indexOfPalette(std::string_view name) {
    for (std::size_t i = 0; i < ZaviAvatarView::namedPalettes.size(); ++i)
        if (ZaviAvatarView::namedPalettes[i].name == name)
            return i;
    return ZaviAvatarView::namedPalettes.size();
}

TEST(ZaviAvatarView, HashedSeedsChooseFamilyAndPaletteByteByByte) {
    struct Case {
        std::string seed;
        std::uint64_t hash;
        Family family;
        std::string_view palette;
    };
    // The hash starts at 5381 and does hash * 33 + byte. For "abc" that runs 177670, 5863208,
    // 193485963. Bytes count as unsigned: C3 adds 195 and A9 adds 169, giving 177768 and then
    // 5866513.
    const Case cases[] = {
        {"", 5381, Family::silk, "Candy Blue"},
        {"abc", 193485963, Family::bloom, "Aurora Pink"},
        {"\xC3\xA9", 5866513, Family::silk, "Opal Mint"},  // U+00E9, two UTF-8 bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        // Curated avatars win over the hash, so a seed that gained one would no longer exercise
        // the hash; the test stops there.
        ASSERT_FALSE(AgentOrgCatalog::curatedAvatar(c.seed));
        EXPECT_EQ(ZaviAvatarView::seedHash(c.seed), c.hash);
        EXPECT_EQ(ZaviAvatarView::familyForSeed(c.seed), c.family);
        EXPECT_EQ(ZaviAvatarView::paletteNameForSeed(c.seed), c.palette);
        const ZaviAvatarView avatar(c.seed, 40);
        EXPECT_EQ(avatar.family, c.family);
        EXPECT_EQ(avatar.palette, ZaviAvatarView::namedPalettes[indexOfPalette(c.palette)].palette);
        EXPECT_EQ(avatar.size, 40);
    }
    // The same letter decomposed (e + U+0301) is other bytes, so another avatar.
    EXPECT_NE(ZaviAvatarView::paletteNameForSeed("e\xCC\x81"), "Opal Mint");
}

TEST(ZaviAvatarView, LongSeedsWrapAroundAndStayInRange) {
    // Each byte multiplies by 33, so a 64-bit hash overflows by the eleventh byte and wraps. The
    // palette index must still stay below 40, the size of the table.
    const std::string seed(100000, '\xFF');
    EXPECT_LT(ZaviAvatarView::paletteIndexForSeed(seed), 40u);
    EXPECT_FALSE(ZaviAvatarView::familyName(ZaviAvatarView::familyForSeed(seed)).empty());
}

TEST(ZaviAvatarView, RosterAgentsTakeTheirCuratedAvatarOverTheHash) {
    // Counts members whose curated palette differs from hash % 40. Were there none, the palette
    // assertions in the loop would also pass with the curated entry ignored.
    int hashWouldDiffer = 0;
    for (const auto& member : AgentOrgCatalog::allMembers()) {
        const auto curated = AgentOrgCatalog::curatedAvatar(member.name);
        ASSERT_TRUE(curated) << member.name;
        const ZaviAvatarView avatar(member.name, 28);
        ASSERT_EQ(avatar.family, curated->family) << member.name;
        ASSERT_EQ(ZaviAvatarView::familyForSeed(member.name), curated->family);
        const auto& named = ZaviAvatarView::namedPalettes[std::size_t(curated->paletteIndex)];
        ASSERT_EQ(avatar.palette, named.palette) << member.name;
        ASSERT_EQ(ZaviAvatarView::paletteNameForSeed(member.name), named.name);
        if (ZaviAvatarView::seedHash(member.name) % 40 != std::size_t(curated->paletteIndex))
            ++hashWouldDiffer;
    }
    EXPECT_GT(hashWouldDiffer, 0);
    // The coordinator is first in the roster: silk in the first palette.
    EXPECT_EQ(ZaviAvatarView::familyForSeed("Oskel"), Family::silk);
    EXPECT_EQ(ZaviAvatarView::paletteNameForSeed("Oskel"), "Rose Milk");
}

TEST(ZaviAvatarView, PaletteTableHoldsFortyNamedPalettesInOrder) {
    const auto& palettes = ZaviAvatarView::namedPalettes;
    ASSERT_EQ(palettes.size(), 40u);
    std::set<std::string_view> names;
    int threeColour = 0;
    for (const auto& p : palettes) {
        names.insert(p.name);
        // An accent equal to deep marks a palette made from three colours; 27 of those leave 13
        // with an accent of their own.
        if (p.palette.accent == p.palette.deep)
            ++threeColour;
    }
    EXPECT_EQ(names.size(), 40u);
    EXPECT_EQ(threeColour, 27);
    EXPECT_EQ(palettes[0].name, "Rose Milk");
    EXPECT_EQ(palettes[0].palette, ZaviAvatarView::roseMilk);
    EXPECT_EQ(palettes[21].palette,
              AvatarPalette::make(Color::rgb(0.953, 0.498, 0.808), Color::rgb(0.933, 0.71, 0.91),
                                  Color::rgb(0.894, 0.886, 0.976), Color::rgb(0.49, 0.525, 0.925)));
    EXPECT_EQ(palettes[39].name, "Vanilla Sky");
    EXPECT_EQ(palettes[39].palette.accent, Color::rgb(0.941, 0.867, 0.494));
    // A three-colour palette paints bloom's accent blob in deep.
    EXPECT_EQ(ZaviAvatarView::cherryCola.accent, ZaviAvatarView::cherryCola.deep);
}

TEST(ZaviAvatarView, FamiliesHaveFixedNamesDescriptionsAndShading) {
    struct Case {
        Family family;
        std::string_view name;
        std::string_view description;
    };
    const Case cases[] = {
        {Family::silk, "Silk", "Pearl sphere with a soft tint wash at the rim."},
        {Family::flare, "Flare", "Warm radial glow rising from the center."},
        {Family::jade, "Jade", "Mint base with a pale lower glow."},
        {Family::bloom, "Bloom", "Organic duotone blobs on a pale base."},
        {Family::void_, "Void", "Deep saturated field with a glowing capsule core."},
        {Family::nova, "Nova", "Magenta cap, white middle aura, and cool lower field."},
    };
    // Checked first because the loop indexes allFamilies by the length of cases; the order of both
    // lists has to match too.
    ASSERT_EQ(ZaviAvatarView::allFamilies.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(ZaviAvatarView::allFamilies[i], c.family);
        EXPECT_EQ(ZaviAvatarView::familyName(c.family), c.name);
        EXPECT_EQ(ZaviAvatarView::familyDescription(c.family), c.description);
        const bool isVoid = c.family == Family::void_;
        EXPECT_EQ(ZaviAvatarView::hasGlossHighlight(c.family), !isVoid);
        EXPECT_EQ(ZaviAvatarView::rimShadeOpacity(c.family), isVoid ? 0.10 : 0.05);
    }
}

void expectCells(const std::vector<PixelSpriteCell>& actual,
                 const std::vector<PixelSpriteCell>& expected) {
    // The order of the cells matters, not just the set. On a size mismatch ASSERT_EQ returns from
    // this helper alone, which keeps the loop from reading past the shorter list; the calling test
    // goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].row, expected[i].row);
        EXPECT_EQ(actual[i].column, expected[i].column);
        EXPECT_NEAR(actual[i].opacity, expected[i].opacity, 1e-9);
    }
}

TEST(PixelSpriteAvatarView, SeedsGiveTheirTintAndCells) {
    EXPECT_EQ(PixelSpriteSequence("").next(), 1798369249u);
    EXPECT_EQ(PixelSpriteAvatarView::tintIndex(""), 1u);
    EXPECT_EQ(PixelSpriteAvatarView::tint(""), Color::rgb(0.48, 0.63, 0.86));
    // Each row has trials for columns 0, 1 and 2. A hit in 0 or 1 is mirrored to 4 or 3 with the
    // same opacity, and a hit in 2 stands alone. Here four mirrored hits and three centre hits
    // make 4 * 2 + 3 = 11 cells, and row 2 stays empty.
    expectCells(PixelSpriteAvatarView::cells(""), {{0, 1, 0.79},
                                                   {0, 3, 0.79},
                                                   {0, 2, 0.94},
                                                   {1, 0, 0.61},
                                                   {1, 4, 0.61},
                                                   {1, 2, 0.77},
                                                   {3, 0, 0.69},
                                                   {3, 4, 0.69},
                                                   {3, 2, 0.63},
                                                   {4, 1, 0.93},
                                                   {4, 3, 0.93}});

    const PixelSpriteAvatarView abc{"abc", 65};
    EXPECT_EQ(abc.tint(), Color::rgb(0.85, 0.55, 0.68));
    expectCells(abc.cells(), {{0, 1, 0.89},
                              {0, 3, 0.89},
                              {0, 2, 0.71},
                              {3, 0, 0.87},
                              {3, 4, 0.87},
                              {3, 2, 0.62},
                              {4, 0, 0.47},
                              {4, 4, 0.47},
                              {4, 1, 0.79},
                              {4, 3, 0.79}});
    // The edge is 65 / 6.5 = 10, and the corner radius is 0.28 of that edge.
    EXPECT_DOUBLE_EQ(abc.cellEdge(), 10);
    EXPECT_DOUBLE_EQ(abc.cellCornerRadius(), 2.8);
}

// The fallback keeps the sprite from being blank: one centre cell and a mirrored pair in row 1.
TEST(PixelSpriteAvatarView, ASpriteWhoseEveryTrialFailsShowsTheFallbackCells) {
    // Every one of this seed's fifteen trials draws a value of 2 or more modulo 5.
    expectCells(PixelSpriteAvatarView::cells("sprite-658"),
                {{2, 2, 0.9}, {1, 1, 0.7}, {1, 3, 0.7}});
    EXPECT_EQ(PixelSpriteAvatarView::tintIndex("sprite-658"), 1u);
}

TEST(AgentWorkingRing, StrokeHasAFloorAndTheAngleFollowsTheClockFrom2001) {
    // The stroke is 7% of the size with a floor of 1.6: 40 gives 2.8, while 22.8 gives 1.596 and
    // 10 gives 0.7, both raised to the floor.
    EXPECT_DOUBLE_EQ(AgentWorkingRing{10}.strokeWidth(), 1.6);
    EXPECT_DOUBLE_EQ(AgentWorkingRing{22.8}.strokeWidth(), 1.6);
    EXPECT_DOUBLE_EQ(AgentWorkingRing{40}.strokeWidth(), 2.8);

    const std::int64_t reference = 978307200000;  // 2001-01-01T00:00:00Z
    // One turn takes 3 s, so 1.5 s is 180 degrees. A time before the reference wraps to a positive
    // angle: -1 s is -120 degrees, reported as 240.
    EXPECT_DOUBLE_EQ(AgentWorkingRing::angleDegrees(timestampFromMillis(reference)), 0);
    EXPECT_DOUBLE_EQ(AgentWorkingRing::angleDegrees(timestampFromMillis(reference + 1500)), 180);
    EXPECT_DOUBLE_EQ(AgentWorkingRing::angleDegrees(timestampFromMillis(reference + 3000)), 0);
    EXPECT_DOUBLE_EQ(AgentWorkingRing::angleDegrees(timestampFromMillis(reference - 1000)), 240);
    // Equal end colours let the gradient close around the ring without a seam.
    EXPECT_EQ(AgentWorkingRing::gradient.front(), AgentWorkingRing::gradient.back());
}

}  // namespace
}  // namespace velnor
