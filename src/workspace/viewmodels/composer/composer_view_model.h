#pragma once

// The message box under a channel conversation: the draft and its caret, whether it can be sent,
// the send button that becomes a stop button while an agent answers in the channel, the key map
// of the editor (Return sends, Shift+Return breaks the line), the skill chip, the approval mode
// and voice mode. Sending goes through the workspace store, which decides whether a message is
// produced; the draft is emptied only when one is.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/agents/agent_definition.h"
#include "core/agents/chief_of_staff_identity.h"
#include "core/models/attachment_policy.h"
#include "core/models/composer_triggers.h"
#include "core/models/environment_policy.h"

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_composer_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include "workspace/viewmodels/composer/composer_slash_commands.h"
#include "workspace/viewmodels/composer/tool_approval_mode_controller.h"

#include "workspace/viewmodels/common/keyed_list_model.h"
#include "workspace/viewmodels/common/store_bridge.h"

namespace velnor {

class FilePicking;
class MainExecutor;

// An attachment as its chip or preview shows it.
struct AttachmentRow {
    QString id;
    QString name;
    bool isImage = false;
    QUrl previewSource;  // a local file the preview may read, else empty: then a file chip
    QString symbol;
    QString removeLabel;

    const QString& key() const { return id; }
    bool operator==(const AttachmentRow&) const = default;
};

inline const RoleTable<AttachmentRow> kAttachmentRoles{
    {"id", &AttachmentRow::id},           {"name", &AttachmentRow::name},
    {"isImage", &AttachmentRow::isImage}, {"previewSource", &AttachmentRow::previewSource},
    {"symbol", &AttachmentRow::symbol},   {"removeLabel", &AttachmentRow::removeLabel},
};

std::vector<AttachmentRow> attachmentRows(const std::vector<WorkspaceAttachment>& attachments,
                                          const attachment_policy::PreviewRoots& roots);
// The same rows as maps with the roles' names, for a message row that carries its attachments.
QVariantList attachmentMaps(const std::vector<WorkspaceAttachment>& attachments,
                            const attachment_policy::PreviewRoots& roots);

enum class ComposerSuggestionKind { member, command };

// One suggestion above the editor: a member for an "@", a command for a "/".
struct ComposerSuggestionRow {
    ComposerSuggestionKind kind = ComposerSuggestionKind::member;
    QString id;
    QString name;
    QString role;
    QString title;
    QString subtitle;
    QString avatarStyle;
    QString avatarURL;
    bool isAgent = false;
    QString symbol;
    bool hashSign = false;  // the "number" symbol: drawn as the hash sign itself
    QString tint;
    QString tintFill;
    bool tintIsAccent = false;  // the accent token: the view colours it for the appearance

    QString key() const {
        return (kind == ComposerSuggestionKind::member ? QStringLiteral("member:")
                                                       : QStringLiteral("command:")) +
               id;
    }
    bool operator==(const ComposerSuggestionRow&) const = default;
};

inline const RoleTable<ComposerSuggestionRow> kComposerSuggestionRoles{
    {"kind", [](const ComposerSuggestionRow& row) { return QVariant(int(row.kind)); }},
    {"id", &ComposerSuggestionRow::id},
    {"name", &ComposerSuggestionRow::name},
    {"role", &ComposerSuggestionRow::role},
    {"title", &ComposerSuggestionRow::title},
    {"subtitle", &ComposerSuggestionRow::subtitle},
    {"avatarStyle", &ComposerSuggestionRow::avatarStyle},
    {"avatarURL", &ComposerSuggestionRow::avatarURL},
    {"isAgent", &ComposerSuggestionRow::isAgent},
    {"symbol", &ComposerSuggestionRow::symbol},
    {"hashSign", &ComposerSuggestionRow::hashSign},
    {"tint", &ComposerSuggestionRow::tint},
    {"tintFill", &ComposerSuggestionRow::tintFill},
    {"tintIsAccent", &ComposerSuggestionRow::tintIsAccent},
};

// Where a mention chip stands in the draft: [start, end) in the editor's positions.
struct ComposerMentionChipRow {
    int start = 0;
    int end = 0;

