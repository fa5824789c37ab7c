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

void to_json(Json& j, const WorkspaceMessage& m) {
    j = Json::object();
    j["id"] = m.id;
    j["channelID"] = m.channelID;
    putOptional(j, "author", m.author);
    j["text"] = m.text;
    model_json::putDate(j, "timestamp", m.timestamp);
    j["kind"] = m.kind;
    j["attachments"] = m.attachments;
    putOptional(j, "workedDuration", m.workedDuration);
    putOptional(j, "authorization", m.authorization);
    j["isSeeded"] = m.isSeeded;
    putOptional(j, "isStructured", m.isStructured);
    putOptional(j, "reactions", m.reactions);
    putOptional(j, "isRenameEvent", m.isRenameEvent);
    putOptional(j, "mentions", m.mentions);
    putOptional(j, "channelMembershipEvent", m.channelMembershipEvent);
}

void from_json(const Json& j, WorkspaceMessage& m) {
    requireObject(j, "message");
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

}  // namespace velnor
