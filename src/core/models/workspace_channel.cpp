#include "core/models/workspace_channel.h"

#include <algorithm>

#include "core/models/model_json.h"
#include "core/models/workspace_space.h"

namespace velnor {

WorkspaceChannel::WorkspaceChannel(Uuid id, std::string name, Kind kind, Timestamp createdAt,
                                   Timestamp lastActivityAt, std::int64_t unreadCount,
                                   std::int64_t memberCount, bool isSeeded,
                                   std::optional<bool> isPublic, std::optional<bool> isBoard,
                                   std::optional<Uuid> parentID, std::optional<Uuid> spaceID,
                                   std::optional<IdentityRecord> identity)
    : id(id),
      name(std::move(name)),
      kind(kind),
      createdAt(createdAt),
      lastActivityAt(lastActivityAt),
      unreadCount(std::max<std::int64_t>(unreadCount, 0)),
      memberCount(std::max<std::int64_t>(memberCount, 1)),
      isSeeded(isSeeded),
      isPublic(isPublic),
      isBoard(isBoard),
      parentID(parentID),
      spaceID(spaceID),
      identity(std::move(identity)) {}

Uuid WorkspaceChannel::resolvedSpaceID() const {
    return spaceID.value_or(WorkspaceSpace::defaultID());
}

const Uuid& WorkspaceChannel::productDeliveryPodID() {
    static const Uuid id = Uuid::fromLiteral("9D0CB667-C4B8-4B2C-BCA0-38E4D178DB2C");
    return id;
}

std::size_t WorkspaceChannel::IdentityRecord::hashValue() const {
    Hasher h;
    h.combine(emojiGlyph)
        .combine(emojiAccessibilityLabel)
        .combine(directMemberID)
        .combine(agentInstallationID)
        .combine(systemKindRawValue)
        .combine(sourceRawValue)
        .combine(verifiedAt)
        .combine(revision);
    return h.value();
}

std::size_t WorkspaceChannel::hashValue() const {
    Hasher h;
    h.combine(id)
        .combine(name)
        .combine(kind)
        .combine(createdAt)
        .combine(lastActivityAt)
        .combine(unreadCount)
        .combine(memberCount)
        .combine(isSeeded)
        .combine(isPublic)
        .combine(isBoard)
        .combine(parentID)
        .combine(spaceID)
        .combine(identity);
    return h.value();
}

void to_json(Json& j, const WorkspaceChannel::IdentityRecord& r) {
    j = Json::object();
    putOptional(j, "emojiGlyph", r.emojiGlyph);
    putOptional(j, "emojiAccessibilityLabel", r.emojiAccessibilityLabel);
    putOptional(j, "directMemberID", r.directMemberID);
    putOptional(j, "agentInstallationID", r.agentInstallationID);
    putOptional(j, "systemKindRawValue", r.systemKindRawValue);
    putOptional(j, "sourceRawValue", r.sourceRawValue);
    model_json::putOptionalDate(j, "verifiedAt", r.verifiedAt);
    putOptional(j, "revision", r.revision);
}

namespace {

template <typename Value>
void decodeFields(const Value& value, WorkspaceChannel::IdentityRecord& r) {
    const auto& j = model_json::fieldsOf(value, "identity record");
    r.emojiGlyph = optional<std::string>(j, "emojiGlyph");
    r.emojiAccessibilityLabel = optional<std::string>(j, "emojiAccessibilityLabel");
    r.directMemberID = optional<Uuid>(j, "directMemberID");
    r.agentInstallationID = optional<Uuid>(j, "agentInstallationID");
    r.systemKindRawValue = optional<std::string>(j, "systemKindRawValue");
    r.sourceRawValue = optional<std::string>(j, "sourceRawValue");
    r.verifiedAt = optionalMillisDate(j, "verifiedAt");
    r.revision = optional<std::string>(j, "revision");
}

template <typename Value>
void decodeFields(const Value& value, WorkspaceChannel& c) {
    const auto& j = model_json::fieldsOf(value, "channel");
    c.id = required<Uuid>(j, "id");
    c.name = required<std::string>(j, "name");
    c.kind = required<WorkspaceChannel::Kind>(j, "kind");
    c.createdAt = requiredMillisDate(j, "createdAt");
    c.lastActivityAt = requiredMillisDate(j, "lastActivityAt");
    c.unreadCount = required<std::int64_t>(j, "unreadCount");
    c.memberCount = required<std::int64_t>(j, "memberCount");
    c.isSeeded = required<bool>(j, "isSeeded");
    c.isPublic = optional<bool>(j, "isPublic");
    c.isBoard = optional<bool>(j, "isBoard");
    c.parentID = optional<Uuid>(j, "parentID");
    c.spaceID = optional<Uuid>(j, "spaceID");
    c.identity = optional<WorkspaceChannel::IdentityRecord>(j, "identity");
}

}  // namespace

void from_json(const Json& j, WorkspaceChannel::IdentityRecord& r) {
    decodeFields(j, r);
}

void decodeJsonValue(const JsonValue& j, WorkspaceChannel::IdentityRecord& r) {
    decodeFields(j, r);
}

void to_json(Json& j, const WorkspaceChannel& c) {
    j = Json::object();
    j["id"] = c.id;
    j["name"] = c.name;
    j["kind"] = c.kind;
    model_json::putDate(j, "createdAt", c.createdAt);
    model_json::putDate(j, "lastActivityAt", c.lastActivityAt);
    j["unreadCount"] = c.unreadCount;
    j["memberCount"] = c.memberCount;
    j["isSeeded"] = c.isSeeded;
    putOptional(j, "isPublic", c.isPublic);
    putOptional(j, "isBoard", c.isBoard);
    putOptional(j, "parentID", c.parentID);
    putOptional(j, "spaceID", c.spaceID);
    putOptional(j, "identity", c.identity);
}

void from_json(const Json& j, WorkspaceChannel& c) {
    decodeFields(j, c);
}

void decodeJsonValue(const JsonValue& j, WorkspaceChannel& c) {
    decodeFields(j, c);
}

}  // namespace velnor
