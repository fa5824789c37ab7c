#include "core/models/workspace_space.h"

#include "core/models/model_json.h"

namespace velnor {

const Uuid& WorkspaceSpace::defaultID() {
    static const Uuid id = Uuid::fromLiteral("00000000-0000-4000-8000-00000000ABCD");
    return id;
}

WorkspaceSpace WorkspaceSpace::makeDefault(Timestamp createdAt) {
    return WorkspaceSpace{defaultID(), "My workspace", std::nullopt, createdAt};
}

std::size_t WorkspaceSpace::hashValue() const {
    Hasher h;
    h.combine(id).combine(name).combine(templateID).combine(createdAt);
    return h.value();
}

void to_json(Json& j, const WorkspaceSpace& s) {
    j = Json::object();
    j["id"] = s.id;
    j["name"] = s.name;
    putOptional(j, "templateID", s.templateID);
    model_json::putDate(j, "createdAt", s.createdAt);
}

namespace {

template <typename Value>
void decodeFields(const Value& value, WorkspaceSpace& s) {
    const auto& j = model_json::fieldsOf(value, "space");
    s.id = required<Uuid>(j, "id");
    s.name = required<std::string>(j, "name");
    s.templateID = optional<std::string>(j, "templateID");
    s.createdAt = requiredMillisDate(j, "createdAt");
}

}  // namespace

void from_json(const Json& j, WorkspaceSpace& s) {
    decodeFields(j, s);
}

void decodeJsonValue(const JsonValue& j, WorkspaceSpace& s) {
    decodeFields(j, s);
}

}  // namespace velnor
