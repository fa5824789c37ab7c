/*
 * Hashes an authorization card's record and carries it to and from JSON. One template lists the
 * fields for writing and another for reading, and the five conversion functions only choose the
 * sink or source those templates run against, so the document, text and stream forms share the
 * same keys. A field added to the struct has to be added to both templates and to the hash.
 */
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

template <typename Fields>
void decodeFields(Fields& f, WorkspaceAuthorization& m) {
    f.required("provider", m.provider);
    f.required("agentName", m.agentName);
    f.required("explanation", m.explanation);
    f.required("resourceName", m.resourceName);
    f.required("status", m.status);
}

// Wraps the template in a generic lambda because a function template cannot be passed as an
// argument without fixing its types; here readObject's own field source decides them.
constexpr auto kDecode = [](auto& fields, auto& record) { decodeFields(fields, record); };

}  // namespace

void to_json(Json& j, const WorkspaceAuthorization& value) {
    model_json::DomSink sink(j);
    encodeFields(sink, value);
}

void from_json(const Json& j, WorkspaceAuthorization& value) {
    model_json::readObject(j, "authorization", value, kDecode);
}

void writeJson(JsonWriter& w, const WorkspaceAuthorization& value) {
    model_json::writeObject(w, value, [](auto& sink, const auto& v) { encodeFields(sink, v); });
}

void decodeJsonValue(const JsonValue& j, WorkspaceAuthorization& value) {
    model_json::readObject(j, "authorization", value, kDecode);
}

void readJson(JsonStreamValue& j, WorkspaceAuthorization& value) {
    model_json::readObject(j, "authorization", value, kDecode);
}

}  // namespace velnor
