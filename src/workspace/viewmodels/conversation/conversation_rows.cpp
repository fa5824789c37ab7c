/*
 * Turns a channel's messages into display rows, each with its kind, texts, spacing, run state and
 * the words a screen reader speaks. build walks the source's messages in order, finds the active
 * run for each with runOf and hands both to messageRow, which fixes the row's kind first and then
 * fills the parts that kind needs. The rows are computed from the source alone, with no state kept
 * between calls, so a change in the messages, runs or current time shows once rows are built
 * again. conversationRowAccessibleLabel works later, from a finished row.
 */
#include "workspace/viewmodels/conversation/conversation_rows.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <unordered_set>

#include "core/foundation/enum_names.h"
#include "core/models/channel_membership_event.h"
#include "core/models/workspace_reply_rules.h"
#include "core/platform/text/text.h"
#include "core/services/connectors/agent_provider.h"
#include "core/stores/workspace/agent_run_retry_policy.h"
#include "core/stores/workspace/truth_state.h"
#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

namespace {

// The rows' own texts, translated in one context.
struct ConversationRows {
    // The struct's name is the translation context, so renaming it would detach these texts from
    // their existing translations.
    Q_DECLARE_TR_FUNCTIONS(ConversationRows)
};

}  // namespace

const char* conversationRowKindName(ConversationRow::Kind kind) {
    using K = ConversationRow::Kind;
    // There is no default label, so a compiler that warns about switches can point out a kind
    // missing here. The return after the switch covers a value outside the enum.
    switch (kind) {
        case K::userMessage:
            return "userMessage";
        case K::publicUserBubble:
            return "publicUserBubble";
        case K::prompt:
            return "prompt";
        case K::agentMessage:
            return "agentMessage";
        case K::structuredAgentMessage:
            return "structuredAgentMessage";
        case K::renameEvent:
            return "renameEvent";
        case K::membershipEvent:
            return "membershipEvent";
        case K::systemEvent:
            return "systemEvent";
        case K::authorization:
            return "authorization";
    }
    return "agentMessage";
}

const char* conversationRunStateName(ConversationRow::RunState state) {
    using R = ConversationRow::RunState;
    switch (state) {
        case R::none:
            return "none";
        case R::waiting:
            return "waiting";
        case R::streaming:
            return "streaming";
        case R::usingTool:
            return "usingTool";
    }
    return "none";
}

// Joins the parts that apply to the row's kind with ", ". Blank parts are dropped by add, so an
// author "Mia" with no role and the text "Hello" starts "Mia, Hello", with no empty pause between
// them.
QString conversationRowAccessibleLabel(const ConversationRow& row) {
    using K = ConversationRow::Kind;
    QStringList parts;
    const auto add = [&parts](const QString& part) {
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    };
    switch (row.kind) {
        case K::renameEvent:
            add(row.text);
            add(row.timeText);
            break;
        // Goes into the list directly, without the trimming and blank check that add makes.
        case K::membershipEvent:
            // The event's own words and the time alone, in the locale's short form.
            parts << row.eventAccessibleLabel;
            break;
        case K::systemEvent:
            add(row.text);
            add(row.timeAccessibleText);
            break;
        case K::authorization:
            add(ConversationRows::tr("Authorize %1 for %2")
                    .arg(row.authorizationProvider, row.authorizationAgent));
            add(row.text);
            add(row.authorizationStatus);
            break;
        default:
            add(row.authorName);
            add(row.authorRole);
            // Text the row hides, such as the placeholder of an answer not yet begun, must not be
            // spoken either.
            if (row.showsText)
                add(row.text);
            if (!row.attachmentNames.isEmpty())
                add(ConversationRows::tr("Attachments: %1")
                        .arg(row.attachmentNames.join(QStringLiteral(", "))));
            add(row.timeAccessibleText);
            // A structured answer shows no run lines, so none is heard either.
            switch (row.kind == K::structuredAgentMessage ? ConversationRow::RunState::none
                                                          : row.runState) {
                case ConversationRow::RunState::waiting:
                    add(ConversationRows::tr("Waiting for the agent"));
                    break;
                case ConversationRow::RunState::usingTool:
                    add(ConversationRows::tr("Using %1").arg(row.toolName));
                    break;
                // A streaming answer needs no words of its own here: its text is shown in that
                // state and was added above.
                case ConversationRow::RunState::streaming:
                case ConversationRow::RunState::none:
                    break;
            }
            add(row.deliveryText);
            add(row.workedDuration);
            add(row.cutAtLimitText);
            // Takes the spoken wording of the ending, not the shorter answerEndText.
            add(row.answerEndAccessibleText);
            break;
    }
    return parts.join(QStringLiteral(", "));
}

