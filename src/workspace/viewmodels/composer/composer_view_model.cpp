// The log facade comes before Qt, whose `emit` macro would rewrite it.
#include "core/foundation/log.h"

#include "workspace/viewmodels/composer/composer_view_model.h"

// The macro names the header that the next include brings in, so each define and its include must
// stay together as a pair.
#define VELNOR_CORE_HEADER "core/services/agents/skill_run_gate.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/services/runtime/agent_orchestrator.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/enum_names.h"
#include "core/models/composer_draft.h"
#include "core/platform/concurrency/main_executor.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/text/text.h"
#include "core/services/desktop/platform_services.h"
#include "core/stores/workspace/truth_state.h"
#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

namespace {

using Aspect = WorkspaceStoreAspect;
using Kind = WorkspaceStoreAspect::Kind;

// "#rrggbb" at `opacity`, as "#aarrggbb".
QString withOpacity(const std::string& rgb, double opacity) {
    // An opacity of 0.14 gives 35.7, rounded to 36, or hex 24, so "#4d80f2" becomes "#244d80f2".
    // The clamp and the zero-padded width of two keep the alpha at exactly two digits; a colour
    // that is not seven characters long is replaced by black.
    const int alpha = static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255));
    return QStringLiteral("#%1").arg(alpha, 2, 16, QLatin1Char('0')) +
           QString::fromStdString(rgb.size() == 7 ? rgb.substr(1) : std::string("000000"));
}

}  // namespace

// Connects the store's aspects to this object's signals, then reads the current selection and
// attachments once, since the store only announces changes. Routes run in the order they are
// declared here.
ComposerViewModel::ComposerViewModel(std::shared_ptr<WorkspaceComposerStore> store,
                                     Uuid coordinatorID, QObject* parent)
    : QObject(parent), store_(std::move(store)), coordinatorID_(coordinatorID) {
    bridge_.attach(*store_);
    // The channel bridge moves first, so that the listeners of sendStateChanged already belong to
    // the newly selected channel.
    bridge_.on(Aspect::of(Kind::selection), [this] {
        followSelectedChannel();
        emit sendStateChanged();
        // A focus request left for this channel while another was selected.
        queueAgentConversationFocusIfReady();
    });
    // Attachments alone make a message sendable, so the send state is announced along with the
    // rows.
    bridge_.on(Aspect::of(Kind::attachments), [this] {
        refreshAttachments();
        emit sendStateChanged();
    });
    bridge_.on(Aspect::of(Kind::capabilities), this, &ComposerViewModel::voiceChanged);
    // An open list follows the store: a member who leaves, or a connector that goes, is no longer
    // offered (and can no longer be committed) while the query stays as it was.
    bridge_.onEach([](const Aspect&) { return true; },
                   [this](const Aspect&) {
                       // Runs for every aspect but does work only while a trigger is active: a
                       // store change can alter an open list, whereas opening one takes a change
                       // of draft or caret.
                       if (trigger_)
                           refreshSuggestions();
                   });
    bridge_.on(Aspect::of(Kind::presentation), [this] {
        // Another surface armed a skill for the next message ...
        if (store_->pendingSkillID() != seenPendingSkill_) {
            // Noted before the skill is judged, so one that is turned down is not judged again at
            // each later presentation change.
            seenPendingSkill_ = store_->pendingSkillID();
            adoptPendingSkill();
        }
        // ... or an agent conversation just opened hands the focus over.
        queueAgentConversationFocusIfReady();
    });
    followSelectedChannel();
    refreshAttachments();
    // A skill armed before the editor appears is judged as it appears, with the skill gate and
    // the launch draft this view model is given by then.
    seenPendingSkill_ = store_->pendingSkillID();
}

// May run more than once: the launch draft is applied the first time only, while an armed skill
// and a waiting focus request are looked at each time. The draft goes first because a role it
// names can decide which agent answers, and so whether the skill can run.
void ComposerViewModel::editorAppeared() {
    if (!editorHasAppeared_) {
        editorHasAppeared_ = true;
        applyQAComposeArgument();
    }
    seenPendingSkill_ = store_->pendingSkillID();
    adoptPendingSkill();
    queueAgentConversationFocusIfReady();
}

