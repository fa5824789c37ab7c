#pragma once

// The fictional people the template conversations are written between: one fixed table of 66
// names, roles and avatar styles. Scripts name a person by full name and take role and avatar
// from here.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/hashing.h"
#include "core/models/workspace_member.h"

namespace velnor {

struct HumanCastMember {
    std::string name;  // unique; the lookup key
    std::string role;  // unique as well
    WorkspaceMember::AvatarStyle avatarStyle = WorkspaceMember::AvatarStyle::blue;

    const std::string& id() const { return name; }
    bool operator==(const HumanCastMember&) const = default;
    std::size_t hashValue() const {
        return Hasher().combine(name).combine(role).combine(avatarStyle).value();
    }
};

class HumanCastCatalog {
  public:
    HumanCastCatalog() = delete;

    static constexpr std::string_view memberIDPrefix = "template-human:";

    static const std::vector<HumanCastMember>& all();
    // Exact, whole-name, case-sensitive lookup through an index built once.
    static const HumanCastMember* member(std::string_view name);
    // The member holding a cast role (roles are unique too); what scripts name people by.
    static const HumanCastMember* memberWithRole(std::string_view role);
    // The member of the workspace that stands for the person: a stable identifier from the name,
    // the cast role (whatever `role` says), online, not an agent, no avatar URL.
    static WorkspaceMember workspaceMember(const HumanCastMember& member,
                                           std::optional<std::string> role = std::nullopt);
    // The name a person is called by: the part before the first blank, a leading "Dr." title
    // skipped.
    static std::string firstName(std::string_view fullName);
};

}  // namespace velnor
