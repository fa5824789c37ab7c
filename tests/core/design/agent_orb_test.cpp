#include "core/design/agent_orb.h"

#include <gtest/gtest.h>

#include "core/design/member_avatar_identity.h"
#include "core/foundation/enum_names.h"

namespace velnor {
namespace {

using A = WorkspaceMember::AvatarStyle;
using O = AgentOrbStyle;

TEST(AgentOrb, EveryPersonStyleMapsToItsOrb) {
    const std::pair<A, O> table[] = {
        {A::orange, O::velnor},        {A::blue, O::research},    {A::pink, O::delivery},
        {A::yellow, O::quality},       {A::coral, O::risk},       {A::teku, O::research},
        {A::currentUser, O::research}, {A::neutral, O::research},
    };
    for (const auto& [avatar, orb] : table)
        EXPECT_EQ(AgentOrbView::style(avatar), orb) << enumName(avatar);
    // Rim darkest, highlight lightest.
    for (const auto style : {O::velnor, O::research, O::delivery, O::quality, O::risk}) {
        const auto c = AgentOrbView::colors(style);
        const auto light = [](const Color& x) { return x.red + x.green + x.blue; };
        EXPECT_LT(light(c[0]), light(c[1]));
        EXPECT_LT(light(c[1]), light(c[2]));
    }
    EXPECT_EQ(AgentOrbView::colors(O::quality)[0], Color::rgb(0.96, 0.52, 0.12));
}

// What each kind of member is drawn as is the identity's decision; these are the cases that
// used to fall back to initials.
TEST(AgentOrb, PeopleThePersonaAndTheSignedInUserKeepTheirOwnDrawings) {
    using K = MemberAvatarIdentity::Kind;
    EXPECT_EQ(MemberAvatarIdentity::resolve("Ana", false, A::yellow, std::nullopt).kind(),
              K::humanStyle);
    EXPECT_EQ(MemberAvatarIdentity::resolve("Ana", false, A::teku, std::nullopt).kind(),
              K::humanStyle);  // only the persona's own name is the persona
    EXPECT_EQ(MemberAvatarIdentity::resolve("Teku", false, A::teku, std::nullopt).kind(), K::teku);
    EXPECT_EQ(MemberAvatarIdentity::resolve("Me", false, A::currentUser, std::nullopt).kind(),
              K::currentUser);
    EXPECT_EQ(MemberAvatarIdentity::resolve("Me", false, A::currentUser, "portrait:me").kind(),
              K::currentUser);  // an old portrait address is never loaded
}

TEST(AgentOrb, OnlyAgentsAreProfileTargets) {
    EXPECT_FALSE(AgentProfileTarget::isTarget(false));
    EXPECT_TRUE(AgentProfileTarget::isTarget(true));
    EXPECT_EQ(AgentProfileTarget::helpText("Scout"), "Open Scout's profile");
    EXPECT_EQ(AgentProfileTarget::accessibleLabel("Scout"), "Scout, agent. Open profile");
}

}  // namespace
}  // namespace velnor