// Only checks that a request exists for the selected channel and queues the work. It is called
// from several places, so more than one call may be waiting; each looks at the store again and
// does nothing when it gets no request.
void ComposerViewModel::queueAgentConversationFocusIfReady() {
    const auto& service = store_->agentDirectMessageService();
    if (!service)
        return;
    const auto& request = service->pendingComposerFocus();
    // A request for another channel stays with the service until that channel is selected.
    if (!request || store_->selectedChannelID() != request->channelID.rawValue)
        return;
    // Taken on a later turn, from the store as it is then: a service torn down meanwhile ends it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Qt drops the queued call if this object is destroyed first, so only the service has
            // to be fetched again here.
            const auto service = store_->agentDirectMessageService();
            if (!service)
                return;
            const auto taken = store_->takeAgentComposerFocusRequest(*service);
            if (!taken)
                return;
            const auto said = taken->announcement();
            focusAnnouncement_ =
                QString::fromUtf8(said.data(), static_cast<qsizetype>(said.size()));
            // The announcement is in place before the focus is asked for, so a view that handles
            // the focus can already read it.
            emit focusAnnouncementChanged();
            emit focusRequested();
        },
        Qt::QueuedConnection);
}

// Agent runs are announced per channel, so this route is rebuilt at each selection. It has a
// bridge of its own because this runs from a route of bridge_, whose list must not change while it
// is being walked.
void ComposerViewModel::followSelectedChannel() {
    channelBridge_.clear();
    // With no channel selected the bridge stays empty and hears nothing.
    if (const auto& channelID = store_->selectedChannelID()) {
        channelBridge_.on(Aspect::agentRuns(*channelID), this,
                          &ComposerViewModel::sendStateChanged);
        channelBridge_.attach(*store_);
    }
}

// Every change of the text comes through here except the clearing in send(). Setting the same text
// again does nothing, which ends the echo from an editor bound to the property.
void ComposerViewModel::setDraft(const QString& draft) {
    if (draft == draft_)
        return;
    // Taken before the text changes, so the signal goes out only when the answer flips, as from
    // blank to "a" but not from "a" to "ab".
    const bool couldSend = canSend();
    draft_ = draft;
    emit draftChanged();
    // A shorter text pulls the caret back: going from "hello" with the caret at 5 to "hi" puts it
    // at 2.
    if (caretPosition_ > draft_.size())
        setCaretPosition(static_cast<int>(draft_.size()));
    if (couldSend != canSend())
        emit sendStateChanged();
    // Needed even when the caret was moved above: if it stayed where it was, nothing has looked at
    // the new text yet.
    draftOrCaretMoved();
}

// Positions count UTF-16 units of the draft and are forced into 0 to its length, so the new text
// must be set before a caret that belongs to it.
void ComposerViewModel::setCaretPosition(int position) {
    position = std::clamp(position, 0, static_cast<int>(draft_.size()));
    if (position == caretPosition_)
        return;
    caretPosition_ = position;
    emit caretPositionChanged();
    draftOrCaretMoved();
}

// An emoji stored as two UTF-16 units counts as one character: in a draft of that emoji followed
// by "@a", caret position 4 becomes 3.
long ComposerViewModel::caretCharacters() const {
    // The editor counts UTF-16 units; triggers count characters.
    return static_cast<long>(text::graphemeCount(draft_.left(caretPosition_).toStdString()));
}

std::optional<composer_triggers::Trigger> ComposerViewModel::activeTrigger() const {
    auto trigger = composer_triggers::activeTrigger(draft_.toStdString(), caretCharacters());
    // A dismissal is tied to the offset of the symbol, so the list stays closed while the same
    // query is typed on, yet a trigger elsewhere in the text opens. An empty dismissal equals no
    // offset.
    if (trigger && dismissedTriggerOffset_ == trigger->symbolOffset)
        return std::nullopt;
    return trigger;
}

// The common step after any change of draft, caret or dismissal. Mentions and dismissal are
// brought in line with the text first, because both the chips and the suggestions are worked out
// from them.
void ComposerViewModel::draftOrCaretMoved() {
    const std::string text = draft_.toStdString();
    auto normalized = normalizeDraft(text, pendingMentions_, dismissedTriggerOffset_);
    pendingMentions_ = std::move(normalized.mentions);
    dismissedTriggerOffset_ = normalized.dismissedTriggerOffset;
    // The rows are rebuilt only when a range has changed, so ordinary typing after the last chip
    // leaves the model alone.
    if (auto chips = composer_triggers::mentionChipRanges(text, pendingMentions_);
        chips != mentionChips_) {
        mentionChips_ = std::move(chips);
        std::vector<ComposerMentionChipRow> rows;
        for (const auto& chip : mentionChips_)
            rows.push_back({chip.start, chip.end});
        mentionChipRows_.apply(std::move(rows));
    }
    refreshSuggestions();
}

