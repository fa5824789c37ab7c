/*
 * Hashes members and converts them to and from JSON, with one field list for writing and one for
 * reading behind all the forms. The stream reader differs from the others: it goes through a store
 * of repeated members before falling to the common decoding.
 */
#include "core/models/workspace_member.h"

#include "core/models/model_json.h"

namespace velnor {

// Covers the same fields as operator==, so a change of presence alone gives a member that compares
// unequal.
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

template <typename Fields>
void decodeFields(Fields& f, WorkspaceMember& m) {
    f.required("id", m.id);
    f.required("name", m.name);
    f.required("role", m.role);
    f.required("avatarStyle", m.avatarStyle);
    f.required("presence", m.presence);
    f.required("isAgent", m.isAgent);
    f.optional("avatarURL", m.avatarURL);
}

constexpr auto kDecode = [](auto& fields, auto& record) { decodeFields(fields, record); };

}  // namespace

void to_json(Json& j, const WorkspaceMember& value) {
    model_json::DomSink sink(j);
    encodeFields(sink, value);
}

void from_json(const Json& j, WorkspaceMember& value) {
    model_json::readObject(j, "member", value, kDecode);
}

void writeJson(JsonWriter& w, const WorkspaceMember& value) {
    model_json::writeObject(w, value, [](auto& sink, const auto& v) { encodeFields(sink, v); });
}

void decodeJsonValue(const JsonValue& j, WorkspaceMember& value) {
    model_json::readObject(j, "member", value, kDecode);
}

// The store is per thread, so parallel readers need no lock, and it outlives the call, so it
// carries over from one list to the next on the same thread. The lambda decodes from `v` alone and
// captures nothing, which keeps a decoded member independent of the message around it.
void readJson(JsonStreamValue& j, WorkspaceMember& value) {
    // Every message carries its author, and a channel's messages have a handful of authors.
    thread_local JsonStreamRepeats<WorkspaceMember> repeats;
    repeats.read(j, value, [](JsonStreamValue& v, WorkspaceMember& member) {
        model_json::readObject(v, "member", member, kDecode);
    });
}

}  // namespace velnor
