#include "core/models/workspace_message.h"

#include "core/models/model_json.h"

namespace velnor {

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
        .combine(channelMembershipEvent);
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
    s.field("attachments", m.attachments);
    s.optionalField("workedDuration", m.workedDuration);
    s.optionalField("authorization", m.authorization);
    s.field("isSeeded", m.isSeeded);
    s.optionalField("isStructured", m.isStructured);
    s.optionalField("reactions", m.reactions);
    s.optionalField("isRenameEvent", m.isRenameEvent);
    s.optionalField("mentions", m.mentions);
    s.optionalField("channelMembershipEvent", m.channelMembershipEvent);
}

template <typename Value>
void decodeFields(const Value& value, WorkspaceMessage& m) {
    const auto& j = model_json::fieldsOf(value, "message");
    m.id = required<Uuid>(j, "id");
    m.channelID = required<Uuid>(j, "channelID");
    m.author = optional<WorkspaceMember>(j, "author");
    m.text = required<std::string>(j, "text");
    m.timestamp = requiredMillisDate(j, "timestamp");
    m.kind = required<WorkspaceMessage::Kind>(j, "kind");
    m.attachments = required<std::vector<WorkspaceAttachment>>(j, "attachments");
    m.workedDuration = optional<std::string>(j, "workedDuration");
    m.authorization = optional<WorkspaceAuthorization>(j, "authorization");
    m.isSeeded = required<bool>(j, "isSeeded");
    m.isStructured = optional<bool>(j, "isStructured");
    m.reactions = optional<std::vector<MessageReaction>>(j, "reactions");
    m.isRenameEvent = optional<bool>(j, "isRenameEvent");
    m.mentions = optional<std::vector<MessageMention>>(j, "mentions");
    m.channelMembershipEvent = optional<ChannelMembershipEvent>(j, "channelMembershipEvent");
}

}  // namespace

void to_json(Json& j, const WorkspaceMessage& value) {
    model_json::DomSink sink(j);
    encodeFields(sink, value);
}

void from_json(const Json& j, WorkspaceMessage& value) {
    decodeFields(j, value);
}

void writeJson(JsonWriter& w, const WorkspaceMessage& value) {
    model_json::writeObject(w, value, [](auto& sink, const auto& v) { encodeFields(sink, v); });
}

void decodeJsonValue(const JsonValue& j, WorkspaceMessage& value) {
    decodeFields(j, value);
}

std::string encodeWorkspaceMessages(const std::vector<WorkspaceMessage>& messages) {
    std::string out;
    out.reserve(messages.size() * 512);
    JsonWriter w(out);
    model_json::writeValue(w, messages);
    return out;
}

std::vector<WorkspaceMessage> decodeWorkspaceMessages(std::string_view text) {
    const JsonDocument document = JsonDocument::parse(text);
    std::vector<WorkspaceMessage> messages;
    decodeJsonValue(document.root(), messages);
    return messages;
}

}  // namespace velnor
