/*
 * Decides which kind of avatar a workspace member gets and checks the data used to draw it.
 * MemberAvatarIdentity::resolve lets the first matching rule win, and its result is a kind with at
 * most one payload: a seed, an address or a style. IdentityAvatarView supplies initials and a fill
 * colour, and RemoteAvatarImage decides which addresses may be loaded. resolve does not do that
 * filtering itself: it keeps an address such as " x " as given.
 */
#include "core/design/member_avatar_identity.h"

#include <gtest/gtest.h>

#include "core/design/identity_avatar.h"

namespace velnor {
namespace {

using Style = WorkspaceMember::AvatarStyle;
using Identity = MemberAvatarIdentity;

TEST(MemberAvatarIdentity, ResolvesFirstMatchingRule) {
    struct Case {
        const char* label;
        std::string name;
        bool isAgent;
        Style style;
        std::optional<std::string> url;
        Identity expected;
    };
    const std::string pic = "https://cdn.example.com/a.png";
    // A usable address wins; the persona and the current user come ahead of the agent rules, and
    // the human style is what remains. Many rows change one input so that a rule just misses:
    // "teku" in lower case is not the persona and, being an agent, falls through to an orb.
    const Case cases[] = {
        {"address beats every style", "Teku", true, Style::teku, pic, Identity::remote(pic)},
        {"address kept as given", "Ann", false, Style::blue, " x ", Identity::remote(" x ")},
        {"agent with address", "Captain Tangent", true, Style::neutral, pic, Identity::remote(pic)},
        {"empty address is none", "Ann", false, Style::pink, "", Identity::humanStyle(Style::pink)},
        {"legacy portrait is none", "Ann", false, Style::coral, "portrait:ann",
         Identity::humanStyle(Style::coral)},
        {"legacy prefix is case-sensitive", "Ann", false, Style::coral, "Portrait:ann",
         Identity::remote("Portrait:ann")},
        {"persona", "Teku", false, Style::teku, std::nullopt, Identity::teku()},
        {"persona name is exact", "teku", true, Style::teku, std::nullopt, Identity::orb("teku")},
        {"persona needs the name", "Kit", false, Style::teku, std::nullopt,
         Identity::humanStyle(Style::teku)},
        {"current user beats the agent flag", "Me", true, Style::currentUser, std::nullopt,
         Identity::currentUser()},
        {"sprite agent", "Captain Tangent", true, Style::neutral, "portrait:x",
         Identity::pixelSprite("Captain Tangent")},
        {"sprite names are case-sensitive", "captain tangent", true, Style::neutral, std::nullopt,
         Identity::orb("captain tangent")},
        {"other agents are orbs", "Oskel", true, Style::neutral, std::nullopt,
         Identity::orb("Oskel")},
        {"sprite name of a person", "Captain Tangent", false, Style::yellow, std::nullopt,
         Identity::humanStyle(Style::yellow)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Identity::resolve(c.name, c.isAgent, c.style, c.url), c.expected);
        // The overload taking a member must agree with the one taking separate values, so each row
        // runs through both.
        WorkspaceMember member;
        member.name = c.name;
        member.isAgent = c.isAgent;
        member.avatarStyle = c.style;
        member.avatarURL = c.url;
        EXPECT_EQ(Identity::resolve(member), c.expected);
    }
}

TEST(MemberAvatarIdentity, PayloadsBelongToTheirKindsOnly) {
    // An accessor for a payload that the kind does not have returns empty: orb("u") has a seed but
    // neither an address nor a style.
    EXPECT_EQ(Identity::pixelSprite("A").seed(), "A");
    EXPECT_EQ(Identity::orb("B").seed(), "B");
    EXPECT_EQ(Identity::remote("u").urlString(), "u");
    EXPECT_EQ(Identity::humanStyle(Style::orange).style(), Style::orange);
    for (const auto& id : {Identity::remote("u"), Identity::humanStyle(Style::neutral),
                           Identity::teku(), Identity::currentUser()})
        EXPECT_FALSE(id.seed()) << enumName(id.kind());
    EXPECT_FALSE(Identity::orb("u").urlString());
    EXPECT_FALSE(Identity::orb("u").style());
    // Same case and payload compare equal; same payload in another case does not.
    EXPECT_NE(Identity::orb("A"), Identity::pixelSprite("A"));
    EXPECT_NE(Identity::humanStyle(Style::neutral), Identity::teku());
    EXPECT_EQ(Identity::pixelSpriteAgentNames.size(), 6u);
}

TEST(MemberAvatarIdentity, LegacyPortraitAddresses) {
    // The prefix with its colon decides, and nothing need follow it; a leading space breaks the
    // match.
    EXPECT_TRUE(Identity::isLegacyPortraitAddress("portrait:"));
    EXPECT_TRUE(Identity::isLegacyPortraitAddress("portrait:ann-2"));
    EXPECT_FALSE(Identity::isLegacyPortraitAddress(" portrait:ann"));
    EXPECT_FALSE(Identity::isLegacyPortraitAddress("portrait"));
    EXPECT_FALSE(Identity::isLegacyPortraitAddress(std::nullopt));
}

TEST(IdentityAvatarView, InitialsOfTheFirstTwoWordsSplitAtSpaces) {
    struct Case {
        std::string name;
        std::string initials;
        double scale;
    };
    // The scale follows the length of the finished initials, not the number of words: at size 50
    // one character gives 24 and two give 19. Sharp s is a single letter yet becomes SS and takes
    // 0.38, while e with a combining accent counts as one character and keeps 0.48.
    const Case cases[] = {
        {"design team", "DT", 0.38},
        {"  solo  ", "S", 0.48},
        {"one two three", "OT", 0.38},
        {"", "?", 0.48},
        {"   ", "?", 0.48},
        {"\xC3\x9F", "SS", 0.38},                  // sharp s upper-cases to two letters
        {"\xC3\xA9mile zola", "\xC3\x89Z", 0.38},  // é
        {"e\xCC\x81mile", "E\xCC\x81", 0.48},      // a whole character, combining mark kept
        {"tab\tsplit", "T", 0.48},                 // only the space separates words
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IdentityAvatarView::initials(c.name), c.initials);
        const IdentityAvatarView view{c.name, 50, std::nullopt, std::nullopt};
        EXPECT_DOUBLE_EQ(view.initialsFontSize(), 50 * c.scale);
    }
}

TEST(IdentityAvatarView, FillIsTheThemeColourOnlyForAnIndexInRange) {
    const Color themes[] = {Color::rgb(1, 0, 0), Color::rgb(0, 1, 0)};
    // Two themes make 0 and 1 the valid indices; 2 is the first past the end and, like -1 or no
    // index, gives the neutral fill.
    const auto fill = [&](std::optional<int> index) {
        return IdentityAvatarView{"A", 30, std::nullopt, index}.fill(themes);
    };
    EXPECT_EQ(fill(1), themes[1]);
    EXPECT_EQ(fill(0), themes[0]);
    EXPECT_EQ(fill(2), IdentityAvatarView::neutralFill);
    EXPECT_EQ(fill(-1), IdentityAvatarView::neutralFill);
    EXPECT_EQ(fill(std::nullopt), IdentityAvatarView::neutralFill);
}

TEST(RemoteAvatarImage, LoadsOnlyWebAddresses) {
    EXPECT_EQ(RemoteAvatarImage::loadableURL("https://cdn.example.com/a.png?s=2"),
              "https://cdn.example.com/a.png?s=2");
    EXPECT_FALSE(RemoteAvatarImage::loadableURL("http://example.com/a")) << "never in the clear";
    // The refused inputs cover a missing or empty value, other schemes, text that is no address,
    // and https without a host. An accepted address comes back unchanged, query included.
    for (const std::optional<std::string>& none :
         {std::optional<std::string>{}, std::optional<std::string>{""},
          std::optional<std::string>{"portrait:ann"}, std::optional<std::string>{"not a url"},
          std::optional<std::string>{"file:///etc/passwd"},
          std::optional<std::string>{"image://provider/x"},
          std::optional<std::string>{"https:///no-host"}})
        EXPECT_FALSE(RemoteAvatarImage::loadableURL(none)) << none.value_or("<none>");
}

}  // namespace
}  // namespace velnor
