#pragma once

// The conversation of the selected channel: its messages as a list model that follows the store
// row by row (a streamed answer that grows changes one row), the start cards of an empty channel,
// the "Stopped." line after a stopped run, the notice of an agent runtime that could not answer,
// and whether the list stays pinned to its newest message. It holds the composer under the list,
// so the shell hands the conversation one view model.
//
// It follows the store by aspect: the messages and runs of its own channel only, re-subscribing
// when the selection moves, plus the channel list, members and the runtime state.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_conversation_store.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_conversation_start_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include "workspace/viewmodels/common/keyed_list_model.h"
#include "workspace/viewmodels/common/store_bridge.h"
#include "workspace/viewmodels/composer/composer_view_model.h"
#include "workspace/viewmodels/conversation/conversation_rows.h"
#include "workspace/viewmodels/conversation/ship_it_view_model.h"
#include "workspace/viewmodels/conversation/start_task_editor_view_model.h"

namespace velnor {

class WorkspaceStore;

// One row of the conversation: the message it shows, or the answer a run is about to write.
struct ConversationRowKey {
    Uuid id;
    const Uuid& key() const { return id; }
    bool operator==(const ConversationRowKey&) const = default;
};

// The rows of the conversation, keyed by message identifier. The list holds only the keys: a
// row's data is computed when a view first asks for it and kept by message identifier, so opening
// a long channel costs its keys and the rows on screen. Kept rows are computed again when the
// store says they may have changed, and announced only when they did.
class ConversationMessageListModel final : public KeyedListModel<ConversationRowKey> {
  public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        KindRole,
        AuthorNameRole,
        AuthorRoleRole,
        AvatarStyleRole,
        AvatarURLRole,
        AuthorIsAgentRole,
        HasAuthorRole,
        IsCoordinatorRole,
        TextRole,
        TimeTextRole,
        TimeAccessibleTextRole,
        RunStateRole,
        ToolNameRole,
        ShowsTextRole,
        ShowsWorkingRingRole,
        WorkedDurationRole,
        DeliveryRole,
        DeliveryTextRole,
        TopPaddingRole,
        CardMinimumHeightRole,
        AttachmentNamesRole,
        ReactionsRole,
        EventActorRole,
        EventVerbRole,
        EventAgentsRole,
        EventDestinationRole,
        EventTokensRole,  // name, avatarStyle, avatarURL, isAgent, isStrong, profileMemberID,
                          // profileName
        AuthorizationProviderRole,
        AuthorizationAgentRole,
        AuthorizationStatusRole,
        BlocksRole,             // a structured answer's blocks, parsed when a delegate asks
        HasMentionsRole,        // the text carries mention chips
        StyledTextRole,         // the text with its mention chips, rich text over escaped text;
                                // the chips' colours are "<ink>" and "<fill>" for the view
        LeadingHandleTextRole,  // the compact bubble's opening handle as a chip, rich text
        AttachmentsRole,        // see attachmentMaps
        AuthorizationIsDriveRole,
        AuthorizationProviderSymbolRole,
        AuthorizationFolderTextRole,
        AuthorizationActionAvailableRole,
        AuthorizationActionReasonRole,
        AuthorizationCanDisconnectRole,
        AuthorizationAuthorizedRole,
        AuthorizationAgentAvatarRole,  // name, avatarStyle, avatarURL, isAgent; empty: none
        AccessibleLabelRole,           // what a screen reader hears for the row
        AnswerEndRole,                 // a ConversationViewModel::AnswerEnd
        AnswerEndTextRole,
        AnswerEndAccessibleTextRole,
        CanRetryAnswerRole,
        CutAtLimitTextRole,
    };

    // The row of `id` as the store has it now; none when `id` is no row of the conversation.
    // `position`: where the row is expected (-1: unknown).
    using RowMaker = std::function<std::optional<ConversationRow>(const Uuid& id, int position)>;

