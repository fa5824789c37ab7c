/*
 * Runs the message composer: the draft and caret, the mention suggestions, the pending mentions
 * and the state of the send button. Edits enter through setDraft() and setCaretPosition(), and
 * both end in draftOrCaretMoved(), which brings mentions, trigger and suggestions back in line
 * with the text. Keys go through handleKey(), which moves in the suggestion list, commits from it
 * or sends. Positions come in two units, UTF-16 units for the caret and whole characters for
 * triggers, and must be converted between the two.
 */
#include "workspace/viewmodels/composer_view_model.h"

#include <algorithm>

#include "core/foundation/enum_names.h"

#include "core/platform/text/text.h"
#include "core/stores/workspace/workspace_reply_rules.h"

namespace velnor {

namespace {

using Aspect = WorkspaceStoreAspect;
using Kind = WorkspaceStoreAspect::Kind;

}  // namespace

ComposerViewModel::ComposerViewModel(std::shared_ptr<WorkspaceStore> store, Uuid coordinatorID,
                                     QObject* parent)
    : QObject(parent), store_(std::move(store)), coordinatorID_(coordinatorID) {
    bridge_.attach(*store_);
    bridge_.on(Aspect::of(Kind::selection), [this] {
        followSelectedChannel();
        emit sendStateChanged();
    });
    bridge_.on(Aspect::of(Kind::attachments), this, &ComposerViewModel::sendStateChanged);
    // Covers a channel that was selected before this object existed.
    followSelectedChannel();
}

void ComposerViewModel::followSelectedChannel() {
    // Dropped first, so that no token of the previous channel is kept when nothing is selected.
    channelToken_.reset();
    if (const auto& channelID = store_->selectedChannelID())
        channelToken_ =
            store_->observe({Aspect::agentRuns(*channelID)}, [this] { emit sendStateChanged(); });
}

void ComposerViewModel::setDraft(const QString& draft) {
    if (draft == draft_)
        return;
    // Both values are taken before the draft changes, so that sendStateChanged() goes out only
    // when the outcome differs: going from "a" to "ab" emits none. updateLimit() has to run before
    // the comparison, as canSend() reads its message.
    const bool couldSend = canSend();
    const QString limitBefore = limitMessage_;
    draft_ = draft;
    updateLimit();
    emit draftChanged();
    if (caretPosition_ > draft_.size())
        setCaretPosition(static_cast<int>(draft_.size()));
    if (couldSend != canSend() || limitBefore != limitMessage_)
        emit sendStateChanged();
    draftOrCaretMoved();
}

void ComposerViewModel::setCaretPosition(int position) {
    position = std::clamp(position, 0, static_cast<int>(draft_.size()));
    if (position == caretPosition_)
        return;
    caretPosition_ = position;
    emit caretPositionChanged();
    draftOrCaretMoved();
}

std::optional<composer_triggers::Trigger> ComposerViewModel::activeTrigger() const {
    // The editor counts UTF-16 units; triggers count characters.
    const auto caret =
        static_cast<long>(text::graphemeCount(draft_.left(caretPosition_).toStdString()));
    // With a thumbs-up emoji followed by "@A" and the caret at 4 UTF-16 units, the caret passed
    // here is 3, as the emoji takes two units but is one character.
    auto trigger = composer_triggers::activeTrigger(draft_.toStdString(), caret);
    // A dismissal is tied to the place of the symbol, so typing on after it does not bring the
    // list back, while a trigger elsewhere still opens one.
    if (trigger && dismissedTriggerOffset_ == trigger->symbolOffset)
        return std::nullopt;
    return trigger;
}

namespace {

// Whether `token` stands in `text` as a whole token: followed by the end or by a character that
// is not a letter, so "@Ann" does not stand in "@Annabel".
bool standsIn(const std::string& text, const std::string& token) {
    // One failed match does not settle it: in "@Annabel @Ann" the match at 0 is followed by a
    // letter, but the one at 9 reaches the end and counts.
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + 1)) {
        const auto rest = text::toCodePoints(std::string_view(text).substr(at + token.size()));
        if (rest.empty() || !text::isLetter(rest.front()))
            return true;
    }
    return false;
}

}  // namespace

