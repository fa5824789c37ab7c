#include "core/models/workspace_member.h"

#include "core/models/model_json.h"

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

namespace {

template <typename Sink>
void encodeFields(Sink& s, const WorkspaceMember& m) {
    s.field("id", m.id);
    s.field("name", m.name);
    s.field("role", m.role);
    s.field("avatarStyle", m.avatarStyle);
    s.field("presence", m.presence);
    s.field("isAgent", m.isAgent);
    s.optionalField("avatarURL", m.avatarURL);
}

template <typename Value>
void decodeFields(const Value& value, WorkspaceMember& m) {
    const auto& j = model_json::fieldsOf(value, "member");
    m.id = required<Uuid>(j, "id");
    m.name = required<std::string>(j, "name");
    m.role = required<std::string>(j, "role");
    m.avatarStyle = required<WorkspaceMember::AvatarStyle>(j, "avatarStyle");
    m.presence = required<WorkspaceMember::Presence>(j, "presence");
    m.isAgent = required<bool>(j, "isAgent");
    m.avatarURL = optional<std::string>(j, "avatarURL");
}

}  // namespace

void to_json(Json& j, const WorkspaceMember& value) {
    model_json::DomSink sink(j);
    encodeFields(sink, value);
}

void from_json(const Json& j, WorkspaceMember& value) {
    decodeFields(j, value);
}

void writeJson(JsonWriter& w, const WorkspaceMember& value) {
    model_json::writeObject(w, value, [](auto& sink, const auto& v) { encodeFields(sink, v); });
}

void decodeJsonValue(const JsonValue& j, WorkspaceMember& value) {
    decodeFields(j, value);
}

}  // namespace velnor
