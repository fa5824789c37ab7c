#include "workspace/viewmodels/composer_view_model.h"

#include <algorithm>

#include "core/platform/text/text.h"
#include "core/stores/workspace/workspace_reply_rules.h"

namespace velnor {

namespace {

using Aspect = WorkspaceStoreAspect;
using Kind = WorkspaceStoreAspect::Kind;

}  // namespace

ComposerViewModel::ComposerViewModel(std::shared_ptr<WorkspaceStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store)) {
    bridge_.attach(*store_);
    bridge_.on(Aspect::of(Kind::selection), [this] {
        followSelectedChannel();
        emit sendStateChanged();
    });
    bridge_.on(Aspect::of(Kind::attachments), this, &ComposerViewModel::sendStateChanged);
    followSelectedChannel();
}

void ComposerViewModel::followSelectedChannel() {
    channelToken_.reset();
    if (const auto& channelID = store_->selectedChannelID())
        channelToken_ =
            store_->observe({Aspect::agentRuns(*channelID)}, [this] { emit sendStateChanged(); });
}

void ComposerViewModel::setDraft(const QString& draft) {
    if (draft == draft_)
        return;
    const bool couldSend = canSend();
    const QString limitBefore = limitMessage_;
    draft_ = draft;
    updateLimit();
    emit draftChanged();
    if (caretPosition_ > draft_.size())
        setCaretPosition(static_cast<int>(draft_.size()));
    if (couldSend != canSend() || limitBefore != limitMessage_)
        emit sendStateChanged();
}

void ComposerViewModel::setCaretPosition(int position) {
    position = std::clamp(position, 0, static_cast<int>(draft_.size()));
    if (position == caretPosition_)
        return;
    caretPosition_ = position;
    emit caretPositionChanged();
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

bool ComposerViewModel::canSend() const {
    if (!limitMessage_.isEmpty())
        return false;
    if (!draft_.trimmed().isEmpty())
        return true;
    return pendingAttachmentCount() > 0;
}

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
    if (!store_->sendMessage(draft_.toStdString()))
        return false;
    draft_.clear();
    limitMessage_.clear();
    emit draftChanged();
    setCaretPosition(0);
    emit sendStateChanged();
    emit focusRequested();
    return true;
}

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
    // Return is always the composer's: it never breaks the line, whether or not it sends.
    send();
    return true;
}

}  // namespace velnor