void ComposerViewModel::draftOrCaretMoved() {
    const std::string text = draft_.toStdString();
    // A mention whose token was edited out is gone for good; typing the name again by hand does
    // not restore it, only commitSuggestion() adds one.
    std::erase_if(pendingMentions_,
                  [&](const MessageMention& m) { return !standsIn(text, m.token()); });
    // Must come before activeTrigger(), which consults the dismissal. After Escape in "hi @a" the
    // offset is 3; once the draft is cut to "hi " it has 3 characters, the dismissal ends, and a
    // new "@" there opens the list again.
    if (dismissedTriggerOffset_) {
        const auto characters = text::graphemes(text);
        if (*dismissedTriggerOffset_ >= characters.size() ||
            (characters[*dismissedTriggerOffset_] != "@" &&
             characters[*dismissedTriggerOffset_] != "/"))
            dismissedTriggerOffset_.reset();
    }
    const auto trigger = activeTrigger();
    std::vector<WorkspaceMember> next;
    if (trigger && trigger->kind == composer_triggers::Trigger::Kind::mention)
        next = composer_triggers::mentionCandidates(
            composer_triggers::projectedRoster(store_->members(), coordinatorID_), trigger->query,
            6);
    const bool newTrigger = !(trigger == trigger_);
    if (newTrigger)
        highlightedIndex_ = 0;
    // Signals only for a new trigger or a different list. If just the list differs, the
    // highlighted row is kept, and highlightedIndex() cuts it to the new length.
    if (next == suggestions_ && !newTrigger)
        return;
    trigger_ = trigger;
    suggestions_ = std::move(next);
    emit suggestionsChanged();
}

QVariantList ComposerViewModel::suggestions() const {
    QVariantList list;
    for (const auto& member : suggestions_)
        list.append(QVariantMap{
            {"name", QString::fromStdString(member.name)},
            {"role", QString::fromStdString(member.role)},
            {"avatarStyle", QString::fromUtf8(enumName(member.avatarStyle))},
            {"avatarURL", QString::fromStdString(member.avatarURL.value_or(std::string()))},
            {"isAgent", member.isAgent}});
    return list;
}

int ComposerViewModel::highlightedIndex() const {
    if (suggestions_.empty())
        return 0;
    // The stored row can lie past the end of a list that shrank: 4 with three suggestions reads as
    // 2.
    return std::min(highlightedIndex_, static_cast<int>(suggestions_.size()) - 1);
}

void ComposerViewModel::commitSuggestion(int index) {
    const auto trigger = activeTrigger();
    if (!trigger || trigger->kind != composer_triggers::Trigger::Kind::mention || index < 0 ||
        index >= static_cast<int>(suggestions_.size()))
        return;
    const auto member = suggestions_[static_cast<std::size_t>(index)];
    const auto caret =
        static_cast<long>(text::graphemeCount(draft_.left(caretPosition_).toStdString()));
    // With "hi @an", the caret at 6 and Ann picked, the draft becomes "hi @Ann " and the caret
    // goes to 3 + 4 + 1 = 8 characters.
    const std::string token = "@" + member.name;
    const std::string replaced = composer_triggers::replacingTrigger(
        draft_.toStdString(), static_cast<long>(trigger->symbolOffset), caret, token + " ");
    // A member picked twice is listed once. draftOrCaretMoved() must not run between here and
    // setDraft(), as it would drop a mention whose token is not yet in the draft.
    if (std::ranges::none_of(pendingMentions_,
                             [&](const MessageMention& m) { return m.memberID == member.id; }))
        pendingMentions_.push_back({member.id, member.name});
    dismissedTriggerOffset_.reset();
    highlightedIndex_ = 0;
    // The caret follows the token's trailing space.
    const QString before = QString::fromStdString(
        text::prefixGraphemes(replaced, trigger->symbolOffset + text::graphemeCount(token) + 1));
    setDraft(QString::fromStdString(replaced));
    // Has to follow setDraft(), since the position is clamped to the current draft; size() turns
    // the character count into UTF-16 units.
    setCaretPosition(static_cast<int>(before.size()));
    emit caretMoveRequested();
}

