#include "workspace/viewmodels/conversation_view_model.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "core/foundation/enum_names.h"

namespace velnor {

namespace {

using Aspect = WorkspaceStoreAspect;
using Kind = WorkspaceStoreAspect::Kind;

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// ---- the list model --------------------------------------------------------------------------

QHash<int, QByteArray> ConversationMessageListModel::roleNames() const {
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
      composer_(store_, coordinatorID, this) {
    bridge_.attach(*store_);
    bridge_.on(Aspect::of(Kind::selection), [this] { followSelectedChannel(); });
    // A rename, a change of visibility or of a member's record changes what rows show.
    bridge_.on(Aspect::of(Kind::channels), [this] {
        emit channelChanged();
        rebuild();
    });
    bridge_.on(Aspect::of(Kind::members), [this] { rebuild(); });
    bridge_.on(Aspect::of(Kind::agentRuntime), [this] { updateRuntimeNotice(); });
    followSelectedChannel();
    updateRuntimeNotice();
}

void ConversationViewModel::followSelectedChannel() {
    const auto& selected = store_->selectedChannelID();
    if (selected == channelID_ && (channelToken_.isActive() || !selected))
        return;
    channelID_ = selected;
    channelToken_.reset();
    if (channelID_)
        channelToken_ = store_->observe(
            {Aspect::messages(*channelID_), Aspect::agentRuns(*channelID_)}, [this] {
                rebuild();
                // The first run of a reply is when the runtime notice may start to show.
                updateRuntimeNotice();
            });
    emit channelChanged();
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
    // Neither a board for tasks nor the invitation pane is reachable from the conversation yet:
    // both cards say so rather than offering an action that does nothing.
    const auto reason = AvailabilityReason::notLaunched;
    const QString status = qs(headline(reason)) + QStringLiteral(". ") + qs(nextStep(reason));
    const auto card = [&](const char* id, const char* title, const char* detail, const char* symbol,
                          const char* accessibleName) {
        return QVariantMap{{"id", QString::fromUtf8(id)},
                           {"title", QString::fromUtf8(title)},
                           {"detail", QString::fromUtf8(detail)},
                           {"symbol", QString::fromUtf8(symbol)},
                           {"accessibleName", QString::fromUtf8(accessibleName)},
                           {"help", QString::fromUtf8(title)},
                           {"available", false},
                           {"statusText", status}};
    };
    return {card("start-card-create-task", "Create Task", "Add a task to this workspace's board.",
                 "checklist", "Create task"),
            card("start-card-invite-people", "Invite people",
                 "Open People & access and email an invitation.", "person.badge.plus",
                 "Invite people")};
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
    if (const auto id = Uuid::parse(messageID.toStdString()))
        store_->retryMessageDelivery(*id);
}

void ConversationViewModel::requestScrollToBottom(bool animated) {
    setAtBottom(true);
    emit scrollToBottomRequested(animated);
}

void ConversationViewModel::rebuild() {
    static const std::vector<WorkspaceMessage> kNone;
    const auto* channel = store_->selectedChannel();
    const auto& list = channel ? store_->messages(channel->id) : kNone;
    const int countBefore = messages_.count();
    const auto lastBefore =
        countBefore > 0 ? std::optional(messages_.at(countBefore - 1)) : std::nullopt;

    messages_.apply(conversation_rows::build({
        .messages = list,
        .members = store_->members(),
        .channel = channel,
        .activeRuns = store_->activeAgentRuns(),
        .delivery = [this](const Uuid& id) { return store_->delivery(id); },
        .coordinatorID = coordinatorID_,
        .now = store_->currentDate(),
        .captions = &captions_,
    }));

    const AgentRunActivity* activeRun = nullptr;
    const AgentRunActivity* lastConcluded = nullptr;
    if (channel) {
        for (const auto& [id, run] : store_->activeAgentRuns())
            if (run.channelID == channel->id)
                activeRun = &run;
        const auto& concluded = store_->lastConcludedAgentRuns();
        if (const auto it = concluded.find(channel->id); it != concluded.end())
            lastConcluded = &it->second;
    }
    const bool startView = channel && list.empty() && messages_.count() == 0;
    const bool stoppedLine = conversation_rows::showsStoppedLine(
        activeRun, lastConcluded,
        list.empty() ? std::nullopt : std::optional(list.back().timestamp));
    if (startView != showsStartView_ || stoppedLine != showsStoppedLine_) {
        showsStartView_ = startView;
        showsStoppedLine_ = stoppedLine;
        emit contentChanged();
    }
    if (messages_.count() != countBefore)
        emit atBottomChanged();  // the jump button depends on there being rows

    // A new row always brings the newest message into view; a row that grew (a streamed answer)
    // keeps the view at the bottom only while the reader is there.
    const int count = messages_.count();
    if (count > countBefore)
        requestScrollToBottom(true);
    else if (count > 0 && atBottom_ && lastBefore && !(messages_.at(count - 1) == *lastBefore))
        emit scrollToBottomRequested(false);
}

void ConversationViewModel::updateRuntimeNotice() {
    QString title, message, reference;
    // Only once an agent was asked to answer, and only for the states the user must know about.
    if (store_->hasAttemptedAgentRun()) {
        std::visit(
            [&](const auto& state) {
                using S = std::decay_t<decltype(state)>;
                if constexpr (std::is_same_v<S, feature_state::Unavailable>) {
                    title = QStringLiteral("Agents — ") + qs(headline(state.reason));
                    message = qs(nextStep(state.reason));
                } else if constexpr (std::is_same_v<S, feature_state::Denied>) {
                    title = QStringLiteral("Agents — ") + qs(state.reason.headline());
                    message = qs(state.reason.detail());
                } else if constexpr (std::is_same_v<S,
                                                    feature_state::Degraded<AgentRuntimeStatus>>) {
                    if (state.value && state.value->budgetStop) {
                        title = QStringLiteral("The agent run stopped early");
                        message = QString::fromStdString(*state.value->budgetStop) +
                                  QStringLiteral(
                                      " The answer above is incomplete — ask again to "
                                      "continue it.");
                    }
                } else if constexpr (std::is_same_v<S, feature_state::Failed>) {
                    title = QStringLiteral("The agent run couldn't load");
                    message = QString::fromStdString(state.error.message);
                    reference = QString::fromStdString(state.error.correlationID);
                }
            },
            store_->agentRuntimeState().variant());
    }
    if (title == runtimeNoticeTitle_ && message == runtimeNoticeMessage_ &&
        reference == runtimeNoticeReference_)
        return;
    runtimeNoticeTitle_ = title;
    runtimeNoticeMessage_ = message;
    runtimeNoticeReference_ = reference;
    emit runtimeNoticeChanged();
}

}  // namespace velnor
