#pragma once

// The conversation of the selected channel: its messages as a list model that follows the store
// row by row (a streamed answer that grows changes one row), the start cards of an empty channel,
// the "Stopped." line after a stopped run, the notice of an agent runtime that could not answer,
// and whether the list stays pinned to its newest message. It holds the composer under the list,
// so the shell hands the conversation one view model.
//
// It follows the store by aspect: the messages and runs of its own channel only, re-subscribing
// when the selection moves, plus the channel list, members and the runtime state.

// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/workspace_store_access.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <set>

#include "workspace/viewmodels/composer_view_model.h"
#include "workspace/viewmodels/conversation_rows.h"
#include "workspace/viewmodels/keyed_list_model.h"
#include "workspace/viewmodels/ship_it_view_model.h"
#include "workspace/viewmodels/start_task_editor_view_model.h"
#include "workspace/viewmodels/store_bridge.h"

namespace velnor {

// The rows of the conversation, keyed by message identifier.
class ConversationMessageListModel final : public KeyedListModel<ConversationRow> {
  public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        KindRole,
        AuthorNameRole,
        AuthorRoleRole,
        AvatarStyleRole,
        AvatarURLRole,
        AuthorIsAgentRole,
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
        AttachmentNamesRole,
        ReactionsRole,
        EventActorRole,
        EventVerbRole,
        EventAgentsRole,
        EventDestinationRole,
        AuthorizationProviderRole,
        AuthorizationAgentRole,
        AuthorizationStatusRole,
        BlocksRole,       // a structured answer's blocks, parsed when a delegate asks
        HasMentionsRole,  // the text carries mention chips
        StyledTextRole,   // the text with its mention chips, over escaped text
        AttachmentsRole,  // see attachmentMaps
    };

    using KeyedListModel::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;
    // Where attachment previews may be read from; none: no previews.
    void setPreviewRoots(const attachment_policy::PreviewRoots* roots) { previewRoots_ = roots; }

  protected:
    QVariant roleData(const ConversationRow& row, int role) const override;

  private:
    const attachment_policy::PreviewRoots* previewRoots_ = nullptr;
};

class ConversationViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the conversation's view model.")
    Q_PROPERTY(QAbstractItemModel* messages READ messageModel CONSTANT)
    Q_PROPERTY(ComposerViewModel* composer READ composer CONSTANT)
    Q_PROPERTY(ShipItViewModel* shipIt READ shipIt CONSTANT)
    Q_PROPERTY(bool hasChannel READ hasChannel NOTIFY channelChanged)
    Q_PROPERTY(QString channelName READ channelName NOTIFY channelChanged)
    Q_PROPERTY(bool showsStartView READ showsStartView NOTIFY contentChanged)
    Q_PROPERTY(QVariantList startCards READ startCards NOTIFY startCardsChanged)
    Q_PROPERTY(StartTaskEditorViewModel* taskEditor READ taskEditor CONSTANT)
    Q_PROPERTY(bool atBottom READ atBottom WRITE setAtBottom NOTIFY atBottomChanged)
    Q_PROPERTY(bool showsJumpButton READ showsJumpButton NOTIFY atBottomChanged)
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
    explicit ConversationViewModel(std::shared_ptr<WorkspaceStore> store,
                                   Uuid coordinatorID = ChiefOfStaffIdentity::stableID(),
                                   QObject* parent = nullptr);

    ConversationMessageListModel* messages() { return &messages_; }
    QAbstractItemModel* messageModel() { return &messages_; }
    ComposerViewModel* composer() { return &composer_; }
    ShipItViewModel* shipIt() { return &shipIt_; }
    StartTaskEditorViewModel* taskEditor() { return &taskEditor_; }
    // The card's action: opens the task editor when the board can take a task.
    Q_INVOKABLE void activateStartCard(const QString& cardID);
    bool hasChannel() const;
    QString channelName() const;
    // The channel is selected and has no message: the start cards take the list's place.
    bool showsStartView() const;
    // The two start cards: id, title, detail, symbol, accessibleName, help, available,
    // statusText.
    QVariantList startCards() const;

    // Whether the newest row is on screen; the view reports the user's scrolling here.
    bool atBottom() const { return atBottom_; }
    void setAtBottom(bool atBottom);
    bool showsJumpButton() const { return messages_.count() > 0 && !atBottom_; }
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

    // Brings the newest message into view.
    Q_INVOKABLE void jumpToLatest();
    // Sends a message whose delivery failed once more.
    Q_INVOKABLE void retryDelivery(const QString& messageID);

  signals:
    void channelChanged();
    void contentChanged();
    void startCardsChanged();
    void atBottomChanged();
    void runtimeNoticeChanged();
    // The view scrolls its newest row to the bottom edge.
    void scrollToBottomRequested(bool animated);

  private:
    void followSelectedChannel();
    void rebuild();
    void updateRuntimeNotice();
    void requestScrollToBottom(bool animated);
    bool canRetryAgentRun(const std::optional<RetryDescriptor>& retry) const;
    void scheduleRetryClock(const std::optional<RetryDescriptor>& retry);

    std::shared_ptr<WorkspaceStore> store_;
    Uuid coordinatorID_;
    TimestampCaptions captions_;
    ConversationMessageListModel messages_;
    ComposerViewModel composer_;
    ShipItViewModel shipIt_;
    StartTaskEditorViewModel taskEditor_;
    StoreBridge<WorkspaceStoreAspect> bridge_;
    ObservationToken channelToken_;
    std::optional<Uuid> channelID_;
    bool atBottom_ = true;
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
    QTimer retryClockTimer_;
};

}  // namespace velnor