    explicit ConversationMessageListModel(RowMaker maker, QObject* parent = nullptr)
        : KeyedListModel(parent), maker_(std::move(maker)) {}
    QHash<int, QByteArray> roleNames() const override;
    // Where attachment previews may be read from; none: no previews.
    void setPreviewRoots(const attachment_policy::PreviewRoots* roots) { previewRoots_ = roots; }

    // The row at `index`, computed now when no view asked for it yet.
    ConversationRow at(int index) const;
    // The row at `index` as last computed; none when nothing asked for it.
    const ConversationRow* keptAt(int index) const;
    // Makes `ids` the rows, by key; every kept row is computed again first, and those that
    // differ are announced changed once the rows are in place.
    void sync(const std::vector<Uuid>& ids);
    // Only the row of `id` may have changed: computes it again and announces it when it differs
    // (one dataChanged). `near`: where the row is expected. False when `id` is no row here.
    enum class Refresh { missing, unchanged, changed };
    Refresh refresh(const Uuid& id, std::optional<int> near = std::nullopt);
    // Drops every kept row (another channel opens).
    void forget() { computed_.clear(); }
    std::size_t computedCount() const { return computed_.size(); }

    QVariant data(const QModelIndex& index, int role) const override;

  protected:
    QVariant roleData(const ConversationRowKey& entry, int role) const override;

  private:
    struct Kept {
        ConversationRow row;
        std::uint64_t generation = 0;  // the last sync that found it among the rows
    };
    const ConversationRow* rowFor(const Uuid& id, int hint) const;
    QVariant roleValue(const ConversationRow& row, int role) const;
    // The roles whose values differ between two versions of a row, so a delegate updates only
    // what changed: a streamed delta changes the text, not the lists a row shows.
    QList<int> changedRoles(const ConversationRow& before, const ConversationRow& now) const;

    RowMaker maker_;
    mutable std::unordered_map<Uuid, Kept> computed_;
    std::uint64_t syncGeneration_ = 0;
    const attachment_policy::PreviewRoots* previewRoots_ = nullptr;
};

// One card of an empty channel's start view (create a task, invite people).
struct StartCardRow {
    QString id;
    QString title;
    QString detail;
    QString symbol;
    QString accessibleName;
    QString help;
    bool available = false;  // the card's feature is offered
    bool pending = false;    // its action is under way: the card waits, disabled
    QString statusText;      // the third line: "Adding task…", or why it is unavailable
    QString accessibleHint;  // the status while unavailable, else the detail
    // What a screen reader says after the name: the status as its value, then the hint (Qt 6.4
    // has no accessible value or hint); a reason that is both is said once.
    QString accessibleDescription;
    QVariantMap gate;  // offered, or dimmed with its reason; its tooltip is the help or the title

    const QString& key() const { return id; }
    bool operator==(const StartCardRow&) const = default;
};

inline const RoleTable<StartCardRow> kStartCardRoles{
    {"id", &StartCardRow::id},
    {"title", &StartCardRow::title},
    {"detail", &StartCardRow::detail},
    {"symbol", &StartCardRow::symbol},
    {"accessibleName", &StartCardRow::accessibleName},
    {"help", &StartCardRow::help},
    {"available", &StartCardRow::available},
    {"pending", &StartCardRow::pending},
    {"statusText", &StartCardRow::statusText},
    {"accessibleHint", &StartCardRow::accessibleHint},
    {"accessibleDescription", &StartCardRow::accessibleDescription},
    {"gate", &StartCardRow::gate},
};

class ConversationViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the conversation's view model.")

  public:
    // The body a row is drawn with: the `kind` role, one delegate file per value.
    enum class MessageKind {
        UserMessage = int(ConversationRow::Kind::userMessage),
        PublicUserBubble = int(ConversationRow::Kind::publicUserBubble),
        Prompt = int(ConversationRow::Kind::prompt),
        AgentMessage = int(ConversationRow::Kind::agentMessage),
        StructuredAgentMessage = int(ConversationRow::Kind::structuredAgentMessage),
        RenameEvent = int(ConversationRow::Kind::renameEvent),
        MembershipEvent = int(ConversationRow::Kind::membershipEvent),
        SystemEvent = int(ConversationRow::Kind::systemEvent),
        Authorization = int(ConversationRow::Kind::authorization),
    };
    Q_ENUM(MessageKind)
    // What the run writing an answer is doing: the `runState` role.
    enum class RunState {
        NotRunning = int(ConversationRow::RunState::none),
        Waiting = int(ConversationRow::RunState::waiting),
        Streaming = int(ConversationRow::RunState::streaming),
        UsingTool = int(ConversationRow::RunState::usingTool),
    };
    Q_ENUM(RunState)
    // How an answer no run writes any more ended: the `answerEnd` role.
    enum class AnswerEnd {
        Finished = int(ConversationRow::AnswerEnd::none),
        Interrupted = int(ConversationRow::AnswerEnd::interrupted),
        Stopped = int(ConversationRow::AnswerEnd::stopped),
    };
    Q_ENUM(AnswerEnd)
    // How far one of this device's messages got: the `delivery` role.
    enum class Delivery {
        NotTracked = -1,
        Pending = int(MessageDeliveryState::pending),
        Sent = int(MessageDeliveryState::sent),
        Failed = int(MessageDeliveryState::failed),
    };
    Q_ENUM(Delivery)

  private:
    void refreshStartCards();
    Q_PROPERTY(QAbstractItemModel* messages READ messageModel CONSTANT)
    Q_PROPERTY(ComposerViewModel* composer READ composer CONSTANT)
    Q_PROPERTY(ShipItViewModel* shipIt READ shipIt CONSTANT)
    Q_PROPERTY(bool hasChannel READ hasChannel NOTIFY channelChanged)
    Q_PROPERTY(QString channelName READ channelName NOTIFY channelChanged)
    Q_PROPERTY(bool showsStartView READ showsStartView NOTIFY contentChanged)
    // Whether the waiting dots may pulse (the desktop's reduce-motion is the view's to add).
    Q_PROPERTY(bool motionEffectsActive READ motionEffectsActive NOTIFY motionChanged)
    Q_PROPERTY(QAbstractItemModel* startCards READ startCards CONSTANT)
    Q_PROPERTY(StartTaskEditorViewModel* taskEditor READ taskEditor CONSTANT)
    Q_PROPERTY(bool atBottom READ atBottom WRITE setAtBottom NOTIFY atBottomChanged)
    // Whether the row of the channel's last message is on screen; the list says so as the row
    // comes and goes. The jump button and the following of a streamed answer go by it.
    Q_PROPERTY(bool isLastMessageVisible READ isLastMessageVisible WRITE setLastMessageVisible
                   NOTIFY lastMessageVisibleChanged)
    Q_PROPERTY(bool showsJumpButton READ showsJumpButton NOTIFY lastMessageVisibleChanged)
    Q_PROPERTY(bool showsStoppedLine READ showsStoppedLine NOTIFY contentChanged)
    Q_PROPERTY(bool showsRuntimeNotice READ showsRuntimeNotice NOTIFY runtimeNoticeChanged)
    Q_PROPERTY(QString runtimeNoticeTitle READ runtimeNoticeTitle NOTIFY runtimeNoticeChanged)
    Q_PROPERTY(QString runtimeNoticeMessage READ runtimeNoticeMessage NOTIFY runtimeNoticeChanged)
    Q_PROPERTY(
        QString runtimeNoticeReference READ runtimeNoticeReference NOTIFY runtimeNoticeChanged)
    Q_PROPERTY(QVariantMap runtimeNotice READ runtimeNotice NOTIFY runtimeNoticeChanged)
    Q_PROPERTY(bool showsStartNotice READ showsStartNotice NOTIFY contentChanged)
    Q_PROPERTY(QVariantMap startNotice READ startNotice NOTIFY contentChanged)

  public:
    // `coordinatorID`: the workspace's coordinator, drawn with its own card; by identity, never
    // by display name.
    // `start`: the start view's concern of the same store (its start state, the board-task
    // road and the motion switch).
    ConversationViewModel(std::shared_ptr<WorkspaceConversationStore> store,
                          std::shared_ptr<WorkspaceConversationStartStore> start,
                          Uuid coordinatorID = ChiefOfStaffIdentity::stableID(),
                          QObject* parent = nullptr);
    // Over the whole workspace store: both concerns from it.
    explicit ConversationViewModel(const std::shared_ptr<WorkspaceStore>& store,
                                   Uuid coordinatorID = ChiefOfStaffIdentity::stableID(),
                                   QObject* parent = nullptr);

    ConversationMessageListModel* messages() { return &messages_; }
    QAbstractItemModel* messageModel() { return &messages_; }
    ComposerViewModel* composer() { return &composer_; }
    ShipItViewModel* shipIt() { return &shipIt_; }
    StartTaskEditorViewModel* taskEditor() { return &taskEditor_; }
    bool motionEffectsActive() const { return motionEffectsActive_; }
    // The card's action: the create card opens the task editor when the board can take a task;
    // the invite card opens People & access with the invitation composer.
    Q_INVOKABLE void activateStartCard(const QString& cardID);
    bool hasChannel() const;
    QString channelName() const;
    // The channel is selected and has no message: the start cards take the list's place.
    bool showsStartView() const;
    // The two start cards: id, title, detail, symbol, accessibleName, help, available,
    // statusText.
    QAbstractItemModel* startCards() { return &startCards_; }
    const KeyedRowsModel<StartCardRow>& startCardRows() const { return startCards_; }

    // Whether the list stands at its very end, where it stays as rows lay out and grow; the
    // view reports the user's scrolling here.
    bool atBottom() const { return atBottom_; }
    void setAtBottom(bool atBottom);
    bool isLastMessageVisible() const { return lastMessageVisible_; }
    // Takes the selected channel's streamed count anew: true when it changed.
    bool streamedCountChanged();
    void setLastMessageVisible(bool visible);
    bool showsJumpButton() const { return messages_.count() > 0 && !lastMessageVisible_; }
    bool showsStoppedLine() const;

    bool showsRuntimeNotice() const { return !runtimeNoticeTitle_.isEmpty(); }
    QString runtimeNoticeTitle() const { return runtimeNoticeTitle_; }
    QString runtimeNoticeMessage() const { return runtimeNoticeMessage_; }
    QString runtimeNoticeReference() const { return runtimeNoticeReference_; }
    // The runtime notice for its view (see truthStateNoticeMap); empty without one.
    QVariantMap runtimeNotice() const { return runtimeNotice_; }
    // No conversation can start here: a notice (or the loading row) stands in for the list.
    bool showsStartNotice() const { return !startNotice_.isEmpty(); }
    QVariantMap startNotice() const { return startNotice_; }

    // The runtime notice's "Try again": asks an agent once more to answer the channel's last
    // request. Refused while a retry runs or when its conditions do not hold.
    Q_INVOKABLE void retryAgentRun();
    bool isRetryingAgentRun() const { return retryingChannel_.has_value(); }
    // Compares the failure's earliest retry time with the store's clock again.
    void refreshRetryClock();

    // A cut answer's "Try again": the agent that wrote it answers its request once more, below
    // it; nothing when the row offers no retry.
    Q_INVOKABLE void retryAnswer(const QString& messageID);

    // Brings the newest message into view.
    Q_INVOKABLE void jumpToLatest();
    // Sends a message whose delivery failed once more.
    Q_INVOKABLE void retryDelivery(const QString& messageID);
    // A click on an agent author's avatar: its profile card opens. People have none.
    Q_INVOKABLE void openAuthorProfile(const QString& messageID);
    // An agent's token in a membership event: its profile card, when the workspace has it.
    Q_INVOKABLE void openMemberProfile(const QString& memberID);
    // An authorization card's button: authorizes the drive through the store when the card is
    // the drive's and its button is available; nothing otherwise.
    Q_INVOKABLE void authorizeFromCard(const QString& messageID);
    // The card's "Disconnect": only while the drive is authorized.
    Q_INVOKABLE void disconnectDrive();

  signals:
    void channelChanged();
    void contentChanged();
    void lastMessageVisibleChanged();
    void atBottomChanged();
    void runtimeNoticeChanged();
    // The view scrolls its newest row to the bottom edge.
    void scrollToBottomRequested(bool animated);
    // Another channel's rows are in: the view shows them from the start of the list, as it first
    // shows a channel; nothing scrolls it to the newest row.
    void channelOpened();
    // The card gets the keyboard focus: the invite card, once the People & access page it opened
    // has closed.
    void startCardFocusRequested(const QString& cardID);
    void motionChanged();

  private:
    void followSelectedChannel();
    void presentInviteFlow();
    void peoplePresentationChanged();
    void rebuild();
    // The store changed the message (or run) `id` of the channel and nothing else.
    void onRowChanged(const Uuid& id);
    // The lines around the rows: start view, "Stopped." line, start notice, retry state.
    void updateContent(const WorkspaceChannel* channel, const std::vector<WorkspaceMessage>& list);
    std::optional<ConversationRow> makeRow(const Uuid& id, int position);
    std::optional<AvailabilityReason> driveUnavailable() const;
    ConversationSource sourceFor(const WorkspaceChannel* channel,
                                 const std::vector<WorkspaceMessage>& list);
    void updateRuntimeNotice();
    void requestScrollToBottom(bool animated);
    bool canRetryAgentRun(const std::optional<RetryDescriptor>& retry) const;
    // The clock of the failure `correlationID`'s notice: now, and a wake-up at its earliest retry.
    void startRetryClock(const std::string& correlationID,
                         const std::optional<RetryDescriptor>& retry);
    void stopRetryClock();

    std::shared_ptr<WorkspaceConversationStore> store_;
    std::shared_ptr<WorkspaceConversationStartStore> start_;
    Uuid coordinatorID_;
    ConversationMessageListModel messages_;
    ComposerViewModel composer_;
    ShipItViewModel shipIt_;
    StartTaskEditorViewModel taskEditor_;
    bool shownTaskPending_ = false;
    StoreBridge<WorkspaceStoreAspect> bridge_;
    // The followed channel's messages and runs; routed again when another channel is selected.
    StoreBridge<WorkspaceStoreAspect> channelBridge_;
    bool isFollowingChannel_ = false;
    std::optional<Uuid> channelID_;
    // The channel the rows show and how many messages it had, as of the last sync.
    std::optional<Uuid> rowsChannelID_;
    std::size_t syncedMessageCount_ = 0;
    // The characters the selected channel's active run has received, as last seen.
    std::int64_t streamedCount_ = 0;
    bool lastMessageVisible_ = true;
    bool atBottom_ = false;
    bool showsStartView_ = false;
    bool showsStoppedLine_ = false;
    QString runtimeNoticeTitle_;
    QString runtimeNoticeMessage_;
    QString runtimeNoticeReference_;
    QVariantMap runtimeNotice_;
    QVariantMap startNotice_;
    // Retrying a failed run: the failures already retried (their notices stay hidden), the
    // channel whose retry runs, and the instant earliest retry times are compared with. The
    // timer belongs to this object, so nothing outlives the view model.
    std::set<std::string> retriedFailureIDs_;
    std::optional<Uuid> retryingChannel_;
    Timestamp retryClock_{};
    std::optional<std::string> retryClockFailureID_;  // whose notice the clock follows
    QTimer retryClockTimer_;
    // The invite card opened People & access and gets the focus back when it closes.
    KeyedRowsModel<StartCardRow> startCards_{kStartCardRoles, this};
    bool inviteFocusPending_ = false;
    bool motionEffectsActive_ = true;
    bool wasPeoplePresented_ = false;
};

}  // namespace velnor