// Works out the open list from the draft, the caret and the store, and publishes it only if
// something differs. The trigger has one kind, so members and commands are never both filled.
void ComposerViewModel::refreshSuggestions() {
    const auto trigger = activeTrigger();
    std::vector<WorkspaceMember> members;
    std::vector<ComposerSlashCommand> commands;
    using TK = composer_triggers::Trigger::Kind;
    if (trigger && trigger->kind == TK::mention)
        members = composer_triggers::mentionCandidates(
            composer_triggers::projectedRoster(store_->members(), coordinatorID_), trigger->query,
            6);
    if (trigger && trigger->kind == TK::slash) {
        // A skill the answering agent cannot run is not offered: it would come back without
        // its tool.
        const auto definitions = skillRunDefinitions();
        // Until setSkillGate() supplies the check, the connector counts as not mounted.
        const bool connector = connectorMounted_ && connectorMounted_();
        for (auto& command : ComposerSlashCommand::matching(trigger->query)) {
            // Counted after the gate, so a skill that cannot run takes no place: if the first two
            // of eight matches are turned down, the remaining six are shown.
            if (commands.size() == 6)
                break;
            if (command.action == ComposerSlashCommand::Action::runSkill &&
                !SkillRunGate::truth(command.skillID, definitions, connector).isRunnable())
                continue;
            commands.push_back(std::move(command));
        }
    }
    // A changed trigger moves the highlight back to the top; a list that merely changed under the
    // same trigger keeps it.
    const bool newTrigger = !(trigger == trigger_);
    if (newTrigger)
        highlightedIndex_ = 0;
    // This runs at every store announcement, so an unchanged result must end here without a
    // signal.
    if (members == suggestions_ && commands == commands_ && !newTrigger)
        return;
    trigger_ = trigger;
    suggestions_ = std::move(members);
    commands_ = std::move(commands);
    // The rows are built from the two lists, which therefore have to be assigned first.
    suggestionRows_.apply(suggestionRowsNow());
    emit suggestionsChanged();
}

// The list is worked out again at once because the new policy or connector check may change which
// skills can run. An empty function is accepted and means no connector.
void ComposerViewModel::setSkillGate(EnvironmentPolicy policy,
                                     std::function<bool()> connectorMounted) {
    skillPolicy_ = std::move(policy);
    connectorMounted_ = std::move(connectorMounted);
    draftOrCaretMoved();
}

// Gives the one agent that would answer the draft as it stands, wrapped in a vector as the gate
// takes it. The result depends on the mentions, members, policy and text, so it is computed at
// each use instead of being kept.
std::vector<AgentDefinition> ComposerViewModel::skillRunDefinitions() const {
    std::optional<PreferredResponder> preferred;
    if (auto responder =
            SkillRunGate::responderForNextSend(pendingMentions_, store_->members(), coordinatorID_))
        preferred = PreferredResponder(*responder, skillPolicy_);
    // The whole draft as written: a role it names may pick the answering agent.
    return {AgentOrchestrator::definition(
        AgentOrchestrator::resolveResponder(draft_.toStdString(), preferred))};
}

int ComposerViewModel::suggestionCount() const {
    // One of the two lists is empty at any time, so the sum is the length of the one shown.
    return static_cast<int>(suggestions_.size() + commands_.size());
}

QString ComposerViewModel::triggerPrefix() const {
    if (!trigger_)
        return {};
    // The text before the symbol: for "hi @an" the offset is 3 and the result is "hi ". Offsets
    // count characters, so the cut is made by graphemes, not with QString::left().
    return QString::fromStdString(
        text::prefixGraphemes(draft_.toStdString(), trigger_->symbolOffset));
}

// Puts both kinds into one row type for a single list model. Fields that a kind does not set keep
// their defaults, and a member without an avatar URL gets an empty string.
std::vector<ComposerSuggestionRow> ComposerViewModel::suggestionRowsNow() const {
    std::vector<ComposerSuggestionRow> list;
    for (const auto& member : suggestions_)
        list.push_back({
            .kind = ComposerSuggestionKind::member,
            .id = QString::fromStdString(member.id.uuidString()),
            .name = QString::fromStdString(member.name),
            .role = QString::fromStdString(member.role),
            .title = QString::fromStdString(member.name),
            .subtitle = QString::fromStdString(member.role),
            .avatarStyle = QString::fromUtf8(enumName(member.avatarStyle)),
            .avatarURL = QString::fromStdString(member.avatarURL.value_or(std::string())),
            .isAgent = member.isAgent,
        });
    for (const auto& command : commands_)
        list.push_back({
            .kind = ComposerSuggestionKind::command,
            .id = QString::fromStdString(command.id),
            .name = QString::fromStdString(command.title),
            .role = QString::fromStdString(command.subtitle),
            .title = QString::fromStdString(command.title),
            .subtitle = QString::fromStdString(command.subtitle),
            .symbol = QString::fromStdString(command.symbol),
            .hashSign = command.symbol == "number",
            .tint = QString::fromStdString(command.tint()),
            .tintFill = withOpacity(command.tint(), 0.14),
            .tintIsAccent = command.tintIsAccent(),
        });
    return list;
}

