#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/foundation/boxed_optional.h"
#include "core/foundation/timestamp.h"
#include "core/models/channel_membership_event.h"
#include "core/models/hashing.h"
#include "core/models/message_mention.h"
#include "core/models/message_reaction.h"
#include "core/models/workspace_attachment.h"
#include "core/models/workspace_authorization.h"
#include "core/models/workspace_member.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_document.h"
#include "core/platform/json/json_support.h"
#include "core/platform/json/json_writer.h"

namespace velnor {

// One entry of a channel's conversation. Stored in the persisted workspace state and read from
// channel snapshots (dates as milliseconds since 1970). Messages of earlier versions lack some of
// the optional fields; those load as absent and nothing is derived in their place.
struct WorkspaceMessage {
    enum class Kind { prompt, message, system, authorization };
    // How an agent's answer ended when it did not end whole: cut off by a failure (a stream that
    // broke, a quit), or stopped by the user. The text received stays, marked as unfinished.
    enum class AnswerEnd { interrupted, stopped };

    Uuid id;
    Uuid channelID;
    std::optional<WorkspaceMember> author;
    std::string text;  // mentions stand in it as their tokens
    Timestamp timestamp{};
    Kind kind = Kind::message;
    std::vector<WorkspaceAttachment> attachments;
    std::optional<std::string> workedDuration;  // a ready-made label, "Worked for 12 seconds"
    // Boxed, as the membership event below: most messages have neither, and held in place they
    // would double what every message costs.
    BoxedOptional<WorkspaceAuthorization> authorization;
    bool isSeeded = false;  // seeded demo content is never saved
    std::optional<bool> isStructured;
    std::optional<std::vector<MessageReaction>> reactions;
    std::optional<bool> isRenameEvent;
    std::optional<std::vector<MessageMention>> mentions;
    BoxedOptional<ChannelMembershipEvent> channelMembershipEvent;
    // Absent for a finished answer and for every other message. An answer still being written
    // carries `interrupted` until it finishes, so one saved mid-stream and never finished (the
    // app was killed) comes back marked.
    std::optional<AnswerEnd> answerEnd;
    // The answer was longer than a message can hold and keeps only its first part.
    std::optional<bool> isCutAtLimit;

    bool operator==(const WorkspaceMessage&) const = default;
    std::size_t hashValue() const;
};

constexpr auto enumNames(WorkspaceMessage::Kind) {
    using K = WorkspaceMessage::Kind;
    return std::array{std::pair{K::prompt, "prompt"}, std::pair{K::message, "message"},
                      std::pair{K::system, "system"}, std::pair{K::authorization, "authorization"}};
}

constexpr auto enumNames(WorkspaceMessage::AnswerEnd) {
    using E = WorkspaceMessage::AnswerEnd;
    return std::array{std::pair{E::interrupted, "interrupted"}, std::pair{E::stopped, "stopped"}};
}

void to_json(Json& j, const WorkspaceMessage& message);
void from_json(const Json& j, WorkspaceMessage& message);
// The same forms straight to and from text, for long lists.
void writeJson(JsonWriter& w, const WorkspaceMessage& message);
void decodeJsonValue(const JsonValue& j, WorkspaceMessage& message);
void readJson(JsonStreamValue& j, WorkspaceMessage& value);

// A list of messages as one JSON array, the form of the stored "userMessages" entry and of
// channel snapshots, written and read directly as text. Decoding is as strict as for one
// message: any bad message fails the whole list with a DecodingError.
std::string encodeWorkspaceMessages(const std::vector<WorkspaceMessage>& messages);
std::vector<WorkspaceMessage> decodeWorkspaceMessages(JsonText text);

}  // namespace velnor