namespace conversation_rows {

namespace {

QDateTime localTime(Timestamp time) {
    return QDateTime::fromMSecsSinceEpoch(millisSinceEpoch(time)).toLocalTime();
}

// The time of day as the user's locale writes it short ("21:06" or "9:06 PM"), for what is heard
// rather than shown: the caption keeps its own fixed form. The default locale is the system's
// unless the app or a test sets another.
// The short time style names the hour and minute; Qt's C locale puts seconds in its short format
// too ("HH:mm:ss"), which no short style speaks, so a seconds field is left out.
QString shortTimeOfDayText(Timestamp time) {
    const QLocale locale;
    // Matches a run of "s" with the separator before it, if there is one: "HH:mm:ss" becomes
    // "HH:mm" and "h:mm:ss AP" becomes "h:mm AP". Being static, the pattern is compiled once.
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    const QString format = locale.timeFormat(QLocale::ShortFormat).remove(seconds);
    return locale.toString(localTime(time).time(), format);
}

// Only an agent has a profile: the first member with its identifier or, failing that, its name
// in any case, each member tested for both in the workspace's order.
ConversationRow::EventToken eventToken(const WorkspaceMember& member, bool strong,
                                       const std::vector<WorkspaceMember>& members) {
    // The last two fields, the profile's identifier and name, start empty and stay so for a person
    // or for an agent that matches no member.
    ConversationRow::EventToken token{toQString(member.name),
                                      QString::fromUtf8(enumName(member.avatarStyle)),
                                      member.avatarURL ? toQString(*member.avatarURL) : QString(),
                                      member.isAgent,
                                      strong,
                                      {},
                                      {}};
    if (!member.isAgent)
        return token;
    // Folded once before the loop, as the wanted name is the same for each member tested.
    const auto folded = text::caseFolded(member.name);
    for (const auto& known : members)
        if (known.id == member.id || text::caseFolded(known.name) == folded) {
            token.profileMemberID = QString::fromStdString(known.id.uuidString());
            token.profileName = toQString(known.name);
            break;
        }
    return token;
}

// Decided by the author's avatar style, not by an identifier. A message without an author does not
// count as the user's.
bool isCurrentUser(const WorkspaceMessage& message) {
    return message.author &&
           message.author->avatarStyle == WorkspaceMember::AvatarStyle::currentUser;
}

void fillAuthor(ConversationRow& row, const std::optional<WorkspaceMember>& author,
                const Uuid& coordinatorID) {
    // Without an author the row keeps its defaults; messageRow then puts placeholder names in for
    // agent and user rows.
    if (!author)
        return;
    row.hasAuthor = true;
    row.authorName = toQString(author->name);
    row.authorRole = toQString(author->role);
    row.avatarStyle = QString::fromUtf8(enumName(author->avatarStyle));
    row.avatarURL = author->avatarURL ? toQString(*author->avatarURL) : QString();
    row.authorIsAgent = author->isAgent;
    // The identifier alone is not enough: a person carrying the coordinator's identifier is not
    // marked.
    row.isCoordinator = author->isAgent && author->id == coordinatorID;
}

// An agent's answer shows its text unless the run has produced none yet; the ring only while the
// store has the answer in flight.
void fillRun(ConversationRow& row, const AgentRunActivity* run, bool inFlight) {
    row.runState = runStateOf(run);
    row.showsWorkingRing = run != nullptr && inFlight;
    row.toolName = run && run->toolName ? toQString(*run->toolName) : QString();
    using R = ConversationRow::RunState;
    // A tool in use hides the text until at least one character has arrived. The run can be
    // dereferenced here because runStateOf gives usingTool for a non-null run alone.
    row.showsText = row.runState == R::none || row.runState == R::streaming ||
                    (row.runState == R::usingTool && run->charactersReceived > 0);
}

// Looks for any run in the open channel, whichever message it answers, so one busy agent is enough
// to withhold the retry on another's cut answer.
bool runsInChannel(const ConversationSource& source) {
    if (!source.channel)
        return false;
    return std::ranges::any_of(source.activeRuns, [&](const auto& entry) {
        return entry.second.channelID == source.channel->id;
    });
}

void fillAnswerEnd(ConversationRow& row, const WorkspaceMessage& message, std::size_t position,
                   const ConversationSource& source) {
    using E = WorkspaceMessage::AnswerEnd;
    // Tested apart from the answer's end, so a row can carry this notice with or without one. An
    // unset flag compares unequal to true and adds nothing.
    if (message.isCutAtLimit == true)
        row.cutAtLimitText = QString::fromStdString(reply_rules::answerCutAtLimitNotice());
    if (!message.answerEnd)
        return;
    // Leaves before the retry test below, so a run that was stopped is not offered again from
    // here.
    if (*message.answerEnd == E::stopped) {
        row.answerEnd = ConversationRow::AnswerEnd::stopped;
        row.answerEndText = ConversationRows::tr("Stopped.");
        row.answerEndAccessibleText = ConversationRows::tr("The agent run was stopped");
        return;
    }
    row.answerEnd = ConversationRow::AnswerEnd::interrupted;
    row.answerEndText = ConversationRows::tr("Cut off before the answer was finished.");
    row.answerEndAccessibleText =
        ConversationRows::tr("The agent's answer was cut off before it was finished");
    // Asking again answers the same request below it: offered while the cut answer is the
    // channel's newest message and no other answer is on its way.
    row.canRetryAnswer = source.canAnswerAgain && position + 1 == source.messages.size() &&
                         !runsInChannel(source) &&
                         agent_run_retry::requestAnsweredBy(source.messages, position);
}

}  // namespace

}  // namespace conversation_rows