    int key() const { return start; }
    bool operator==(const ComposerMentionChipRow&) const = default;
};

inline const RoleTable<ComposerMentionChipRow> kComposerMentionChipRoles{
    {"start", &ComposerMentionChipRow::start},
    {"end", &ComposerMentionChipRow::end},
};

class ComposerViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The conversation's view model provides its composer.")
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(
        int caretPosition READ caretPosition WRITE setCaretPosition NOTIFY caretPositionChanged)
    Q_PROPERTY(bool showsPlaceholder READ showsPlaceholder NOTIFY draftChanged)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    // Said as the editor takes the focus an opened agent conversation handed it ("Opened a new
    // conversation. The message box is ready."); empty until then.
    Q_PROPERTY(QString focusAnnouncement READ focusAnnouncement NOTIFY focusAnnouncementChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY sendStateChanged)
    Q_PROPERTY(bool isStopping READ isStopping NOTIFY sendStateChanged)
    Q_PROPERTY(bool sendButtonEnabled READ sendButtonEnabled NOTIFY sendStateChanged)
    Q_PROPERTY(QString sendButtonLabel READ sendButtonLabel NOTIFY sendStateChanged)
    Q_PROPERTY(QString sendButtonSymbol READ sendButtonSymbol NOTIFY sendStateChanged)
    Q_PROPERTY(int pendingAttachmentCount READ pendingAttachmentCount NOTIFY sendStateChanged)
    // The files waiting to go with the next message: id, name, isImage, previewSource, symbol,
    // removeLabel.
    Q_PROPERTY(QAbstractItemModel* attachments READ attachments CONSTANT)
    // The mention tokens of the draft drawn as chips behind the editor's plain text: start and
    // end, in the editor's positions.
    Q_PROPERTY(QAbstractItemModel* mentionChips READ mentionChips CONSTANT)
    Q_PROPERTY(bool showsSuggestions READ showsSuggestions NOTIFY suggestionsChanged)
    Q_PROPERTY(QAbstractItemModel* suggestions READ suggestions CONSTANT)
    Q_PROPERTY(int highlightedIndex READ highlightedIndex NOTIFY suggestionsChanged)
    Q_PROPERTY(int suggestionCount READ suggestionCount NOTIFY suggestionsChanged)
    // The draft before the trigger's symbol: where the suggestions stand above the editor.
    Q_PROPERTY(QString triggerPrefix READ triggerPrefix NOTIFY suggestionsChanged)
    // The skill the next message runs, as a removable chip.
    Q_PROPERTY(bool showsSkillChip READ showsSkillChip NOTIFY skillChanged)
    Q_PROPERTY(QString skillTitle READ skillTitle NOTIFY skillChanged)
    Q_PROPERTY(QString skillSymbol READ skillSymbol NOTIFY skillChanged)
    Q_PROPERTY(QString skillTint READ skillTint NOTIFY skillChanged)
    Q_PROPERTY(QString skillRemoveLabel READ skillRemoveLabel NOTIFY skillChanged)
    Q_PROPERTY(QString skillFill READ skillFill NOTIFY skillChanged)
    Q_PROPERTY(QString skillStroke READ skillStroke NOTIFY skillChanged)
    Q_PROPERTY(QString skillRemoveTint READ skillRemoveTint NOTIFY skillChanged)
    Q_PROPERTY(bool skillTintIsAccent READ skillTintIsAccent NOTIFY skillChanged)
    // The application's one approval-mode controller; none until the composition root gives it.
    Q_PROPERTY(
        ToolApprovalModeController* approvalMode READ approvalMode NOTIFY approvalModeChanged)
    Q_PROPERTY(bool approvalFullAccess READ approvalFullAccess NOTIFY approvalModeChanged)
    Q_PROPERTY(QString approvalMenuTitle READ approvalMenuTitle CONSTANT)
    Q_PROPERTY(QString approvalAccessibleName READ approvalAccessibleName CONSTANT)
    Q_PROPERTY(QString mentionButtonLabel READ mentionButtonLabel CONSTANT)
    Q_PROPERTY(QString skillsButtonLabel READ skillsButtonLabel CONSTANT)
    // Voice input captures nothing yet: the button shows while the workspace offers voice
    // capture, unavailable and saying why; it asks for no microphone.
    Q_PROPERTY(bool showsVoiceButton READ showsVoiceButton NOTIFY voiceChanged)
    Q_PROPERTY(bool voiceAvailable READ voiceAvailable CONSTANT)
    Q_PROPERTY(QString voiceLabel READ voiceLabel CONSTANT)
    Q_PROPERTY(QString voiceHelp READ voiceHelp CONSTANT)
    Q_PROPERTY(QString voiceHint READ voiceHint CONSTANT)

