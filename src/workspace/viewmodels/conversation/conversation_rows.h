#pragma once

// What each row of a channel conversation shows, decided from the store's records as plain
// values: which body draws a message, the author line, the run that writes an agent's answer,
// the delivery of the user's own messages, the timestamp caption and the spacing above a row.
// The conversation view model turns these rows into its list model; nothing here holds state.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/models/agent_run_activity.h"
#include "core/models/workspace_channel.h"
#include "core/models/workspace_member.h"
#include "core/models/workspace_message.h"
#include "core/services/release/feature_state.h"
#include "core/stores/workspace/message_delivery.h"

namespace velnor {

struct ConversationRow {
    // The body that draws the row.
    enum class Kind {
        userMessage,             // the signed-in person's message, with header and avatar
        publicUserBubble,        // the same, compact, in a public channel
        prompt,                  // a request that opens a piece of agent work
        agentMessage,            // an agent's (or another person's) message
        structuredAgentMessage,  // an agent's structured answer
        renameEvent,
        membershipEvent,
        systemEvent,
        authorization,
    };
    // What the run writing an agent's answer is doing.
    enum class RunState { none, waiting, streaming, usingTool };
    // How an answer that no run writes any more ended, when it did not end whole.
    enum class AnswerEnd { none, interrupted, stopped };

    std::string id;  // the message's identifier; a waiting answer's future message identifier
    Kind kind = Kind::agentMessage;
    QString authorName;
    QString authorRole;
    QString avatarStyle;
    QString avatarURL;
    bool authorIsAgent = false;
    bool hasAuthor = false;      // none: a placeholder name stands in
    bool isCoordinator = false;  // the workspace's coordinator, by identity
    QString text;
    QString timeText;
    QString timeAccessibleText;
    RunState runState = RunState::none;
    QString toolName;
    bool showsText = true;
    bool showsWorkingRing = false;
    QString workedDuration;
    // An unfinished answer keeps its text, marked: cut off (with "Try again" while nothing was
    // said after it), or stopped. Never while a run still writes it.
    AnswerEnd answerEnd = AnswerEnd::none;
    QString answerEndText;
    QString answerEndAccessibleText;
    bool canRetryAnswer = false;
    // The answer keeps only its first part: why, in the composer's words.
    QString cutAtLimitText;
    std::optional<MessageDeliveryState> delivery;  // only for messages this device sent
    QString deliveryText;
    int topPadding = 13;
    int cardMinimumHeight = 104;  // an agent's card: see agentCardMinimumHeight
    QStringList attachmentNames;
    QVariantList reactions;  // per chip: {emoji, names}
    // Membership events.
    QString eventAccessibleLabel;  // a membership event as it is heard
    QString eventActor;
    QString eventVerb;
    QStringList eventAgents;
    // The actor's token first, then one per agent, each with its avatar; an agent the workspace
    // knows (by identifier, else by name in any case) opens its profile from its token.
    struct EventToken {
        QString name;
        QString avatarStyle;
        QString avatarURL;
        bool isAgent = false;
        bool isStrong = false;
        QString profileMemberID;  // empty: not pressable
        QString profileName;
        bool operator==(const EventToken&) const = default;
    };
    std::vector<EventToken> eventTokens;
    QString eventDestination;
    // Authorization cards.
    QString authorizationProvider;
    QString authorizationProviderSymbol;  // the mark beside it, unless it is the drive's own
    QString authorizationAgent;
    // "Authorized" only when this card's own provider is the drive the workspace has authorized;
    // "Not connected" otherwise.
    QString authorizationStatus;
    bool authorizationAuthorized = false;  // the status says "Authorized"
    // The card's one button: it authorizes the drive, so only a drive card offers it; the folder
    // it names, and why it cannot be pressed (empty when it can).
    bool authorizationIsDrive = false;
    QString authorizationFolderText;
    bool authorizationActionAvailable = false;
    QString authorizationActionReason;
    bool authorizationCanDisconnect = false;
    // The member whose name is exactly the card's agent name, shown by its avatar; none: no
    // avatar, the name alone.
    std::optional<WorkspaceMember> authorizationAgentMember;
    // The members mentioned in the text, drawn as chips.
    std::vector<MessageMention> mentions;
    std::vector<WorkspaceAttachment> attachments;

    const std::string& key() const { return id; }
    bool operator==(const ConversationRow&) const = default;
};

const char* conversationRowKindName(ConversationRow::Kind kind);

// What a screen reader hears for the row, as one element: its parts joined with ", " (author,
// role, text, time, and the run or delivery state where the row has one).
QString conversationRowAccessibleLabel(const ConversationRow& row);
const char* conversationRunStateName(ConversationRow::RunState state);

// Everything the rows of one channel are made from, as the store has it.
struct ConversationSource {
    const std::vector<WorkspaceMessage>& messages;
    const std::vector<WorkspaceMember>& members;
    const WorkspaceChannel* channel = nullptr;  // none: no channel is selected
    // The runs in progress anywhere; only those of this channel's messages count.
    const std::map<Uuid, AgentRunActivity>& activeRuns;
    std::function<std::optional<MessageDelivery>(const Uuid&)> delivery;
    Uuid coordinatorID;
    // Whether the store has the message's answer in flight (none: never).
    std::function<bool(const WorkspaceMessage&)> replyInFlight;
    bool isDriveAuthorized = false;  // the workspace's drive folder connection, really made
    std::string driveDisplayPath;
    // Why the drive cannot be authorized from here; none: it can.
    std::optional<AvailabilityReason> driveUnavailable;
    Timestamp now;
    // A model provider could answer again; without one a cut answer offers no retry.
    bool canAnswerAgain = false;
};

namespace conversation_rows {

// The caption of a message's time: "3:07 PM" today, "Mar 4, 9:15 AM" on any other day (no year,
// however old), in local time and the system locale.
QString timestampText(Timestamp time, Timestamp now);
// The time of day alone ("3:07 PM"), as today's caption shows it.
QString timeOnlyText(Timestamp time);

// Space above a row by its position and kind.
int topPadding(std::size_t position, WorkspaceMessage::Kind kind);
// The least height of an agent's plain card: 104 for a live answer; for seeded demo content 131
// for the coordinator, else by how the text opens ("I’ve drafted" 86, "Thanks!" 77, else 81).
int agentCardMinimumHeight(bool isSeeded, bool isCoordinator, std::string_view text);

// The body that draws `message`.
ConversationRow::Kind kindOf(const WorkspaceMessage& message, bool isPublicChannel,
                             const std::vector<WorkspaceMember>& members);

ConversationRow::RunState runStateOf(const AgentRunActivity* run);

// The row of the message at `position` of the channel; `run`: the run writing it, if any.
ConversationRow messageRow(const WorkspaceMessage& message, std::size_t position,
                           const ConversationSource& source, const AgentRunActivity* run);

// The run of the channel writing `messageID`, if any.
const AgentRunActivity* runOf(const ConversationSource& source, const Uuid& messageID);

// The rows of the channel, one per message, in message order.
std::vector<ConversationRow> build(const ConversationSource& source);

// Whether the conversation ends with the "Stopped." line: no run is going on, the last one was
// stopped, and nothing was said after it ended.
bool showsStoppedLine(const AgentRunActivity* activeRun, const AgentRunActivity* lastConcluded,
                      std::optional<Timestamp> lastMessageTimestamp);

}  // namespace conversation_rows

}  // namespace velnor