// The stored index can be too large after the list shrinks under the same trigger: 5 with three
// rows left gives 2. An empty list gives 0, so check suggestionCount() before using it as an
// index.
int ComposerViewModel::highlightedIndex() const {
    const int n = suggestionCount();
    if (n == 0)
        return 0;
    return std::min(highlightedIndex_, n - 1);
}

// Replaces the trigger and its query with the chosen entry. The trigger is worked out afresh from
// the draft, and an index outside the list, or a trigger that is gone, leaves everything
// unchanged.
void ComposerViewModel::commitSuggestion(int index) {
    const auto trigger = activeTrigger();
    if (trigger && trigger->kind == composer_triggers::Trigger::Kind::slash && index >= 0 &&
        index < static_cast<int>(commands_.size())) {
        commitSlashCommand(commands_[static_cast<std::size_t>(index)]);
        return;
    }
    if (!trigger || trigger->kind != composer_triggers::Trigger::Kind::mention || index < 0 ||
        index >= static_cast<int>(suggestions_.size()))
        return;
    // A copy, because setDraft() below refreshes the list this entry lives in.
    const auto member = suggestions_[static_cast<std::size_t>(index)];
    const auto caret =
        static_cast<long>(text::graphemeCount(draft_.left(caretPosition_).toStdString()));
    const std::string token = "@" + member.name;
    // For "hi @an" with the caret at 6 and a member named Ana, the text from offset 3 is replaced
    // and the draft becomes "hi @Ana ". The caret then goes to 3 + 4 + 1 = 8.
    const std::string replaced = composer_triggers::replacingTrigger(
        draft_.toStdString(), static_cast<long>(trigger->symbolOffset), caret, token + " ");
    // A member is listed once however often they are mentioned. The entry must be there before
    // setDraft(), which works out the chips from this list.
    if (std::ranges::none_of(pendingMentions_,
                             [&](const MessageMention& m) { return m.memberID == member.id; }))
        pendingMentions_.push_back({member.id, member.name});
    dismissedTriggerOffset_.reset();
    highlightedIndex_ = 0;
    // The caret follows the token's trailing space.
    const QString before = QString::fromStdString(
        text::prefixGraphemes(replaced, trigger->symbolOffset + text::graphemeCount(token) + 1));
    // The text goes first: the caret is clamped to the current draft and would be cut short
    // against the old one.
    setDraft(QString::fromStdString(replaced));
    setCaretPosition(static_cast<int>(before.size()));
    emit caretMoveRequested();
}

// Returns true when the key was used up here; false leaves it to the editor. Apart from Return,
// keys count only while there are suggestions, so the arrows move the text caret otherwise.
bool ComposerViewModel::handleKey(int key, int modifiers) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return handleReturn(modifiers);
    // Whether a connector is mounted is not announced: an open list is taken as it is now (with
    // none open, only the draft could open one, and it has not changed).
    if (trigger_)
        refreshSuggestions();
    if (suggestionCount() == 0)
        return false;
    const int n = suggestionCount();
    switch (key) {
        case Qt::Key_Up:
            // Starts from the clamped index, so the highlight moves at the first press even if the
            // list has shrunk. Both directions stop at the ends and do not wrap.
            highlightedIndex_ = std::max(highlightedIndex() - 1, 0);
            emit suggestionsChanged();
            return true;
        case Qt::Key_Down:
            highlightedIndex_ = std::min(highlightedIndex_ + 1, n - 1);
            emit suggestionsChanged();
            return true;
        case Qt::Key_Tab:
            commitSuggestion(highlightedIndex());
            return true;
        case Qt::Key_Escape:
            // Marks this symbol as dismissed; the refresh that follows then finds no active
            // trigger and empties the list. The typed text stays.
            if (trigger_)
                dismissedTriggerOffset_ = trigger_->symbolOffset;
            draftOrCaretMoved();
            return true;
        default:
            return false;
    }
}

QString ComposerViewModel::placeholder() const {
    return tr("Kick something off with Velnor…");
}

bool ComposerViewModel::canSend() const {
    // A draft of spaces alone does not count as text, but an attachment or an active skill is
    // enough without any.
    if (!draft_.trimmed().isEmpty())
        return true;
    return pendingAttachmentCount() > 0 || activeSkill_.has_value();
}

