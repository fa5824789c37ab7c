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

template <typename Value>
void decodeFields(const Value& value, MessageReaction& m) {
    const auto& j = model_json::fieldsOf(value, "reaction");
    m.emoji = required<std::string>(j, "emoji");
    m.names = required<std::string>(j, "names");
}

}  // namespace

void to_json(Json& j, const MessageReaction& value) {
    model_json::DomSink sink(j);
    encodeFields(sink, value);
}

void from_json(const Json& j, MessageReaction& value) {
    decodeFields(j, value);
}

void writeJson(JsonWriter& w, const MessageReaction& value) {
    model_json::writeObject(w, value, [](auto& sink, const auto& v) { encodeFields(sink, v); });
}

void decodeJsonValue(const JsonValue& j, MessageReaction& value) {
    decodeFields(j, value);
}

}  // namespace velnor
