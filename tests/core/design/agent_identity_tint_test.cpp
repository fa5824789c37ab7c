/*
 * Checks that a member's accent colour matches the avatar the member is drawn with. A member is
 * first resolved to a kind of avatar; a pixel sprite then gives its own tint, and the other kinds
 * tested give the deep colour of the palette picked by a curated choice, a seed or the name. The
 * last test skips the first step and passes an avatar identity directly.
 */
#include "core/design/agent_identity_tint.h"

#include <gtest/gtest.h>

#include "core/agents/agent_org_catalog.h"
#include "core/design/generated_avatar.h"

namespace velnor {
namespace {

using Style = WorkspaceMember::AvatarStyle;

// The defaults describe a neutral member without a picture, so each case names only what sets it
// apart.
WorkspaceMember member(std::string name, bool isAgent, Style style = Style::neutral,
                       std::optional<std::string> url = std::nullopt) {
    WorkspaceMember m;
    m.name = std::move(name);
    m.isAgent = isAgent;
    m.avatarStyle = style;
    m.avatarURL = std::move(url);
    return m;
}

TEST(AgentIdentityTint, FollowsTheAvatarTheMemberIsDrawnWith) {
    // Written out as numbers rather than read from the tables, so an edited palette or a changed
    // hash fails here.
    const Color spriteTeal = Color::rgb(0.5, 0.78, 0.74);  // sprite tint 5
    const Color lagoonGoldDeep = Color::rgb(0.306, 0.792, 0.659);
    const Color auroraPinkDeep = Color::rgb(0.933, 0.369, 0.718);  // "abc" hashes to Aurora Pink
    const Color jadeCreamDeep = Color::rgb(0.537, 0.949, 0.773);   // "Teku" hashes to Jade Cream
    struct Case {
        const char* label;
        WorkspaceMember member;
        Color expected;
    };
    // One name appears under several kinds to show that the kind decides first: "Captain Tangent"
    // takes the sprite tint as an agent, but the palette colour as a person or once a remote
    // picture is set.
    const Case cases[] = {
        {"pixel sprite agent takes the sprite's tint", member("Captain Tangent", true), spriteTeal},
        {"the same name as a person takes the palette",
         member("Captain Tangent", false, Style::blue), lagoonGoldDeep},
        {"orb agent", member("abc", true), auroraPinkDeep},
        {"remote picture uses the name's avatar",
         member("abc", true, Style::neutral, "https://x.io/a"), auroraPinkDeep},
        {"sprite agent with a remote picture",
         member("Captain Tangent", true, Style::neutral, "https://x.io/a"), lagoonGoldDeep},
        {"persona", member("Teku", false, Style::teku), jadeCreamDeep},
        {"current user", member("abc", false, Style::currentUser), auroraPinkDeep},
    };
    for (const auto& c : cases) {
        // Adds the label to a failure message, since all the cases share one assertion.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(AgentIdentityTint::color(c.member), c.expected);
    }
}

TEST(AgentIdentityTint, RosterAgentsTakeTheDeepColourOfTheirCuratedPalette) {
    // The coordinator's name hashes to Teal Void but is curated to Rose Milk.
    const auto oskel = AgentOrgCatalog::workspaceMember(*AgentOrgCatalog::member("Oskel"));
    EXPECT_EQ(AgentIdentityTint::color(oskel), ZaviAvatarView::roseMilk.deep);
    const auto last = AgentOrgCatalog::allMembers().back();
    // The last roster member must have a curated avatar, because its palette index is read
    // directly below.
    const auto curated = AgentOrgCatalog::curatedAvatar(last.name);
    // The expected colour is looked up through the index, so the check keeps working when the
    // roster's last entry changes.
    EXPECT_EQ(AgentIdentityTint::color(AgentOrgCatalog::workspaceMember(last)),
              ZaviAvatarView::namedPalettes[std::size_t(curated->paletteIndex)].palette.deep);
}

TEST(AgentIdentityTint, AGivenIdentityUsesItsSeedOrElseTheName) {
    // The last argument is the member's name. Sprites and orbs carry a seed that is used ahead of
    // it, while a human style has none and depends on the name.
    EXPECT_EQ(AgentIdentityTint::color(MemberAvatarIdentity::pixelSprite(""), "abc"),
              PixelSpriteAvatarView::tints[1]);
    EXPECT_EQ(AgentIdentityTint::color(MemberAvatarIdentity::orb(""), "abc"),
              ZaviAvatarView::candyBlue.deep);
    EXPECT_EQ(AgentIdentityTint::color(MemberAvatarIdentity::humanStyle(Style::pink), ""),
              ZaviAvatarView::candyBlue.deep);
    // The picture's address is not used as a seed: the result is the Aurora Pink that the name
    // "abc" gives in the first test.
    EXPECT_EQ(AgentIdentityTint::color(MemberAvatarIdentity::remote("https://x.io"), "abc"),
              ZaviAvatarView::auroraPink.deep);
}

}  // namespace
}  // namespace velnor
