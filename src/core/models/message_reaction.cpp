/*
 * Hashes a reaction and converts it to and from JSON, with the document, text and stream forms
 * sharing two field lists.
 */
#include "core/models/message_reaction.h"

#include "core/models/model_json.h"

namespace velnor {

std::size_t MessageReaction::hashValue() const {
    Hasher h;
    h.combine(emoji).combine(names);
    return h.value();
}

namespace {

template <typename Sink>
void encodeFields(Sink& s, const MessageReaction& m) {
    s.field("emoji", m.emoji);
    s.field("names", m.names);
}

// For a stream this runs once per pass and once more to check for missing fields, so it should
// only list fields. Keeping the order of encodeFields lets a stream written here be read in one
// pass.
template <typename Fields>
void decodeFields(Fields& f, MessageReaction& m) {
    f.required("emoji", m.emoji);
    f.required("names", m.names);
}

constexpr auto kDecode = [](auto& fields, auto& record) { decodeFields(fields, record); };

}  // namespace

void to_json(Json& j, const MessageReaction& value) {
    model_json::DomSink sink(j);
    encodeFields(sink, value);
}

void from_json(const Json& j, MessageReaction& value) {
    model_json::readObject(j, "reaction", value, kDecode);
}

// writeObject supplies the braces around the fields.
void writeJson(JsonWriter& w, const MessageReaction& value) {
    model_json::writeObject(w, value, [](auto& sink, const auto& v) { encodeFields(sink, v); });
}

void decodeJsonValue(const JsonValue& j, MessageReaction& value) {
    model_json::readObject(j, "reaction", value, kDecode);
}

void readJson(JsonStreamValue& j, MessageReaction& value) {
    model_json::readObject(j, "reaction", value, kDecode);
}

}  // namespace velnor