bool ComposerViewModel::isStopping() const {
    const auto& channelID = store_->selectedChannelID();
    if (!channelID)
        return false;
    // Only runs in the selected channel count, so an agent busy elsewhere leaves the button as a
    // send button.
    return std::ranges::any_of(store_->activeAgentRuns(), [&](const auto& entry) {
        return entry.second.channelID == *channelID;
    });
}

QString ComposerViewModel::sendButtonLabel() const {
    return isStopping() ? tr("Stop the agent") : tr("Send message");
}

QString ComposerViewModel::sendButtonSymbol() const {
    return isStopping() ? QStringLiteral("stop.fill") : QStringLiteral("arrow.up");
}

int ComposerViewModel::pendingAttachmentCount() const {
    return static_cast<int>(store_->state().attachments.size());
}

// Builds the rows in the order of the attachments. The given roots decide which files may be
// previewed; an attachment without a permitted path gets an empty URL and is shown by its symbol.
std::vector<AttachmentRow> attachmentRows(const std::vector<WorkspaceAttachment>& attachments,
                                          const attachment_policy::PreviewRoots& roots) {
    std::vector<AttachmentRow> rows;
    rows.reserve(attachments.size());
    for (const auto& attachment : attachments) {
        const auto preview = attachment_policy::previewPath(attachment, roots);
        const QString name = QString::fromStdString(attachment.name);
        rows.push_back({
            .id = QString::fromStdString(attachment.id.uuidString()),
            .name = name,
            .isImage = attachment_policy::isImage(attachment),
            .previewSource =
                preview ? QUrl::fromLocalFile(QString::fromStdString(preview->string())) : QUrl(),
            .symbol = QString::fromStdString(attachment.systemImageName()),
            .removeLabel = ComposerViewModel::tr("Remove %1").arg(name),
        });
    }
    return rows;
}

// The same rows as plain maps, keyed by the model's role names, so a delegate finds the same names
// in either form.
QVariantList attachmentMaps(const std::vector<WorkspaceAttachment>& attachments,
                            const attachment_policy::PreviewRoots& roots) {
    QVariantList list;
    const auto names = kAttachmentRoles.roleNames();
    for (const auto& row : attachmentRows(attachments, roots)) {
        QVariantMap map;
        for (auto it = names.begin(); it != names.end(); ++it)
            map.insert(QString::fromUtf8(it.value()), kAttachmentRoles.value(row, it.key()));
        list.append(map);
    }
    return list;
}

void ComposerViewModel::refreshAttachments() {
    attachmentRows_.apply(velnor::attachmentRows(store_->state().attachments, previewRoots_));
}

// Hands the files to the store as encoded URLs. The preview roots are extended first, because the
// store's announcement rebuilds the rows with them.
void ComposerViewModel::addAttachmentFiles(const QList<QUrl>& urls) {
    std::vector<std::string> picked;
    for (const auto& url : urls) {
        picked.push_back(url.toString(QUrl::FullyEncoded).toStdString());
        // A file the person chose here may be read for its preview.
        if (const auto path = attachment_policy::localPath(picked.back())) {
            std::error_code error;
            // Symbolic links are resolved so that the stored path is the real one. A file that
            // cannot be resolved gets no preview root, yet still goes to the store.
            const auto canonical = std::filesystem::canonical(*path, error);
            if (!error)
                previewRoots_.pickedFiles.insert(canonical);
        }
    }
    // The store adds the files not pending yet, says what it added and saves.
    store_->addAttachments(picked);
}

// The executor is kept by address and used by a pick that may outlast this object, so it must
// outlive both. Until this is called, chooseAttachments() only logs a warning.
void ComposerViewModel::setAttachmentPicker(std::shared_ptr<FilePicking> picker,
                                            MainExecutor& executor) {
    attachmentPicker_ = std::move(picker);
    pickerExecutor_ = &executor;
}

void ComposerViewModel::chooseAttachments() {
    if (!attachmentPicker_ || !pickerExecutor_) {
        log::warning("composer", "no file picker to attach files with");
        return;
    }
    // The picker waits on a worker while the window asks. The pick is not given up when the
    // composer goes: the files still reach the store, for as long as it is there.
    Task<void>([picker = attachmentPicker_, executor = pickerExecutor_,
                store = std::weak_ptr<WorkspaceComposerStore>(store_),
                alive = std::weak_ptr<int>(alive_), this](std::stop_token stop) {
        // Blocks the worker until the person has answered; an empty result, as after cancelling,
        // ends the task without touching the store.
        auto chosen = picker->chooseAttachments(true, stop);
        if (chosen.empty())
            return;
        // Back to the executor, since the view model and the store are not to be changed from the
        // worker. Capturing `this` is allowed because it is used only after `alive` has been
        // checked.
        executor->post([store, alive, this, chosen = std::move(chosen)] {
            QList<QUrl> urls;
            for (const auto& path : chosen)
                urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
            // The token belongs to the view model, so a failed lock means `this` must not be
            // touched.
            if (alive.lock()) {
                addAttachmentFiles(urls);
                return;
            }
            // With the composer gone there are no preview roots to extend; the files go straight
            // to the store in the same encoded form. The weak pointer keeps a pending pick from
            // prolonging the store's life.
            if (const auto shown = store.lock()) {
                std::vector<std::string> files;
                for (const auto& url : urls)
                    files.push_back(url.toString(QUrl::FullyEncoded).toStdString());
                shown->addAttachments(files);
            }
        });
    }).release();
}