  public:
    // What a suggestion above the editor offers: the `kind` role of `suggestions`.
    enum class SuggestionKind {
        Member = int(ComposerSuggestionKind::member),
        Command = int(ComposerSuggestionKind::command),
    };
    Q_ENUM(SuggestionKind)

    explicit ComposerViewModel(std::shared_ptr<WorkspaceComposerStore> store,
                               Uuid coordinatorID = ChiefOfStaffIdentity::stableID(),
                               QObject* parent = nullptr);

    QString draft() const { return draft_; }
    void setDraft(const QString& draft);
    // In UTF-16 code units of the draft, as the editor counts; clamped to the draft.
    int caretPosition() const { return caretPosition_; }
    void setCaretPosition(int position);
    bool showsPlaceholder() const { return draft_.isEmpty(); }
    QString placeholder() const;
    const QString& focusAnnouncement() const { return focusAnnouncement_; }
    // An agent conversation just opened for the selected channel hands the editor the focus, on
    // a later turn of the event loop; a request for another channel waits for its selection.
    void queueAgentConversationFocusIfReady();

    // Text that is not blank, pending attachments, or a skill chip.
    bool canSend() const;
    // An agent is answering in the selected channel: the button stops it.
    bool isStopping() const;
    bool sendButtonEnabled() const { return isStopping() || canSend(); }
    QString sendButtonLabel() const;
    QString sendButtonSymbol() const;
    // Why a draft cannot be sent although it has text (too long for the record); empty otherwise.
    int pendingAttachmentCount() const;
    QAbstractItemModel* attachments() { return &attachmentRows_; }
    const KeyedRowsModel<AttachmentRow>& attachmentRows() const { return attachmentRows_; }
    // Files the user chose: those not pending yet wait for the next message (the store says
    // what it added), and may be shown as previews.
    void addAttachmentFiles(const QList<QUrl>& urls);
    Q_INVOKABLE void removeAttachment(const QString& attachmentID);
    // Where the attach command asks for files: the composer's own desktop services, which put
    // the question to the window from a worker; without them the command picks nothing.
    void setAttachmentPicker(std::shared_ptr<FilePicking> picker, MainExecutor& executor);
    // Where image previews may be read from: the files picked here and the attachment folder.
    const attachment_policy::PreviewRoots& previewRoots() const { return previewRoots_; }
    void setAttachmentFolder(std::optional<std::filesystem::path> folder);

    // The rows offered for the trigger at the caret, at most six: for "@" the members (the
    // coordinator first under the product's name): kind "member", name, role, avatarStyle,
    // avatarURL, isAgent; for "/" the commands: kind "command", id, title, subtitle, symbol,
    // tint. Both carry title and subtitle.
    bool showsSuggestions() const { return suggestionCount() > 0; }
    int suggestionCount() const;
    QAbstractItemModel* suggestions() { return &suggestionRows_; }
    const KeyedRowsModel<ComposerSuggestionRow>& suggestionRows() const { return suggestionRows_; }
    // The highlighted suggestion, clamped to the list.
    int highlightedIndex() const;
    // The members mentioned through the suggestions whose token is still in the draft.
    const std::vector<MessageMention>& pendingMentions() const { return pendingMentions_; }
    QAbstractItemModel* mentionChips() { return &mentionChipRows_; }
    const KeyedRowsModel<ComposerMentionChipRow>& mentionChipRows() const {
        return mentionChipRows_;
    }

    QString triggerPrefix() const;
    // Commits the row: a member's "@name " in place of the trigger, or a command (its "/" and
    // query removed first, then its action).
    Q_INVOKABLE void commitSuggestion(int index);
    // A click outside the suggestions: they stay closed while this trigger's symbol stays.
    Q_INVOKABLE void dismissSuggestions();
    // The toolbar's "@" and "/" buttons: the symbol at the caret, after a space where a word
    // ends there, with its suggestions open.
    Q_INVOKABLE void insertTrigger(const QString& symbol);

    bool showsSkillChip() const { return activeSkill_.has_value(); }
    QString skillTitle() const;
    QString skillSymbol() const;
    QString skillTint() const;
    QString skillRemoveLabel() const;
    // The chip's tint at the opacities of its fill, outline and remove glyph ("#aarrggbb").
    QString skillFill() const;
    QString skillStroke() const;
    QString skillRemoveTint() const;
    bool skillTintIsAccent() const { return activeSkill_ && activeSkill_->tintIsAccent(); }
    // The chip's remove button: no skill for the next message, also none armed in the store.
    Q_INVOKABLE void removeSkill();

