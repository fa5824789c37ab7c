/*
 * Turns the store's selected channel into list rows, a few derived flags and the notice about the
 * agent runtime. Store changes arrive through bridge_ and, for the followed channel's messages and
 * runs, through channelToken_; they lead to rebuild(), updateRuntimeNotice() or a plain signal.
 * rebuild() reads the store afresh, applies the rows and compares them with what stood before to
 * decide on signals and scrolling. updateRuntimeNotice() works beside it with its own clock, and a
 * timer wakes it when a locked retry opens. contentChanged and runtimeNoticeChanged go out only
 * when the stored values differ.
 */
#include "workspace/viewmodels/conversation_view_model.h"

#include <QStandardPaths>
#include <algorithm>
#include <type_traits>
#include <variant>

#include "core/foundation/enum_names.h"
#include "core/stores/workspace/conversation_start_state.h"
#include "core/stores/workspace/truth_state.h"
#include "core/stores/workspace/agent_run_retry_policy.h"
#include "workspace/viewmodels/message_body_format.h"
#include "workspace/viewmodels/truth_state_presentation.h"

namespace velnor {

namespace {

using Aspect = WorkspaceStoreAspect;
using Kind = WorkspaceStoreAspect::Kind;

}  // namespace

// ---- the list model --------------------------------------------------------------------------

QHash<int, QByteArray> ConversationMessageListModel::roleNames() const {
    // Delegates bind to these names. A new role needs its enumerator, an entry here and a case in
    // roleData(); without the entry a delegate cannot reach it by name.
    return {
        {IdRole, "messageId"},
        {KindRole, "kind"},
        {AuthorNameRole, "authorName"},
        {AuthorRoleRole, "authorRole"},
        {AvatarStyleRole, "avatarStyle"},
        {AvatarURLRole, "avatarURL"},
        {AuthorIsAgentRole, "authorIsAgent"},
        {IsCoordinatorRole, "isCoordinator"},
        {TextRole, "text"},
        {TimeTextRole, "timeText"},
        {TimeAccessibleTextRole, "timeAccessibleText"},
        {RunStateRole, "runState"},
        {ToolNameRole, "toolName"},
        {ShowsTextRole, "showsText"},
        {ShowsWorkingRingRole, "showsWorkingRing"},
        {WorkedDurationRole, "workedDuration"},
        {DeliveryRole, "delivery"},
        {DeliveryTextRole, "deliveryText"},
        {TopPaddingRole, "topPadding"},
        {AttachmentNamesRole, "attachmentNames"},
        {ReactionsRole, "reactions"},
        {EventActorRole, "eventActor"},
        {EventVerbRole, "eventVerb"},
        {EventAgentsRole, "eventAgents"},
        {EventDestinationRole, "eventDestination"},
        {AuthorizationProviderRole, "authorizationProvider"},
        {AuthorizationAgentRole, "authorizationAgent"},
        {AuthorizationStatusRole, "authorizationStatus"},
        {BlocksRole, "blocks"},
        {HasMentionsRole, "hasMentions"},
        {StyledTextRole, "styledText"},
        {AttachmentsRole, "attachments"},
    };
}

QVariant ConversationMessageListModel::roleData(const ConversationRow& row, int role) const {
    switch (role) {
        case IdRole:
            return QString::fromStdString(row.id);
        case KindRole:
            return QString::fromUtf8(conversationRowKindName(row.kind));
        case AuthorNameRole:
            return row.authorName;
        case AuthorRoleRole:
            return row.authorRole;
        case AvatarStyleRole:
            return row.avatarStyle;
        case AvatarURLRole:
            return row.avatarURL;
        case AuthorIsAgentRole:
            return row.authorIsAgent;
        case IsCoordinatorRole:
            return row.isCoordinator;
        case TextRole:
            return row.text;
        case TimeTextRole:
            return row.timeText;
        case TimeAccessibleTextRole:
            return row.timeAccessibleText;
        case RunStateRole:
            return QString::fromUtf8(conversationRunStateName(row.runState));
        case ToolNameRole:
            return row.toolName;
        case ShowsTextRole:
            return row.showsText;
        case ShowsWorkingRingRole:
            return row.showsWorkingRing;
        case WorkedDurationRole:
            return row.workedDuration;
        case DeliveryRole:
            // A row without a delivery state gives an empty string, not an invalid value, so QML
            // can compare it as text.
            return row.delivery ? QString::fromUtf8(enumName(*row.delivery)) : QString();
        case DeliveryTextRole:
            return row.deliveryText;
        case TopPaddingRole:
            return row.topPadding;
        case AttachmentNamesRole:
            return row.attachmentNames;
        case ReactionsRole:
            return row.reactions;
        case EventActorRole:
            return row.eventActor;
        case EventVerbRole:
            return row.eventVerb;
        case EventAgentsRole:
            return row.eventAgents;
        case EventDestinationRole:
            return row.eventDestination;
        case AuthorizationProviderRole:
            return row.authorizationProvider;
        case AuthorizationAgentRole:
            return row.authorizationAgent;
        case AuthorizationStatusRole:
            return row.authorizationStatus;
        case BlocksRole:
            // Parsed only for the rows on screen, each time a delegate asks.
            return row.kind == ConversationRow::Kind::structuredAgentMessage
                       ? message_body::structuredBlocks(row.text.toStdString())
                       : QVariantList();
        case HasMentionsRole:
            return !row.mentions.empty();
        // Text without mentions is escaped as well, so that a less-than sign someone typed is
        // shown and not read as markup.
        case StyledTextRole:
            return row.mentions.empty() ? message_body::escaped(row.text.toStdString())
                                        : message_body::mentionStyledText(row.text.toStdString(),
                                                                          row.mentions, QString());
        case AttachmentsRole: {
            // Stands in until setPreviewRoots() has been called. It is static so that the
            // reference has something lasting to bind to.
            static const attachment_policy::PreviewRoots kNone;
            return attachmentMaps(row.attachments, previewRoots_ ? *previewRoots_ : kNone);
        }
        default:
            return {};
    }
}

// ---- the view model --------------------------------------------------------------------------

ConversationViewModel::ConversationViewModel(std::shared_ptr<WorkspaceStore> store,
                                             Uuid coordinatorID, QObject* parent)
    : QObject(parent),
      store_(std::move(store)),
      coordinatorID_(coordinatorID),
      messages_(this),
      composer_(store_, coordinatorID, this),
      shipIt_(store_, this),
      taskEditor_(store_, this) {
    // The list model keeps a pointer and reads the roots through it whenever attachments are asked
    // for, so composer_ must stay alive as long as rows can be read.
    messages_.setPreviewRoots(&composer_.previewRoots());
    // The application's own attachment folder: previews may be read from it.
    composer_.setAttachmentFolder(std::filesystem::path(
        (QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/Velnor/Attachments"))
            .toStdString()));
    // The subscriptions come before the first followSelectedChannel(), which then brings in the
    // state that is already there.
    bridge_.attach(*store_);
    bridge_.on(Aspect::of(Kind::selection), [this] { followSelectedChannel(); });
    // A rename, a change of visibility or of a member's record changes what rows show.
    bridge_.on(Aspect::of(Kind::channels), [this] {
        emit channelChanged();
        rebuild();
    });
    bridge_.on(Aspect::of(Kind::members), [this] { rebuild(); });
    bridge_.on(Aspect::of(Kind::files), [this] { rebuild(); });  // the drive's authorization
    bridge_.on(Aspect::of(Kind::board), this, &ConversationViewModel::startCardsChanged);
    bridge_.on(Aspect::of(Kind::agentRuntime), [this] { updateRuntimeNotice(); });
    retryClock_ = store_->currentDate();
    // One shot at a time: scheduleRetryClock() starts it again for each wait.
    retryClockTimer_.setSingleShot(true);
    connect(&retryClockTimer_, &QTimer::timeout, this, &ConversationViewModel::refreshRetryClock);
    followSelectedChannel();
    if (!channelID_)
        rebuild();  // no channel to follow: the notice of no conversation
    // Following a channel does not bring the runtime notice up to date by itself, so the first one
    // is worked out here.
    updateRuntimeNotice();
}

void ConversationViewModel::followSelectedChannel() {
    const auto& selected = store_->selectedChannelID();
    // The same channel with a live observation needs no work, nor does no channel after no
    // channel. That second case is the first call without a selection, which is why the
    // constructor then rebuilds on its own.
    if (selected == channelID_ && (channelToken_.isActive() || !selected))
        return;
    channelID_ = selected;
    // Let go before the new channel is looked at, so that no observation of the old one remains
    // when nothing is selected.
    channelToken_.reset();
    if (channelID_)
        channelToken_ = store_->observe(
            {Aspect::messages(*channelID_), Aspect::agentRuns(*channelID_)}, [this] {
                rebuild();
                // The first run of a reply is when the runtime notice may start to show.
                updateRuntimeNotice();
            });
    emit channelChanged();
    // rebuild() compares the new rows with those of the previous channel, so its own choice about
    // scrolling means little here. The request after it goes out in any case and without
    // animation, even if the new channel has fewer rows.
    rebuild();
    // Another channel opens at its newest message.
    requestScrollToBottom(false);
}

bool ConversationViewModel::hasChannel() const {
    return store_->selectedChannel() != nullptr;
}

QString ConversationViewModel::channelName() const {
    const auto* channel = store_->selectedChannel();
    return channel ? QString::fromStdString(channel->name) : QString();
}

bool ConversationViewModel::showsStartView() const {
    return showsStartView_;
}

QVariantList ConversationViewModel::startCards() const {
    // One optional reason drives both the flag and the status text: no reason means available, any
    // reason means closed.
    const auto card = [&](const char* id, const char* title, const char* detail, const char* symbol,
                          const char* accessibleName, std::optional<AvailabilityReason> reason) {
        const QString status = QString::fromStdString(truth_state::unavailableHint(reason));
        return QVariantMap{{"id", QString::fromUtf8(id)},
                           {"title", QString::fromUtf8(title)},
                           {"detail", QString::fromUtf8(detail)},
                           {"symbol", QString::fromUtf8(symbol)},
                           {"accessibleName", QString::fromUtf8(accessibleName)},
                           {"help", QString::fromUtf8(title)},
                           {"available", !reason.has_value()},
                           {"statusText", status}};
    };
    // A task goes to the board when there is one; the invitation pane is not reachable from the
    // conversation yet, and the card says so rather than offering an action that does nothing.
    const auto boardReason =
        store_->defaultBoardTaskColumn() ? std::nullopt : std::optional(kNoBoardTargetReason);
    return {card("start-card-create-task", "Create Task", "Add a task to this workspace's board.",
                 "checklist", "Create task", boardReason),
            card("start-card-invite-people", "Invite people",
                 "Open People & access and email an invitation.", "person.badge.plus",
                 "Invite people", AvailabilityReason::notLaunched)};
}

// The ID must match the one startCards() gives. The editor's full availability decides here, not
// just the board column that the card looks at; other IDs, the invitation's among them, do
// nothing.
void ConversationViewModel::activateStartCard(const QString& cardID) {
    if (cardID == QStringLiteral("start-card-create-task") && taskEditor_.available())
        taskEditor_.open();
}

void ConversationViewModel::setAtBottom(bool atBottom) {
    if (atBottom == atBottom_)
        return;
    atBottom_ = atBottom;
    emit atBottomChanged();
}

bool ConversationViewModel::showsStoppedLine() const {
    return showsStoppedLine_;
}

void ConversationViewModel::jumpToLatest() {
    requestScrollToBottom(true);
}

void ConversationViewModel::retryDelivery(const QString& messageID) {
    // A text that is not a valid ID is ignored.
    if (const auto id = Uuid::parse(messageID.toStdString()))
        store_->retryMessageDelivery(*id);
}

void ConversationViewModel::requestScrollToBottom(bool animated) {
    // The flag is set before the view has moved, so a row that grows in the meantime still counts
    // as being followed.
    setAtBottom(true);
    emit scrollToBottomRequested(animated);
}

void ConversationViewModel::rebuild() {
    // Gives the reference below something lasting to bind to when no channel is selected.
    static const std::vector<WorkspaceMessage> kNone;
    const auto* channel = store_->selectedChannel();
    const auto& list = channel ? store_->messages(channel->id) : kNone;
    const int countBefore = messages_.count();
    // A copy, taken before apply() replaces the rows, because the last row is compared with it at
    // the end.
    const auto lastBefore =
        countBefore > 0 ? std::optional(messages_.at(countBefore - 1)) : std::nullopt;

    messages_.apply(conversation_rows::build({
        .messages = list,
        .members = store_->members(),
        .channel = channel,
        .activeRuns = store_->activeAgentRuns(),
        .delivery = [this](const Uuid& id) { return store_->delivery(id); },
        .coordinatorID = coordinatorID_,
        .isDriveAuthorized = store_->state().isDriveAuthorized,
        .now = store_->currentDate(),
        .captions = &captions_,
    }));

    const AgentRunActivity* activeRun = nullptr;
    const AgentRunActivity* lastConcluded = nullptr;
    if (channel) {
        // The loop does not stop at a match: with several active runs in the channel, the last one
        // visited counts.
        for (const auto& [id, run] : store_->activeAgentRuns())
            if (run.channelID == channel->id)
                activeRun = &run;
        const auto& concluded = store_->lastConcludedAgentRuns();
        if (const auto it = concluded.find(channel->id); it != concluded.end())
            lastConcluded = &it->second;
    }
    // Both checks are needed, because the rows are built from more than the messages, active runs
    // among them.
    const bool startView = channel && list.empty() && messages_.count() == 0;
    // Until channel sync decides it, a selected channel may always start; without a selection
    // there is no conversation.
    QVariantMap startNotice;
    if (!channel) {
        // The result is either a notice or a loading state, and each has its own map. With a
        // channel selected startNotice stays empty, which clears an earlier one.
        const auto notice =
            conversationStartNotice({ConversationStartReason::Kind::noConversation});
        if (const auto* truth = std::get_if<TruthStateNotice>(&notice))
            startNotice = truthStateNoticeMap(*truth);
        else
            startNotice = truthStateLoadingMap(std::get<ConversationStartLoading>(notice).feature);
    }
    // The retry is over once the store no longer has a reply pending for that channel.
    // canRetryAgentRun() refuses while this field is set, so the notice must be worked out again
    // after it is cleared.
    if (retryingChannel_ && !store_->isReplyPending(*retryingChannel_)) {
        retryingChannel_.reset();
        updateRuntimeNotice();
    }
    const bool stoppedLine = conversation_rows::showsStoppedLine(
        activeRun, lastConcluded,
        list.empty() ? std::nullopt : std::optional(list.back().timestamp));
    // The three values share one signal, so they are stored together before it goes out and a
    // binding never sees a mix of old and new.
    if (startView != showsStartView_ || stoppedLine != showsStoppedLine_ ||
        startNotice != startNotice_) {
        showsStartView_ = startView;
        showsStoppedLine_ = stoppedLine;
        startNotice_ = startNotice;
        emit contentChanged();
    }
    if (messages_.count() != countBefore)
        emit atBottomChanged();  // the jump button depends on there being rows

    // A new row always brings the newest message into view; a row that grew (a streamed answer)
    // keeps the view at the bottom only while the reader is there.
    const int count = messages_.count();
    // Going from 5 rows to 6 scrolls with animation wherever the reader is. With 5 rows before and
    // after, or only 4 left, the view follows without animation, and only if it was at the bottom
    // and the last row differs.
    if (count > countBefore)
        requestScrollToBottom(true);
    else if (count > 0 && atBottom_ && lastBefore && !(messages_.at(count - 1) == *lastBefore))
        emit scrollToBottomRequested(false);
}

bool ConversationViewModel::canRetryAgentRun(const std::optional<RetryDescriptor>& retry) const {
    // One retry at a time for the whole view model: a retry running in another channel blocks this
    // one too.
    if (retryingChannel_ || !store_->hasAgentReplyProvider())
        return false;
    const auto* channel = store_->selectedChannel();
    if (!channel || !agent_run_retry::retryTarget(store_->messages(channel->id)) ||
        !agent_run_retry::responder(store_->members(), coordinatorID_))
        return false;
    // Compared with the stored clock, not the current time, so the answer changes only when
    // retryClock_ is moved on.
    return agent_run_retry::isUnlocked(retry, retryClock_);
}

void ConversationViewModel::retryAgentRun() {
    const auto* failed = std::get_if<feature_state::Failed>(&store_->agentRuntimeState().variant());
    // Everything is checked again at the press, because the notice on screen may be older than the
    // store's state.
    if (!failed || !failed->error.isRetryable || !canRetryAgentRun(failed->retry))
        return;
    // canRetryAgentRun() has just found a selected channel, a target and a responder, so none of
    // the three needs a null check here.
    const auto channelID = store_->selectedChannel()->id;
    const auto* target = agent_run_retry::retryTarget(store_->messages(channelID));
    const auto responder = agent_run_retry::responder(store_->members(), coordinatorID_);
    // The notice of this failure goes at once, and stays gone.
    retriedFailureIDs_.insert(failed->error.correlationID);
    // The failure's ID was stored first because failed points into the store's state, which this
    // call may change. If the store declines, no channel is marked as retrying, but the failure
    // still counts as retried.
    if (store_->respondAgain(target->id, *responder, channelID))
        retryingChannel_ = channelID;
    updateRuntimeNotice();
}

void ConversationViewModel::refreshRetryClock() {
    retryClock_ = store_->currentDate();
    updateRuntimeNotice();
}

void ConversationViewModel::scheduleRetryClock(const std::optional<RetryDescriptor>& retry) {
    // No descriptor, no earliest time or a time already reached, an equal one included: nothing is
    // left to wait for, and a timer from an earlier failure must not fire.
    if (!retry || !retry->earliestRetry || *retry->earliestRetry <= retryClock_) {
        retryClockTimer_.stop();
        return;
    }
    // Rounded up so the timer does not fire too early: 1500.3 ms become 1501, while 1500 would
    // wake it with the retry still locked.
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(*retry->earliestRetry - retryClock_);
    retryClockTimer_.start(wait);
}

void ConversationViewModel::updateRuntimeNotice() {
    std::optional<TruthStateNotice> notice;
    // Only once an agent was asked to answer, and only for the states the user must know about.
    if (store_->hasAttemptedAgentRun()) {
        // Moved on first, since both canRetryAgentRun() and scheduleRetryClock() below measure
        // against it.
        retryClock_ = store_->currentDate();
        const auto& state = store_->agentRuntimeState();
        const auto* failed = std::get_if<feature_state::Failed>(&state.variant());
        const auto retry = failed ? failed->retry : std::nullopt;
        notice = agent_run_retry::runtimeNotice(state, retriedFailureIDs_, canRetryAgentRun(retry));
        // The timer runs only for a failure whose notice is shown; one that was retried and hidden
        // needs no waking.
        if (failed && notice)
            scheduleRetryClock(retry);
        else
            retryClockTimer_.stop();
    }
    const QVariantMap map = notice ? truthStateNoticeMap(*notice) : QVariantMap();
    // The map holds the reference as well, so a new failure with the same words but another ID
    // still gets through.
    if (map == runtimeNotice_)
        return;
    runtimeNotice_ = map;
    // An empty map has no such keys, and the missing values turn into empty strings, which clears
    // the old notice.
    runtimeNoticeTitle_ = map.value("title").toString();
    runtimeNoticeMessage_ = map.value("message").toString();
    // The bare ID, without the "Reference " prefix that the map's referenceText carries.
    runtimeNoticeReference_ = notice && notice->correlationID
                                  ? QString::fromStdString(*notice->correlationID)
                                  : QString();
    emit runtimeNoticeChanged();
}

}  // namespace velnor