void ComposerViewModel::removeAttachment(const QString& attachmentID) {
    // Text that is not a valid id is ignored.
    if (const auto id = Uuid::parse(attachmentID.toStdString()))
        store_->removeAttachment(*id);
}

void ComposerViewModel::setAttachmentFolder(std::optional<std::filesystem::path> folder) {
    previewRoots_.attachmentFolder = std::move(folder);
    // The folder is one of the preview roots, so rows already shown may gain or lose their
    // picture.
    refreshAttachments();
}

// Hands the draft, mentions and skill to the store and clears them only once it has accepted.
// Returns false, with everything kept, when there is nothing to send or the store refuses.
bool ComposerViewModel::send() {
    if (!canSend())
        return false;
    // The store trims; the text goes as written. A skill alone sends its title.
    std::string text = draft_.toStdString();
    if (activeSkill_ && text::trimmed(text).empty())
        text = activeSkill_->title;
    std::optional<std::string> skillID;
    // The briefing is an active skill too but has no skillID, so it is sent as text only.
    if (activeSkill_ && activeSkill_->action == ComposerSlashCommand::Action::runSkill)
        skillID = activeSkill_->skillID;
    if (!store_->sendMessage(text, pendingMentions_, skillID))
        return false;
    // The store kept the sent skill for the reply: that is no skill armed for the next message.
    seenPendingSkill_ = store_->pendingSkillID();
    // Cleared directly, not through setDraft(), so that the text, mentions, dismissal and skill
    // are all gone before draftChanged is heard.
    draft_.clear();
    pendingMentions_.clear();
    dismissedTriggerOffset_.reset();
    setActiveSkill(std::nullopt);
    emit draftChanged();
    setCaretPosition(0);
    emit caretMoveRequested();
    // setCaretPosition() does nothing if the caret was already at 0, so the chips and suggestions
    // are brought up to date here.
    draftOrCaretMoved();
    emit sendStateChanged();
    emit focusRequested();
    return true;
}

void ComposerViewModel::pressSendButton() {
    // The button stops a run in this channel even if a draft is waiting. Return does not look at
    // this and goes to send().
    if (isStopping()) {
        store_->stopAgentRun();
        return;
    }
    send();
}

bool ComposerViewModel::handleReturn(int modifiers) {
    // Left to the editor, which breaks the line.
    if (modifiers & Qt::ShiftModifier)
        return false;
    // The list is refreshed before it is used, so a skill that can no longer run is not committed.
    if (trigger_)
        refreshSuggestions();
    if (suggestionCount() > 0) {
        commitSuggestion(highlightedIndex());
        return true;
    }
    // Return is always the composer's: it never breaks the line, whether or not it sends.
    send();
    return true;
}

// ---- slash commands ------------------------------------------------------------------------

void ComposerViewModel::commitSlashCommand(const ComposerSlashCommand& command) {
    // Checked again here because the command is only valid in place of a "/" query still standing
    // in the draft.
    const auto trigger = activeTrigger();
    if (!trigger || trigger->kind != composer_triggers::Trigger::Kind::slash)
        return;
    // The argument refers into commands_, which setDraft() replaces.
    const ComposerSlashCommand chosen = command;  // the list changes below
    // The "/" and its query go before the action runs; the caret stands where the "/" was.
    const std::string replaced = composer_triggers::replacingTrigger(
        draft_.toStdString(), static_cast<long>(trigger->symbolOffset), caretCharacters(), "");
    dismissedTriggerOffset_.reset();
    highlightedIndex_ = 0;
    // For "hi /se" with the offset at 3, the draft becomes "hi " and the caret goes to 3. The
    // offset counts characters, so it is turned into UTF-16 units through the prefix.
    const QString before =
        QString::fromStdString(text::prefixGraphemes(replaced, trigger->symbolOffset));
    setDraft(QString::fromStdString(replaced));
    setCaretPosition(static_cast<int>(before.size()));
    emit caretMoveRequested();
    // Last, so that the action meets the cleaned draft and its own focus request or overlay is not
    // followed by the caret move.
    perform(chosen);
}

