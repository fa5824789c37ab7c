#pragma once

// The message box under a channel conversation: the draft and its caret, whether it can be sent,
// the send button that becomes a stop button while an agent answers in the channel, the key map
// of the editor (Return sends, Shift+Return breaks the line) and the record's length limit, told
// before the user presses send. Sending goes through the workspace store, which decides whether
// a message is produced; the draft is emptied only when one is.

// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/workspace_store_access.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

#include "workspace/viewmodels/composer_triggers.h"

#include "workspace/viewmodels/store_bridge.h"

namespace velnor {

class ComposerViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The conversation's view model provides its composer.")
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(
        int caretPosition READ caretPosition WRITE setCaretPosition NOTIFY caretPositionChanged)
    Q_PROPERTY(bool showsPlaceholder READ showsPlaceholder NOTIFY draftChanged)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(bool canSend READ canSend NOTIFY sendStateChanged)
    Q_PROPERTY(bool isStopping READ isStopping NOTIFY sendStateChanged)
    Q_PROPERTY(bool sendButtonEnabled READ sendButtonEnabled NOTIFY sendStateChanged)
    Q_PROPERTY(QString sendButtonLabel READ sendButtonLabel NOTIFY sendStateChanged)
    Q_PROPERTY(QString sendButtonSymbol READ sendButtonSymbol NOTIFY sendStateChanged)
    Q_PROPERTY(QString limitMessage READ limitMessage NOTIFY sendStateChanged)
    Q_PROPERTY(int pendingAttachmentCount READ pendingAttachmentCount NOTIFY sendStateChanged)
    Q_PROPERTY(bool showsSuggestions READ showsSuggestions NOTIFY suggestionsChanged)
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY suggestionsChanged)
    Q_PROPERTY(int highlightedIndex READ highlightedIndex NOTIFY suggestionsChanged)

  public:
    explicit ComposerViewModel(std::shared_ptr<WorkspaceStore> store,
                               Uuid coordinatorID = ChiefOfStaffIdentity::stableID(),
                               QObject* parent = nullptr);

    QString draft() const { return draft_; }
    void setDraft(const QString& draft);
    // In UTF-16 code units of the draft, as the editor counts; clamped to the draft.
    int caretPosition() const { return caretPosition_; }
    void setCaretPosition(int position);
    bool showsPlaceholder() const { return draft_.isEmpty(); }
    QString placeholder() const;

    // Text that is not blank, or pending attachments, within the record's limit.
    bool canSend() const;
    // An agent is answering in the selected channel: the button stops it.
    bool isStopping() const;
    bool sendButtonEnabled() const { return isStopping() || canSend(); }
    QString sendButtonLabel() const;
    QString sendButtonSymbol() const;
    // Why a draft cannot be sent although it has text (too long for the record); empty otherwise.
    QString limitMessage() const;
    int pendingAttachmentCount() const;

    // Members offered for the "@" trigger at the caret (at most six, the coordinator first under
    // the product's name): name, role, avatarStyle, avatarURL, isAgent.
    bool showsSuggestions() const { return !suggestions_.empty(); }
    QVariantList suggestions() const;
    // The highlighted suggestion, clamped to the list.
    int highlightedIndex() const;
    // The members mentioned through the suggestions whose token is still in the draft.
    const std::vector<MessageMention>& pendingMentions() const { return pendingMentions_; }

    // Replaces the trigger with the suggestion's "@name " and records the mention.
    Q_INVOKABLE void commitSuggestion(int index);
    // The editor's Up, Down, Tab and Escape (and Return) while suggestions show: true when
    // handled here, so the editor must not act on it.
    Q_INVOKABLE bool handleKey(int key, int modifiers);

    // Hands the draft to the store; true when a message was produced, and then the draft is
    // empty and the editor asked for focus. A refused send keeps the draft as it was.
    Q_INVOKABLE bool send();
    // The send button: stops the agent's answer while one is written, else sends.
    Q_INVOKABLE void pressSendButton();
    // The editor's Return key with its modifiers: true when the composer handled it (the editor
    // must then not insert a line break). Return sends; Shift+Return is the editor's line break.
    Q_INVOKABLE bool handleReturn(int modifiers);

  signals:
    void draftChanged();
    void caretPositionChanged();
    // The view model moved the caret itself (a committed mention, a sent draft): the editor
    // follows. Moves the editor made are only reported to the view model, never pushed back.
    void caretMoveRequested();
    void sendStateChanged();
    // The editor should take the keyboard focus.
    void focusRequested();
    void suggestionsChanged();

  private:
    void followSelectedChannel();
    void updateLimit();
    // Keeps the mentions whose token still stands in the draft and recomputes the suggestions.
    void draftOrCaretMoved();
    std::optional<composer_triggers::Trigger> activeTrigger() const;

    std::shared_ptr<WorkspaceStore> store_;
    StoreBridge<WorkspaceStoreAspect> bridge_;
    ObservationToken channelToken_;
    QString draft_;
    int caretPosition_ = 0;
    QString limitMessage_;
    Uuid coordinatorID_;
    std::vector<MessageMention> pendingMentions_;
    std::vector<WorkspaceMember> suggestions_;
    std::optional<composer_triggers::Trigger> trigger_;
    std::optional<std::size_t> dismissedTriggerOffset_;
    int highlightedIndex_ = 0;
};

}  // namespace velnor
