#include "core/models/workspace_authorization.h"

#include "core/models/model_json.h"

namespace velnor {

std::size_t WorkspaceAuthorization::hashValue() const {
    Hasher h;
    h.combine(provider)
        .combine(agentName)
        .combine(explanation)
        .combine(resourceName)
        .combine(status);
    return h.value();
}

namespace {

template <typename Sink>
void encodeFields(Sink& s, const WorkspaceAuthorization& m) {
    s.field("provider", m.provider);
    s.field("agentName", m.agentName);
    s.field("explanation", m.explanation);
    s.field("resourceName", m.resourceName);
    s.field("status", m.status);
}

template <typename Value>
void decodeFields(const Value& value, WorkspaceAuthorization& m) {
    const auto& j = model_json::fieldsOf(value, "authorization");
    m.provider = required<std::string>(j, "provider");
    m.agentName = required<std::string>(j, "agentName");
    m.explanation = required<std::string>(j, "explanation");
    m.resourceName = required<std::string>(j, "resourceName");
    m.status = required<WorkspaceAuthorization::Status>(j, "status");
}

}  // namespace

void to_json(Json& j, const WorkspaceAuthorization& value) {
    model_json::DomSink sink(j);
    encodeFields(sink, value);
}

void from_json(const Json& j, WorkspaceAuthorization& value) {
    decodeFields(j, value);
}

void writeJson(JsonWriter& w, const WorkspaceAuthorization& value) {
    model_json::writeObject(w, value, [](auto& sink, const auto& v) { encodeFields(sink, v); });
}

void decodeJsonValue(const JsonValue& j, WorkspaceAuthorization& value) {
    decodeFields(j, value);
}

}  // namespace velnor
