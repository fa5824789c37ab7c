#pragma once

// Who the foot of the sidebar says is signed in: the account's display name and the avatar beside
// it, each through a fallback chain over the store. The name: the account profile's display
// name, then the signed-in member, then the demo persona where fixture content is allowed, then
// the store's placeholder ("You"). The avatar follows the same chain without the profile step.
// Computed on each read; nothing is stored. Main thread, like the store.

#include <cstdint>
#include <string>

#include "core/models/workspace_member.h"

namespace velnor {

class WorkspacePeopleStore;

namespace account_identity {

inline constexpr const char* demoPersonaName = "Teku";

std::string displayName(const WorkspacePeopleStore& store);

struct Avatar {
    enum class Kind { signedInMember, persona, placeholder };
    Kind kind = Kind::placeholder;
    // The member drawn: the signed-in member, the persona, or the placeholder.
    WorkspaceMember member;
    std::int64_t themeIndex = 0;
};

Avatar avatar(const WorkspacePeopleStore& store);

}  // namespace account_identity
}  // namespace velnor
