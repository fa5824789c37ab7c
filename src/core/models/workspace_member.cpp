#include "core/models/workspace_member.h"

namespace velnor {

std::size_t WorkspaceMember::hashValue() const {
    Hasher h;
    h.combine(id)
        .combine(name)
        .combine(role)
        .combine(avatarStyle)
        .combine(presence)
        .combine(isAgent)
        .combine(avatarURL);
    return h.value();
}

void to_json(Json& j, const WorkspaceMember& m) {
    j = Json::object();
    j["id"] = m.id;
    j["name"] = m.name;
    j["role"] = m.role;
    j["avatarStyle"] = m.avatarStyle;
    j["presence"] = m.presence;
    j["isAgent"] = m.isAgent;
    putOptional(j, "avatarURL", m.avatarURL);
}

void from_json(const Json& j, WorkspaceMember& m) {
    requireObject(j, "member");
    m.id = required<Uuid>(j, "id");
    m.name = required<std::string>(j, "name");
    m.role = required<std::string>(j, "role");
    m.avatarStyle = required<WorkspaceMember::AvatarStyle>(j, "avatarStyle");
    m.presence = required<WorkspaceMember::Presence>(j, "presence");
    m.isAgent = required<bool>(j, "isAgent");
    m.avatarURL = optional<std::string>(j, "avatarURL");
}

}  // namespace velnor
