/*
 * Gives a mention its hash and its JSON forms. One field list for writing and one for reading
 * serve every form, so a new field belongs in both, and in the hash.
 */
#include "core/models/message_mention.h"

#include "core/models/model_json.h"

namespace velnor {

std::size_t MessageMention::hashValue() const {
    Hasher h;
    h.combine(memberID).combine(name);
    return h.value();
}

namespace {

template <typename Sink>
void encodeFields(Sink& s, const MessageMention& m) {
    s.field("memberID", m.memberID);
    s.field("name", m.name);
}

template <typename Fields>
void decodeFields(Fields& f, MessageMention& m) {
    f.required("memberID", m.memberID);
    f.required("name", m.name);
}

// A function template cannot be passed as an argument by itself; this generic lambda lets
// readObject call decodeFields with whichever field reader it uses.
constexpr auto kDecode = [](auto& fields, auto& record) { decodeFields(fields, record); };

}  // namespace

void to_json(Json& j, const MessageMention& value) {
    // The sink's constructor replaces j with an empty object, dropping earlier content.
    model_json::DomSink sink(j);
    encodeFields(sink, value);
}

void from_json(const Json& j, MessageMention& value) {
    model_json::readObject(j, "mention", value, kDecode);
}

void writeJson(JsonWriter& w, const MessageMention& value) {
    model_json::writeObject(w, value, [](auto& sink, const auto& v) { encodeFields(sink, v); });
}

void decodeJsonValue(const JsonValue& j, MessageMention& value) {
    model_json::readObject(j, "mention", value, kDecode);
}

void readJson(JsonStreamValue& j, MessageMention& value) {
    model_json::readObject(j, "mention", value, kDecode);
}

}  // namespace velnor
