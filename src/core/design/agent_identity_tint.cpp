/*
 * Resolves a member to an avatar identity and reads one colour of the avatar generated from its
 * seed, or from the name when the kind is neither sprite nor orb.
 */
#include "core/design/agent_identity_tint.h"

#include "core/design/generated_avatar.h"

namespace velnor {

Color AgentIdentityTint::color(const WorkspaceMember& member) {
    return color(MemberAvatarIdentity::resolve(member), member.name);
}

Color AgentIdentityTint::color(const MemberAvatarIdentity& identity, std::string_view name) {
    switch (identity.kind()) {
        case MemberAvatarIdentity::Kind::pixelSprite:
            // The seed is dereferenced unchecked, so an identity of this kind must carry one, as
            // must an orb.
            return PixelSpriteAvatarView::tint(*identity.seed());
        case MemberAvatarIdentity::Kind::orb:
            return ZaviAvatarView(*identity.seed(), avatarSize).palette.deep;
        default:
            return ZaviAvatarView(name, avatarSize).palette.deep;
    }
}

}  // namespace velnor
