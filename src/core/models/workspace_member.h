/*
 * Defines the member record that messages embed as their author, together with the text names of
 * its two enums and its JSON conversions. Members are plain values: each message holds its own
 * copy, so changing one does not change the others.
 */
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "core/models/hashing.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_document.h"
#include "core/platform/json/json_support.h"
#include "core/platform/json/json_writer.h"

namespace velnor {

// A person or an AI agent as shown in channels.
struct WorkspaceMember {
    enum class AvatarStyle { orange, blue, pink, yellow, coral, teku, currentUser, neutral };
    enum class Presence { online, working, away, offline };

    Uuid id;
    std::string name;
    std::string role;  // free text shown with the name
    AvatarStyle avatarStyle = AvatarStyle::neutral;
    Presence presence = Presence::online;
    bool isAgent = false;
    std::optional<std::string> avatarURL;  // text of a remote image address

    // Compares all fields and not just `id`, so two copies of one member with different presence
    // are unequal.
    bool operator==(const WorkspaceMember&) const = default;
    std::size_t hashValue() const;
};

// The unnamed parameter only selects the overload by its type. The array's size is deduced from
// the list, so the compiler does not notice a missing pair: an enumerator added above needs its
// own line here.
constexpr auto enumNames(WorkspaceMember::AvatarStyle) {
    using S = WorkspaceMember::AvatarStyle;
    return std::array{std::pair{S::orange, "orange"},
                      std::pair{S::blue, "blue"},
                      std::pair{S::pink, "pink"},
                      std::pair{S::yellow, "yellow"},
                      std::pair{S::coral, "coral"},
                      std::pair{S::teku, "teku"},
                      std::pair{S::currentUser, "currentUser"},
                      std::pair{S::neutral, "neutral"}};
}

constexpr auto enumNames(WorkspaceMember::Presence) {
    using P = WorkspaceMember::Presence;
    return std::array{std::pair{P::online, "online"}, std::pair{P::working, "working"},
                      std::pair{P::away, "away"}, std::pair{P::offline, "offline"}};
}

void to_json(Json& j, const WorkspaceMember& member);
// Only `avatarURL` may be missing; the other six keys are required, even those with a default in
// the struct.
void from_json(const Json& j, WorkspaceMember& member);
// The same forms straight to and from text, for long lists.
void writeJson(JsonWriter& w, const WorkspaceMember& member);
void decodeJsonValue(const JsonValue& j, WorkspaceMember& member);
void readJson(JsonStreamValue& j, WorkspaceMember& value);

}  // namespace velnor