// Carries out the command's action, mostly by asking the store to show a surface. Each case
// returns, and there is no default, so a compiler can point out an action added without a case.
void ComposerViewModel::perform(const ComposerSlashCommand& command) {
    using A = ComposerSlashCommand::Action;
    switch (command.action) {
        case A::runSkill:
        case A::generateBriefing:
            // The chip only: sending passes the skill on.
            setActiveSkill(command);
            emit focusRequested();
            return;
        case A::openSettings:
            // Set before the overlay is shown, so that settings can open on the section. An empty
            // value also replaces a section requested earlier.
            store_->setSettingsRequestedSection(command.settingsSection);
            store_->setOverlayPresented(WorkspaceOverlay::settings, true);
            return;
        case A::selectTab:
            store_->selectTab(command.tab);
            return;
        case A::createAgent:
        // Creating an agent starts from the directory, so both actions lead there.
        case A::openAgentDirectory:
            store_->showAgentDirectory();
            return;
        case A::createSchedule:
            store_->selectTab(WorkspaceTab::calendar);
            store_->showToast("Set up a schedule in Calendar");
            return;
        case A::newChannel:
            store_->setNewChannelPresented(true);
            return;
        case A::inviteTeammates:
            // Both overlays are presented, people first and the invitation after it.
            store_->setOverlayPresented(WorkspaceOverlay::people, true);
            store_->setOverlayPresented(WorkspaceOverlay::invite, true);
            return;
        case A::openSearch:
            store_->setSearchPresented(true);
            return;
        case A::openMarketplace:
            store_->setOverlayPresented(WorkspaceOverlay::marketplace, true);
            return;
        case A::openPeople:
            store_->setOverlayPresented(WorkspaceOverlay::people, true);
            return;
        case A::attachFiles:
            chooseAttachments();
            return;
        case A::shipIt:
            store_->presentShipIt();
            return;
    }
}

// Closes the list as Escape does, but only when it has entries, so that an empty one does not mark
// its symbol as dismissed.
void ComposerViewModel::dismissSuggestions() {
    if (!trigger_ || suggestionCount() == 0)
        return;
    dismissedTriggerOffset_ = trigger_->symbolOffset;
    draftOrCaretMoved();
}

void ComposerViewModel::insertTrigger(const QString& symbol) {
    if (symbol != QStringLiteral("@") && symbol != QStringLiteral("/"))
        return;
    const QString before = draft_.left(caretPosition_);
    // A symbol directly after a word gets a space before it: "hello" with the caret at 5 becomes
    // "hello @" with the caret at 7, while after a space or at the start only the symbol is added.
    const bool needsSpace = !before.isEmpty() && !before.back().isSpace();
    const QString inserted = needsSpace ? QStringLiteral(" ") + symbol : symbol;
    const int caret = caretPosition_ + static_cast<int>(inserted.size());
    // An earlier dismissal at the same offset would otherwise keep the new list closed.
    dismissedTriggerOffset_.reset();
    highlightedIndex_ = 0;
    setDraft(before + inserted + draft_.mid(caretPosition_));
    setCaretPosition(caret);
    emit caretMoveRequested();
    emit focusRequested();
}

// ---- the skill chip -----------------------------------------------------------------------

void ComposerViewModel::setActiveSkill(std::optional<ComposerSlashCommand> skill) {
    if (skill == activeSkill_)
        return;
    // An active skill can make an empty draft sendable, so adding or removing one may flip the
    // send state.
    const bool couldSend = canSend();
    activeSkill_ = std::move(skill);
    emit skillChanged();
    if (couldSend != canSend())
        emit sendStateChanged();
}

// This and the skill accessors below give an empty string when no skill is active.
QString ComposerViewModel::skillTitle() const {
    return activeSkill_ ? QString::fromStdString(activeSkill_->title) : QString();
}
QString ComposerViewModel::skillSymbol() const {
    return activeSkill_ ? QString::fromStdString(activeSkill_->symbol) : QString();
}
QString ComposerViewModel::skillTint() const {
    return activeSkill_ ? QString::fromStdString(activeSkill_->tint()) : QString();
}
QString ComposerViewModel::skillRemoveLabel() const {
    return activeSkill_ ? tr("Remove %1").arg(skillTitle()) : QString();
}

QString ComposerViewModel::skillFill() const {
    // The three shades share one tint: 0.12 gives an alpha of 1f, 0.24 gives 3d for the stroke and
    // 0.75 gives bf for the remove button.
    return activeSkill_ ? withOpacity(activeSkill_->tint(), 0.12) : QString();
}
QString ComposerViewModel::skillStroke() const {
    return activeSkill_ ? withOpacity(activeSkill_->tint(), 0.24) : QString();
}
QString ComposerViewModel::skillRemoveTint() const {
    return activeSkill_ ? withOpacity(activeSkill_->tint(), 0.75) : QString();
}