    ToolApprovalModeController* approvalMode() const { return approvalMode_; }
    void setApprovalMode(ToolApprovalModeController* controller);
    bool approvalFullAccess() const;
    // Chooses a mode from the menu; choosing the current one changes nothing.
    Q_INVOKABLE void chooseApprovalMode(const QString& mode);
    QString approvalMenuTitle() const;
    QString approvalAccessibleName() const;
    QString mentionButtonLabel() const;
    QString skillsButtonLabel() const;
    bool showsVoiceButton() const;
    bool voiceAvailable() const { return false; }
    QString voiceLabel() const;
    QString voiceHelp() const;
    QString voiceHint() const;  // the reason's "<headline>. <next step>"

    // What decides which skills the "/" list offers: the environment the answering agent runs in,
    // and whether the shown workspace has a connector for agent tool calls (a skill whose tool
    // needs one is offered only then; none answers no).
    void setSkillGate(EnvironmentPolicy policy, std::function<bool()> connectorMounted);
    // The definitions of the agent that would answer the draft as it stands: the skills the "/"
    // list offers are those that agent can run.
    std::vector<AgentDefinition> skillRunDefinitions() const;

    // The process arguments: "--qa-compose <text>" among them pre-fills the draft as the editor
    // first appears; the first occurrence counts.
    void setLaunchArguments(std::vector<std::string> arguments);
    // The editor is shown: the draft from the launch arguments (the first time only: the draft
    // typed since is the person's), then the skill armed in the store, then the focus an opened
    // agent conversation left, in this order, each judged with what the one before set.
    Q_INVOKABLE void editorAppeared();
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
    void focusAnnouncementChanged();
    void suggestionsChanged();
    void skillChanged();
    void approvalModeChanged();
    void voiceChanged();

  private:
    void refreshAttachments();
    void chooseAttachments();
    void applyQAComposeArgument();
    void followSelectedChannel();
    void commitSlashCommand(const ComposerSlashCommand& command);
    void perform(const ComposerSlashCommand& command);
    void adoptPendingSkill();
    void setActiveSkill(std::optional<ComposerSlashCommand> skill);
    long caretCharacters() const;
    // Keeps the mentions whose token still stands in the draft and recomputes the suggestions.
    void draftOrCaretMoved();
    // The lists of the active trigger, from the draft and the store as they are now.
    void refreshSuggestions();
    std::vector<ComposerSuggestionRow> suggestionRowsNow() const;
    std::optional<composer_triggers::Trigger> activeTrigger() const;

    std::shared_ptr<WorkspaceComposerStore> store_;
    QString focusAnnouncement_;
    std::function<bool()> connectorMounted_;
    EnvironmentPolicy skillPolicy_;
    // The store's pending skill as last seen: a change of it is a skill armed elsewhere.
    std::optional<std::string> seenPendingSkill_;
    KeyedRowsModel<ComposerSuggestionRow> suggestionRows_{kComposerSuggestionRoles, this};
    KeyedRowsModel<AttachmentRow> attachmentRows_{kAttachmentRoles, this};
    KeyedRowsModel<ComposerMentionChipRow> mentionChipRows_{kComposerMentionChipRoles, this};
    StoreBridge<WorkspaceStoreAspect> bridge_;
    // The selected channel's runs; routed again when another channel is selected.
    StoreBridge<WorkspaceStoreAspect> channelBridge_;
    QString draft_;
    int caretPosition_ = 0;
    Uuid coordinatorID_;
    std::vector<MessageMention> pendingMentions_;
    std::vector<composer_triggers::ChipRange> mentionChips_;
    std::vector<WorkspaceMember> suggestions_;
    std::vector<ComposerSlashCommand> commands_;
    std::optional<ComposerSlashCommand> activeSkill_;
    QPointer<ToolApprovalModeController> approvalMode_;
    attachment_policy::PreviewRoots previewRoots_;
    std::shared_ptr<FilePicking> attachmentPicker_;
    MainExecutor* pickerExecutor_ = nullptr;
    std::vector<std::string> launchArguments_;
    bool editorHasAppeared_ = false;
    // Alive while this view model is: a pick that ends after it adds its files through the store.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::optional<composer_triggers::Trigger> trigger_;
    std::optional<std::size_t> dismissedTriggerOffset_;
    int highlightedIndex_ = 0;
};

}  // namespace velnor