// Returns true when the key is used up here. Return is handled ahead of the empty check because it
// also sends when no suggestions are open.
bool ComposerViewModel::handleKey(int key, int modifiers) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return handleReturn(modifiers);
    if (suggestions_.empty())
        return false;
    const int n = static_cast<int>(suggestions_.size());
    switch (key) {
        case Qt::Key_Up:
            // Starts from the clamped row, so Up moves visibly even if the stored one lies past
            // the end. Neither arrow wraps around.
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
            // Recording the offset makes activeTrigger() answer nothing, so the call below empties
            // the list while the typed text stays.
            if (trigger_)
                dismissedTriggerOffset_ = trigger_->symbolOffset;
            draftOrCaretMoved();
            return true;
        default:
            return false;
    }
}

QString ComposerViewModel::placeholder() const {
    return QStringLiteral("Kick something off with Velnor…");
}

void ComposerViewModel::updateLimit() {
    // A draft of at most as many UTF-16 units as the limit has characters cannot exceed it: the
    // costly count runs only for very long drafts.
    if (static_cast<std::size_t>(draft_.size()) <= reply_rules::kMaxMessageCharacters) {
        limitMessage_.clear();
        return;
    }
    const auto refusal = reply_rules::refusalForSend(text::trimmed(draft_.toStdString()), 0, 0);
    limitMessage_ = refusal ? QString::fromStdString(*refusal) : QString();
}

// A limit message blocks sending even with attachments; a blank draft can go only with at least
// one attachment.
bool ComposerViewModel::canSend() const {
    if (!limitMessage_.isEmpty())
        return false;
    if (!draft_.trimmed().isEmpty())
        return true;
    return pendingAttachmentCount() > 0;
}

// True while a run is active in the selected channel; runs in other channels do not count. Label,
// symbol and pressSendButton() all ask this, so the button does what it shows.
bool ComposerViewModel::isStopping() const {
    const auto& channelID = store_->selectedChannelID();
    if (!channelID)
        return false;
    return std::ranges::any_of(store_->activeAgentRuns(), [&](const auto& entry) {
        return entry.second.channelID == *channelID;
    });
}

QString ComposerViewModel::sendButtonLabel() const {
    return isStopping() ? QStringLiteral("Stop the agent") : QStringLiteral("Send message");
}

QString ComposerViewModel::sendButtonSymbol() const {
    return isStopping() ? QStringLiteral("stop.fill") : QStringLiteral("arrow.up");
}

QString ComposerViewModel::limitMessage() const {
    return limitMessage_;
}

int ComposerViewModel::pendingAttachmentCount() const {
    return static_cast<int>(store_->state().attachments.size());
}

bool ComposerViewModel::send() {
    if (!canSend())
        return false;
    // The store trims; the text goes as written.
    if (!store_->sendMessage(draft_.toStdString(), pendingMentions_))
        return false;
    // Reached only once the store has accepted the message; after a refusal the draft and its
    // mentions stay for another try.
    draft_.clear();
    limitMessage_.clear();
    pendingMentions_.clear();
    dismissedTriggerOffset_.reset();
    emit draftChanged();
    setCaretPosition(0);
    emit caretMoveRequested();
    // Called directly because setCaretPosition() returns early when the caret already was at 0,
    // which would leave old suggestions standing.
    draftOrCaretMoved();
    emit sendStateChanged();
    emit focusRequested();
    return true;
}

// Only the button stops a run: Return calls send() directly, even while one is active.
void ComposerViewModel::pressSendButton() {
    if (isStopping()) {
        store_->stopAgentRun();
        return;
    }
    send();
}

bool ComposerViewModel::handleReturn(int modifiers) {
    if (modifiers & Qt::ShiftModifier)
        return false;
    // An open list takes Return first, so picking a name never sends the unfinished message.
    if (!suggestions_.empty()) {
        commitSuggestion(highlightedIndex());
        return true;
    }
    // Return is always the composer's: it never breaks the line, whether or not it sends.
    send();
    return true;
}

}  // namespace velnor
