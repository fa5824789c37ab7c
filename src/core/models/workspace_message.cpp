/*
 * Hashes conversation entries and converts them, singly or as whole lists, to and from JSON. The
 * field templates here define the message's keys, and nested values such as the author and
 * attachments are handed on to their own conversions. The list functions at the end work directly
 * on text, without building a document in between.
 */
#include "core/models/workspace_message.h"

#include "core/models/model_json.h"

namespace velnor {

// Combines all the fields operator== compares, so equal messages hash alike. It takes in the text
// and the attachments, so the cost grows with the size of the message.
std::size_t WorkspaceMessage::hashValue() const {
    Hasher h;
    h.combine(id)
        .combine(channelID)
        .combine(author)
        .combine(text)
        .combine(timestamp)
        .combine(kind)
        .combine(attachments)
        .combine(workedDuration)
        .combine(authorization)
        .combine(isSeeded)
        .combine(isStructured)
        .combine(reactions)
        .combine(isRenameEvent)
        .combine(mentions)
        .combine(channelMembershipEvent)
        .combine(answerEnd)
        .combine(isCutAtLimit);
    return h.value();
}

namespace {

template <typename Sink>
void encodeFields(Sink& s, const WorkspaceMessage& m) {
    s.field("id", m.id);
    s.field("channelID", m.channelID);
    s.optionalField("author", m.author);
    s.field("text", m.text);
    s.date("timestamp", m.timestamp);
    s.field("kind", m.kind);
    // Goes through `field` and not `optionalField`, because the reader requires this key even for
    // a message with no attachments.
    s.field("attachments", m.attachments);
    s.optionalField("workedDuration", m.workedDuration);
    s.optionalField("authorization", m.authorization);
    s.field("isSeeded", m.isSeeded);
    s.optionalField("isStructured", m.isStructured);
    s.optionalField("reactions", m.reactions);
    s.optionalField("isRenameEvent", m.isRenameEvent);
    s.optionalField("mentions", m.mentions);
    s.optionalField("channelMembershipEvent", m.channelMembershipEvent);
    s.optionalField("answerEnd", m.answerEnd);
    s.optionalField("isCutAtLimit", m.isCutAtLimit);
}

// Must keep the same keys as encodeFields. Fields that older messages can lack have to be read
// with `optional`; making one of them required would fail the whole stored list, not just that
// message.
template <typename Fields>
void decodeFields(Fields& f, WorkspaceMessage& m) {
    f.required("id", m.id);
    f.required("channelID", m.channelID);
    f.optional("author", m.author);
    f.required("text", m.text);
    f.date("timestamp", m.timestamp);
    f.required("kind", m.kind);
    f.required("attachments", m.attachments);
    f.optional("workedDuration", m.workedDuration);
    // Boxed and plain optionals are read through the same call, so moving a field between the two
    // leaves the JSON unchanged.
    f.optional("authorization", m.authorization);
    f.required("isSeeded", m.isSeeded);
    f.optional("isStructured", m.isStructured);
    f.optional("reactions", m.reactions);
    f.optional("isRenameEvent", m.isRenameEvent);
    f.optional("mentions", m.mentions);
    f.optional("channelMembershipEvent", m.channelMembershipEvent);
    f.optional("answerEnd", m.answerEnd);
    f.optional("isCutAtLimit", m.isCutAtLimit);
}

constexpr auto kDecode = [](auto& fields, auto& record) { decodeFields(fields, record); };

}  // namespace

void to_json(Json& j, const WorkspaceMessage& value) {
    model_json::DomSink sink(j);
    encodeFields(sink, value);
}

void from_json(const Json& j, WorkspaceMessage& value) {
    model_json::readObject(j, "message", value, kDecode);
}

void writeJson(JsonWriter& w, const WorkspaceMessage& value) {
    model_json::writeObject(w, value, [](auto& sink, const auto& v) { encodeFields(sink, v); });
}

void decodeJsonValue(const JsonValue& j, WorkspaceMessage& value) {
    model_json::readObject(j, "message", value, kDecode);
}

void readJson(JsonStreamValue& j, WorkspaceMessage& value) {
    model_json::readObject(j, "message", value, kDecode);
}

std::string encodeWorkspaceMessages(const std::vector<WorkspaceMessage>& messages) {
    std::string out;
    // An estimate that saves regrowing the string, not a limit: three messages reserve 1536 bytes,
    // and longer ones still make it grow. An empty list reserves nothing.
    out.reserve(messages.size() * 512);
    JsonWriter w(out);
    model_json::writeValue(w, messages);
    return out;
}

std::vector<WorkspaceMessage> decodeWorkspaceMessages(JsonText text) {
    return decodeJsonText<std::vector<WorkspaceMessage>>(text);
}

}  // namespace velnor
