#pragma once

// The display colour of an agent, taken from the generated avatar it is drawn with so that the
// name and the avatar match.

#include <string_view>

#include "core/design/color.h"
#include "core/design/member_avatar_identity.h"
#include "core/models/workspace_member.h"

namespace velnor {

class AgentIdentityTint {
  public:
    // The generated avatar the tint reads its palette from is built at this size.
    static constexpr double avatarSize = 40;

    static Color color(const WorkspaceMember& member);
    // A pixel sprite's tint for its seed; an orb's deep palette colour for its seed; for every
    // other identity the deep colour of the avatar generated from `name`.
    static Color color(const MemberAvatarIdentity& identity, std::string_view name);
};

}  // namespace velnor