namespace conversation_rows {

// The pattern is fixed and the system locale supplies the AM or PM wording: 21:06 reads "9:06 PM"
// in English.
QString timeOnlyText(Timestamp time) {
    return QLocale::system().toString(localTime(time), QStringLiteral("h:mm AP"));
}

QString timestampText(Timestamp time, Timestamp now) {
    const QDateTime when = localTime(time);
    const QDateTime today = localTime(now);
    // Compares calendar days in the user's zone, not elapsed hours. A message from 11:50 PM read
    // at 12:10 AM already shows its date, though only twenty minutes have passed.
    if (when.date() == today.date())
        return timeOnlyText(time);
    // No year, however old the date.
    return QLocale::system().toString(when, QStringLiteral("MMM d, h:mm AP"));
}

// The tests run from general to specific and the first that fits wins: an unseeded message gets
// 104 whoever wrote it, and a seeded one from the coordinator gets 131 whatever it says.
int agentCardMinimumHeight(bool isSeeded, bool isCoordinator, std::string_view text) {
    if (!isSeeded)
        return 104;
    if (isCoordinator)
        return 131;
    // The prefix holds the curly apostrophe U+2019. The same words with a straight one do not
    // match and fall through to 81.
    if (text.starts_with("I\u2019ve drafted"))
        return 86;
    return text.starts_with("Thanks!") ? 77 : 81;
}

int topPadding(std::size_t position, WorkspaceMessage::Kind kind) {
    using K = WorkspaceMessage::Kind;
    // The first row has its own distance, so this comes before the kind is looked at.
    if (position == 0)
        return 25;
    switch (kind) {
        case K::prompt:
            return 12;
        case K::system:
            return 37;
        case K::authorization:
            return 9;
        case K::message:
            break;
    }
    static constexpr int kEarly[] = {21, 13, 12, 13, 12};  // positions 2 to 6
    // Counts from zero: position 2 takes the first entry, 21, and position 6 the last, 12.
    // Position 1 and everything from 7 on get 13. The lower bound also keeps the unsigned
    // subtraction from wrapping around.
    if (position >= 2 && position <= 6)
        return kEarly[position - 2];
    return 13;
}

// Chooses how a message is drawn from its stored kind, its author and the channel. In a public
// channel the user's prompts and own messages share one bubble; elsewhere they are told apart.
ConversationRow::Kind kindOf(const WorkspaceMessage& message, bool isPublicChannel,
                             const std::vector<WorkspaceMember>& members) {
    using K = ConversationRow::Kind;
    switch (message.kind) {
        case WorkspaceMessage::Kind::prompt:
            return isPublicChannel ? K::publicUserBubble : K::prompt;
        case WorkspaceMessage::Kind::message:
            // Comes before the structured flag is read, so that flag has no effect on the user's
            // own message.
            if (isCurrentUser(message))
                return isPublicChannel ? K::publicUserBubble : K::userMessage;
            return message.isStructured.value_or(false) ? K::structuredAgentMessage
                                                        : K::agentMessage;
        case WorkspaceMessage::Kind::system:
            // A rename is settled first, so a message flagged as one is never tried as a
            // membership change.
            if (message.isRenameEvent.value_or(false))
                return K::renameEvent;
            // A message without a stored event can still be recognised from its words. messageRow
            // repeats this inference with the same text and members and relies on it succeeding,
            // so the two must stay in step.
            if (message.channelMembershipEvent ||
                ChannelMembershipEvent::inferred(message.text, members))
                return K::membershipEvent;
            return K::systemEvent;
        case WorkspaceMessage::Kind::authorization:
            return K::authorization;
    }
    return K::agentMessage;
}

// A tool in use outranks the text: a run with a tool name and 40 characters received is usingTool.
// Without a tool, 0 characters is waiting and 1 or more is streaming.
ConversationRow::RunState runStateOf(const AgentRunActivity* run) {
    using R = ConversationRow::RunState;
    if (!run)
        return R::none;
    if (run->toolName)
        return R::usingTool;
    return run->charactersReceived < 1 ? R::waiting : R::streaming;
}

// Position is the message's index in source.messages; it sets the spacing and tells whether the
// answer is the newest. A null run means that no active run is writing this message.
ConversationRow messageRow(const WorkspaceMessage& message, std::size_t position,
                           const ConversationSource& source, const AgentRunActivity* run) {
    // With no channel, or the flag unset, the row is treated as private.
    const bool isPublic = source.channel && source.channel->isPublic.value_or(false);
    ConversationRow row;
    row.id = message.id.uuidString();
    row.kind = kindOf(message, isPublic, source.members);
    fillAuthor(row, message.author, source.coordinatorID);
    row.text = toQString(message.text);
    // Formatted afresh each time, in the zone and locale the user has now.
    row.timeText = timestampText(message.timestamp, source.now);
    row.timeAccessibleText = ConversationRows::tr("Sent %1").arg(row.timeText);
    // Goes by the message's stored kind, not the row's, so the user's message and an agent's at
    // the same position get the same space.
    row.topPadding = topPadding(position, message.kind);
    row.cardMinimumHeight =
        agentCardMinimumHeight(message.isSeeded, row.isCoordinator, message.text);
    row.workedDuration = message.workedDuration ? toQString(*message.workedDuration) : QString();
    if (message.mentions)
        row.mentions = *message.mentions;
    for (const auto& attachment : message.attachments)
        row.attachmentNames << toQString(attachment.name);
    row.attachments = message.attachments;
    if (message.reactions)
        for (const auto& reaction : *message.reactions)
            row.reactions << QVariantMap{{QStringLiteral("emoji"), toQString(reaction.emoji)},
                                         {QStringLiteral("names"), toQString(reaction.names)}};

    using K = ConversationRow::Kind;
    if (row.kind == K::agentMessage || row.kind == K::structuredAgentMessage) {
        // The store is asked only when there is a run and the callback is set. Without the
        // callback the ring stays off, though the run state still shows.
        fillRun(row, run, run && source.replyInFlight && source.replyInFlight(message));
        // An ending is read only once no run is active for the message, so a live answer shows
        // neither a cut-off notice nor a retry.
        if (!run)
            fillAnswerEnd(row, message, position, source);
        // No author: the research orb and placeholder words, and no profile to open.
        if (!message.author) {
            row.authorName = ConversationRows::tr("Agent");
            row.authorRole = ConversationRows::tr("Workspace agent");
        }
    }
    if (row.kind == K::userMessage || row.kind == K::publicUserBubble) {
        // A prompt becomes a user row whatever its author, so one without an author is still shown
        // as the user's own.
        if (!message.author) {
            row.authorName = ConversationRows::tr("You");
            row.authorRole = ConversationRows::tr("Workspace member");
            row.avatarStyle = QStringLiteral("currentUser");
        }
        // Both the callback and its answer may be empty; the row then keeps its default delivery
        // state and no text.
        if (source.delivery)
            if (const auto delivery = source.delivery(message.id)) {
                row.delivery = delivery->state;
                switch (delivery->state) {
                    case MessageDeliveryState::pending:
                        row.deliveryText = ConversationRows::tr("Sending…");
                        break;
                    case MessageDeliveryState::failed:
                        row.deliveryText = ConversationRows::tr("Not sent");
                        break;
                    // A sent message is the ordinary case and carries no delivery text.
                    case MessageDeliveryState::sent:
                        break;
                }
            }
    }
    if (row.kind == K::membershipEvent) {
        // Never empty at this point: kindOf gave this kind because one of these two sources held
        // an event.
        const auto event = message.channelMembershipEvent
                               ? message.channelMembershipEvent
                               : ChannelMembershipEvent::inferred(message.text, source.members);
        const bool added = event->action == ChannelMembershipEvent::Action::added;
        row.eventActor = toQString(event->actor.name);
        // The event's words and the time of day alone, whatever day it was.
        row.eventAccessibleLabel =
            toQString(event->text()) + QStringLiteral(", ") + shortTimeOfDayText(message.timestamp);
        row.eventVerb = added ? ConversationRows::tr("added") : ConversationRows::tr("removed");
        // The actor comes first and is the one strong token; the agents follow in the event's
        // order.
        row.eventTokens.push_back(eventToken(event->actor, true, source.members));
        for (const auto& agent : event->agents) {
            row.eventAgents << toQString(agent.name);
            row.eventTokens.push_back(eventToken(agent, false, source.members));
        }
        row.eventDestination =
            QString::fromUtf8(ChannelMembershipEvent::channelPhrase(event->action).data());
        // Replaces the message's own text set above with the wording the event produces, so shown
        // and spoken text agree.
        row.text = toQString(event->text());
    }
    if (row.kind == K::authorization) {
        // The card names its own provider and agent; nothing here claims an authorization.
        row.authorizationStatus = ConversationRows::tr("Not connected");
        // A known connector by its own name and symbol; anything else as written, with the
        // generic symbol ("Unnamed connector" when there is no text at all).
        const AgentProvider provider(message.authorization ? message.authorization->provider
                                                           : std::string());
        row.authorizationProvider = toQString(provider.label);
        row.authorizationProviderSymbol = toQString(provider.systemImage);
        row.authorizationIsDrive = provider.isRecognized && provider.id == "googledrive";
        if (message.authorization) {
            row.authorizationAgent = toQString(message.authorization->agentName);
            // Without an authorization the message's own text stays in place.
            row.text = toQString(message.authorization->explanation);
        } else {
            row.authorizationAgent = message.author ? toQString(message.author->name)
                                                    : ConversationRows::tr("this agent");
        }
        const auto agentName = row.authorizationAgent.toStdString();
        // Looks for the exact name, case included, and takes the first member who has it. With no
        // match the card keeps the agent's name but has no member attached.
        if (const auto member =
                std::ranges::find(source.members, agentName, &WorkspaceMember::name);
            member != source.members.end())
            row.authorizationAgentMember = *member;
        // The store's one connector flow is the drive's: a card for another provider offers no
        // button that would authorize something else.
        std::optional<AvailabilityReason> reason = AvailabilityReason::providerNotConfigured;
        // The reason starts out as providerNotConfigured, and only this branch can change it, so a
        // card for another provider keeps its action unavailable.
        if (row.authorizationIsDrive) {
            const bool authorized = source.isDriveAuthorized;
            row.authorizationAuthorized = authorized;
            row.authorizationStatus = authorized ? ConversationRows::tr("Authorized")
                                                 : ConversationRows::tr("Not connected");
            row.authorizationFolderText =
                authorized ? toQString(source.driveDisplayPath) : QStringLiteral("Google Drive");
            row.authorizationCanDisconnect = authorized;
            // Once authorized there is nothing in the way. Before that the source's reason
            // applies, and if it has none the action is available.
            reason = authorized ? std::nullopt : source.driveUnavailable;
        } else {
            row.authorizationFolderText = row.authorizationProvider;
        }
        // Availability and hint come from the same reason, so the button and its explanation
        // cannot disagree.
        row.authorizationActionAvailable = !reason;
        row.authorizationActionReason = toQString(truth_state::unavailableHint(reason));
    }
    return row;
}

// Gives a pointer into source.activeRuns, valid as long as that container keeps the entry, or null
// when no run matches.
const AgentRunActivity* runOf(const ConversationSource& source, const Uuid& messageID) {
    if (!source.channel)
        return nullptr;
    const AgentRunActivity* found = nullptr;
    // Bound by reference so that the address taken below is that of the stored run, not of a loop
    // copy. The search does not stop at a match: if two runs name the same message, the last in
    // the container's order is returned.
    for (const auto& [id, run] : source.activeRuns)
        if (run.channelID == source.channel->id && run.messageID == messageID)
            found = &run;
    return found;
}

std::vector<ConversationRow> build(const ConversationSource& source) {
    std::vector<ConversationRow> rows;
    // With no channel open there are no rows, even if the source holds messages.
    if (!source.channel)
        return rows;
    // A run's answer is in the channel from the run's start, "…" until its first text: its row
    // shows the agent waiting. A run whose message is not there has no row.
    rows.reserve(source.messages.size());
    for (std::size_t i = 0; i < source.messages.size(); ++i) {
        const auto& message = source.messages[i];
        rows.push_back(messageRow(message, i, source, runOf(source, message.id)));
    }
    return rows;
}

// Says whether to show that the last run was stopped: it must have been cancelled, have an end
// time, and have no later message after it. Ended at 10:05 with the last message at 10:00 it
// shows; a message at 10:06 hides it.
bool showsStoppedLine(const AgentRunActivity* activeRun, const AgentRunActivity* lastConcluded,
                      std::optional<Timestamp> lastMessageTimestamp) {
    // A new run hides the line at once, whatever became of the one before.
    if (activeRun)
        return false;
    if (!lastConcluded || lastConcluded->outcome != AgentRunActivity::Outcome::cancelled ||
        !lastConcluded->endedAt)
        return false;
    // An equal time still counts as not later, and a channel without messages shows the line.
    return !lastMessageTimestamp || *lastMessageTimestamp <= *lastConcluded->endedAt;
}

}  // namespace conversation_rows

}  // namespace velnor