void ComposerViewModel::removeSkill() {
    setActiveSkill(std::nullopt);
    // The store's id has to go as well, or the next editorAppeared() would bring the chip back.
    store_->setPendingSkillID(std::nullopt);
    emit focusRequested();
}

// Turns the skill armed in the store into the chip, provided the command list knows it and the
// answering agent can run it. Otherwise the chip stays as it is.
void ComposerViewModel::adoptPendingSkill() {
    const auto& pending = store_->pendingSkillID();
    if (!pending)
        return;
    using A = ComposerSlashCommand::Action;
    // The same skill is already shown; returning here avoids asking for the focus again.
    if (activeSkill_ && activeSkill_->action == A::runSkill && activeSkill_->skillID == *pending)
        return;
    const auto& all = ComposerSlashCommand::all();
    // Matched by skillID, since the command's own id carries the "skill-" prefix.
    const auto command = std::ranges::find_if(all, [&](const ComposerSlashCommand& c) {
        return c.action == A::runSkill && c.skillID == *pending;
    });
    if (command == all.end())
        return;
    // Only a skill the answering agent can run, as the "/" list offers; the store keeps the id.
    const bool connector = connectorMounted_ && connectorMounted_();
    if (!SkillRunGate::truth(*pending, skillRunDefinitions(), connector).isRunnable())
        return;
    setActiveSkill(*command);
    emit focusRequested();
}

// ---- approvals, voice and the launch argument ---------------------------------------------

void ComposerViewModel::setApprovalMode(ToolApprovalModeController* controller) {
    if (approvalMode_ == controller)
        return;
    // Removes every connection from the old controller to this object, so its later changes are no
    // longer reported here. A null controller is accepted and leaves the approval mode unset.
    if (approvalMode_)
        disconnect(approvalMode_, nullptr, this, nullptr);
    approvalMode_ = controller;
    if (controller)
        connect(controller, &ToolApprovalModeController::modeChanged, this,
                &ComposerViewModel::approvalModeChanged);
    emit approvalModeChanged();
}

bool ComposerViewModel::approvalFullAccess() const {
    // Without a controller the answer is false, the more restrictive reading.
    return approvalMode_ && approvalMode_->modeName() == QStringLiteral("fullAccess");
}

void ComposerViewModel::chooseApprovalMode(const QString& mode) {
    // Choosing the current mode again does not reach the controller.
    if (approvalMode_ && mode != approvalMode_->modeName())
        approvalMode_->setModeName(mode);
}

QString ComposerViewModel::approvalMenuTitle() const {
    return tr("How should Velnor actions be approved?");
}
QString ComposerViewModel::approvalAccessibleName() const {
    return tr("Agent action approvals");
}
QString ComposerViewModel::mentionButtonLabel() const {
    return tr("Mention someone");
}
QString ComposerViewModel::skillsButtonLabel() const {
    return QStringLiteral("Skills");
}
QString ComposerViewModel::voiceLabel() const {
    return tr("Voice input");
}

bool ComposerViewModel::showsVoiceButton() const {
    // Follows the capabilities aspect, for which the constructor emits voiceChanged.
    return store_->isAvailable(FeatureKey::voiceCapture);
}

QString ComposerViewModel::voiceHelp() const {
    // Nothing captures audio yet: the button says so and asks for no microphone.
    return QString::fromStdString(
        truth_state::unavailableHelp("Voice input", AvailabilityReason::notLaunched));
}

QString ComposerViewModel::voiceHint() const {
    return QString::fromStdString(truth_state::unavailableHint(AvailabilityReason::notLaunched));
}

// Has to be called before the first editorAppeared(), the one time the arguments are read.
void ComposerViewModel::setLaunchArguments(std::vector<std::string> arguments) {
    launchArguments_ = std::move(arguments);
}

void ComposerViewModel::applyQAComposeArgument() {
    // The value is the argument right after the first such flag; a flag in last place has none and
    // is ignored. With "--qa-compose" followed by "/ship", the draft becomes "/ship" and the caret
    // goes to 5, its end.
    const auto flag = std::ranges::find(launchArguments_, std::string("--qa-compose"));
    if (flag == launchArguments_.end() || flag + 1 == launchArguments_.end())
        return;
    setDraft(QString::fromStdString(*(flag + 1)));
    setCaretPosition(static_cast<int>(draft_.size()));
    emit caretMoveRequested();
    emit focusRequested();
}

}  // namespace velnor
