/*
 * Builds, hashes and converts channels and the identity record nested in them. Two write templates
 * serve both the sorted and the ordered JSON document, and two overloads of one read template
 * serve both the document and the text reader. Values made in code pass through the constructor,
 * which clamps the counts, while decoded values go straight into the fields. A new field therefore
 * has to be added in the constructor, the hash, the writer and the reader.
 */
#include "core/models/workspace_channel.h"

#include <algorithm>

#include "core/models/model_json.h"
#include "core/models/workspace_space.h"

namespace velnor {

// The parameters share the members' names, so inside each initializer the name in parentheses is
// the parameter. The explicit int64_t on std::max is needed because the literals are int and the
// two argument types would otherwise not agree. An unread count of -3 is stored as 0, and a member
// count of 0 as 1.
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

// Worked out on each call and not stored back, so a channel without a space keeps `spaceID` absent
// and is saved that way.
Uuid WorkspaceChannel::resolvedSpaceID() const {
    return spaceID.value_or(WorkspaceSpace::defaultID());
}

// The literal is parsed once, on the first call. Initialization of a local static is thread-safe,
// and the returned reference stays valid until the program shuts down.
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

// Combines the same fields the defaulted operator== compares, so equal channels hash alike. The
// activity time and the counts are among them, so the hash changes when they do; a channel used as
// a hash key must not be modified in place.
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

namespace {

// The order of these statements is the key order of the ordered form, so moving a line changes the
// text written there.
template <typename J>
void writeIdentity(J& j, const WorkspaceChannel::IdentityRecord& r) {
    // Makes the value an object before any key is added, so a record with all fields absent is
    // written as an empty object and not as null.
    j = J::object();
    putOptional(j, "emojiGlyph", r.emojiGlyph);
    putOptional(j, "emojiAccessibilityLabel", r.emojiAccessibilityLabel);
    putOptional(j, "directMemberID", r.directMemberID);
    putOptional(j, "agentInstallationID", r.agentInstallationID);
    putOptional(j, "systemKindRawValue", r.systemKindRawValue);
    putOptional(j, "sourceRawValue", r.sourceRawValue);
    model_json::putOptionalDate(j, "verifiedAt", r.verifiedAt);
    putOptional(j, "revision", r.revision);
}

template <typename J>
void writeChannel(J& j, const WorkspaceChannel& c) {
    j = J::object();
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

}  // namespace

void to_json(Json& j, const WorkspaceChannel::IdentityRecord& r) {
    writeIdentity(j, r);
}

void to_json(OrderedJson& j, const WorkspaceChannel::IdentityRecord& r) {
    writeIdentity(j, r);
}

void to_json(Json& j, const WorkspaceChannel& c) {
    writeChannel(j, c);
}

void to_json(OrderedJson& j, const WorkspaceChannel& c) {
    writeChannel(j, c);
}

namespace {

template <typename Fields>
void decodeFields(Fields& f, WorkspaceChannel::IdentityRecord& r) {
    f.optional("emojiGlyph", r.emojiGlyph);
    f.optional("emojiAccessibilityLabel", r.emojiAccessibilityLabel);
    f.optional("directMemberID", r.directMemberID);
    f.optional("agentInstallationID", r.agentInstallationID);
    f.optional("systemKindRawValue", r.systemKindRawValue);
    f.optional("sourceRawValue", r.sourceRawValue);
    f.optionalDate("verifiedAt", r.verifiedAt);
    f.optional("revision", r.revision);
}

// Assigns the fields directly and so bypasses the constructor's clamping: a stored unread count of
// -3 loads as -3, for which isUnread() is still false.
template <typename Fields>
void decodeFields(Fields& f, WorkspaceChannel& c) {
    f.required("id", c.id);
    f.required("name", c.name);
    f.required("kind", c.kind);
    f.date("createdAt", c.createdAt);
    f.date("lastActivityAt", c.lastActivityAt);
    f.required("unreadCount", c.unreadCount);
    f.required("memberCount", c.memberCount);
    f.required("isSeeded", c.isSeeded);
    f.optional("isPublic", c.isPublic);
    f.optional("isBoard", c.isBoard);
    f.optional("parentID", c.parentID);
    f.optional("spaceID", c.spaceID);
    f.optional("identity", c.identity);
}

// One lambda serves both record types, since overload resolution on `record` picks the matching
// decodeFields. It has to stand below both overloads: argument-dependent lookup does not find
// names in an unnamed namespace, so one declared later would be missed.
constexpr auto kDecode = [](auto& fields, auto& record) { decodeFields(fields, record); };

}  // namespace

void from_json(const Json& j, WorkspaceChannel::IdentityRecord& r) {
    model_json::readObject(j, "identity record", r, kDecode);
}

void decodeJsonValue(const JsonValue& j, WorkspaceChannel::IdentityRecord& r) {
    model_json::readObject(j, "identity record", r, kDecode);
}

void from_json(const Json& j, WorkspaceChannel& c) {
    model_json::readObject(j, "channel", c, kDecode);
}

void decodeJsonValue(const JsonValue& j, WorkspaceChannel& c) {
    model_json::readObject(j, "channel", c, kDecode);
}

}  // namespace velnor
