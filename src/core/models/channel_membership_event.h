#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/models/hashing.h"
#include "core/models/workspace_member.h"
#include "core/platform/json/json_document.h"
#include "core/platform/json/json_support.h"
#include "core/platform/json/json_writer.h"

namespace velnor {

// An actor added agents to a channel or removed them from it. Holds full copies of the member
// records as they were when the event was made.
struct ChannelMembershipEvent {
    enum class Action { added, removed };

    Action action = Action::added;
    WorkspaceMember actor;
    std::vector<WorkspaceMember> agents;

    // "to the channel" or "from the channel".
    static std::string_view channelPhrase(Action action);

    // The rendered line: actor, verb, the agents as a name list, and the channel phrase.
    std::string text() const;

    // Reads a line of the form that `text()` produces back into an event, matching names against
    // `knownMembers`; nothing when the text does not have that form. Names that match no known
    // member become new members with fresh identifiers.
    static std::optional<ChannelMembershipEvent> inferred(
        std::string_view text, const std::vector<WorkspaceMember>& knownMembers);

    bool operator==(const ChannelMembershipEvent&) const = default;
    std::size_t hashValue() const;
};

constexpr auto enumNames(ChannelMembershipEvent::Action) {
    using A = ChannelMembershipEvent::Action;
    return std::array{std::pair{A::added, "added"}, std::pair{A::removed, "removed"}};
}

void to_json(Json& j, const ChannelMembershipEvent& event);
void from_json(const Json& j, ChannelMembershipEvent& event);
// The same forms straight to and from text, for long lists.
void writeJson(JsonWriter& w, const ChannelMembershipEvent& event);
void decodeJsonValue(const JsonValue& j, ChannelMembershipEvent& event);
void readJson(JsonStreamValue& j, ChannelMembershipEvent& value);

}  // namespace velnor
