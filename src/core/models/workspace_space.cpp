/*
 * Gives the default space its fixed identity and converts spaces to and from JSON. Writing and
 * reading each have one template that serves both document types, so the two forms cannot drift
 * apart.
 */
#include "core/models/workspace_space.h"

#include "core/models/model_json.h"

namespace velnor {

const Uuid& WorkspaceSpace::defaultID() {
    // Fixed, so that the same identifier comes back in every run.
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

namespace {
// The order of the assignments is the key order of the ordered form.
template <typename J>
void writeSpace(J& j, const WorkspaceSpace& s) {
    j = J::object();
    j["id"] = s.id;
    j["name"] = s.name;
    putOptional(j, "templateID", s.templateID);
    model_json::putDate(j, "createdAt", s.createdAt);
}
}  // namespace

void to_json(Json& j, const WorkspaceSpace& s) {
    writeSpace(j, s);
}

void to_json(OrderedJson& j, const WorkspaceSpace& s) {
    writeSpace(j, s);
}

namespace {

// Must name the same keys as `writeSpace`.
template <typename Fields>
void decodeFields(Fields& f, WorkspaceSpace& s) {
    f.required("id", s.id);
    f.required("name", s.name);
    f.optional("templateID", s.templateID);
    f.date("createdAt", s.createdAt);
}

// A function template cannot be passed as an argument without its types; this generic lambda can.
constexpr auto kDecode = [](auto& fields, auto& record) { decodeFields(fields, record); };

}  // namespace

void from_json(const Json& j, WorkspaceSpace& s) {
    model_json::readObject(j, "space", s, kDecode);
}

void decodeJsonValue(const JsonValue& j, WorkspaceSpace& s) {
    model_json::readObject(j, "space", s, kDecode);
}

}  // namespace velnor
