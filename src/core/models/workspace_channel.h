#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/foundation/timestamp.h"
#include "core/models/hashing.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_document.h"
#include "core/platform/json/json_support.h"

namespace velnor {

// A channel or direct conversation of a workspace. Stored in the persisted workspace state and
// the synced user state (dates as milliseconds since 1970); records of earlier versions lack the
// last five fields, so those are optional and absent when missing.
struct WorkspaceChannel {
    enum class Kind { channel, directMessage };

    // How the channel is marked in the sidebar, and where that came from. Kind and source stay
    // plain strings: any string loads, and the identity projection interprets them.
    struct IdentityRecord {
        std::optional<std::string> emojiGlyph;
        std::optional<std::string> emojiAccessibilityLabel;
        std::optional<Uuid> directMemberID;
        std::optional<Uuid> agentInstallationID;
        std::optional<std::string> systemKindRawValue;
        std::optional<std::string> sourceRawValue;
        std::optional<Timestamp> verifiedAt;
        std::optional<std::string> revision;  // opaque; carried, never interpreted

        bool operator==(const IdentityRecord&) const = default;
        std::size_t hashValue() const;
    };

    Uuid id;
    std::string name;
    Kind kind = Kind::channel;
    Timestamp createdAt{};
    Timestamp lastActivityAt{};
    std::int64_t unreadCount = 0;
    std::int64_t memberCount = 1;
    bool isSeeded = false;
    std::optional<bool> isPublic;
    std::optional<bool> isBoard;
    std::optional<Uuid> parentID;
    std::optional<Uuid> spaceID;  // absent: the default space
    std::optional<IdentityRecord> identity;

    WorkspaceChannel() = default;
    // Stores the fields as given, except that a negative unread count becomes 0 and a member
    // count below 1 becomes 1. Decoding does not clamp: stored values load as they were.
    WorkspaceChannel(Uuid id, std::string name, Kind kind, Timestamp createdAt,
                     Timestamp lastActivityAt, std::int64_t unreadCount, std::int64_t memberCount,
                     bool isSeeded, std::optional<bool> isPublic = std::nullopt,
                     std::optional<bool> isBoard = std::nullopt,
                     std::optional<Uuid> parentID = std::nullopt,
                     std::optional<Uuid> spaceID = std::nullopt,
                     std::optional<IdentityRecord> identity = std::nullopt);

    bool isUnread() const { return unreadCount > 0; }
    // `spaceID`, or the default space when the channel names none.
    Uuid resolvedSpaceID() const;

    // The seeded "Product Delivery Pod" channel, the store's fallback home channel.
    static const Uuid& productDeliveryPodID();

    bool operator==(const WorkspaceChannel&) const = default;
    std::size_t hashValue() const;
};

constexpr auto enumNames(WorkspaceChannel::Kind) {
    using K = WorkspaceChannel::Kind;
    return std::array{std::pair{K::channel, "channel"},
                      std::pair{K::directMessage, "directMessage"}};
}

// A Json object keeps its keys sorted; the ordered form writes them in the records' order.
void to_json(Json& j, const WorkspaceChannel::IdentityRecord& record);
void to_json(OrderedJson& j, const WorkspaceChannel::IdentityRecord& record);
void from_json(const Json& j, WorkspaceChannel::IdentityRecord& record);
void to_json(Json& j, const WorkspaceChannel& channel);
void to_json(OrderedJson& j, const WorkspaceChannel& channel);
void from_json(const Json& j, WorkspaceChannel& channel);
// The same forms read straight from text, for long lists.
void decodeJsonValue(const JsonValue& j, WorkspaceChannel::IdentityRecord& record);
void decodeJsonValue(const JsonValue& j, WorkspaceChannel& channel);

}  // namespace velnor
