#include "workspace/viewmodels/conversation/start_task_editor_view_model.h"

#include <QLocale>

#include "core/platform/text/text.h"
#include "core/stores/workspace/truth_state.h"

namespace velnor {

StartTaskEditorViewModel::StartTaskEditorViewModel(
    std::shared_ptr<WorkspaceConversationStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store)) {}

std::size_t StartTaskEditorViewModel::titleLength() const {
    return text::graphemeCount(title_.toStdString());
}

void StartTaskEditorViewModel::setTitle(const QString& title) {
    QString next = title;
    const bool tooLong =
        static_cast<std::size_t>(next.size()) > BoardTaskDraft::kMaximumTitleLength &&
        text::graphemeCount(next.toStdString()) > BoardTaskDraft::kMaximumTitleLength;
    if (tooLong)
        next = QString::fromStdString(
            text::prefixGraphemes(next.toStdString(), BoardTaskDraft::kMaximumTitleLength));
    if (next == title_ && !tooLong)
        return;
    title_ = next;
    // A changed title is a new attempt: its key, notice and "Try again" go.
    if ((presented_ || tooLong) && !pending_) {
        attempt_.reset();
        outcome_.reset();
    }
    emit editorChanged();
}

QString StartTaskEditorViewModel::counterText() const {
    const QLocale locale;
    return locale.toString(static_cast<qlonglong>(titleLength())) + QStringLiteral("/") +
           locale.toString(static_cast<qlonglong>(BoardTaskDraft::kMaximumTitleLength));
}

QString StartTaskEditorViewModel::counterAccessibleText() const {
    return QStringLiteral("%1 of %2 characters")
        .arg(titleLength())
        .arg(BoardTaskDraft::kMaximumTitleLength);
}

bool StartTaskEditorViewModel::canSubmit() const {
    return !pending_ && BoardTaskDraft::make(title_.toStdString()).has_value();
}

QString StartTaskEditorViewModel::primaryLabel() const {
    return pending_ ? tr("Adding\u2026") : tr("Add task");
}

bool StartTaskEditorViewModel::showsRetry() const {
    return outcome_ && outcome_->kind == BoardTaskOutcome::Kind::failed &&
           outcome_->retry.has_value();
}

QString StartTaskEditorViewModel::outcomeText() const {
    return outcome_ ? QString::fromStdString(outcome_->accessibilitySummary()) : QString();
}

QString StartTaskEditorViewModel::outcomeSymbol() const {
    return outcome_ ? QString::fromStdString(outcome_->systemImage()) : QString();
}

bool StartTaskEditorViewModel::available() const {
    return store_->defaultBoardTaskColumn().has_value();
}

QString StartTaskEditorViewModel::unavailableText() const {
    return available() ? QString()
                       : QString::fromStdString(truth_state::unavailableHint(kNoBoardTargetReason));
}

void StartTaskEditorViewModel::open() {
    if (pending_)
        return;
    presented_ = true;
    title_.clear();
    attempt_.reset();
    outcome_.reset();
    emit editorChanged();
    emit titleFocusRequested();
}

void StartTaskEditorViewModel::cancel() {
    if (pending_ || !presented_)
        return;
    presented_ = false;
    title_.clear();
    attempt_.reset();
    outcome_.reset();
    emit editorChanged();
    emit cardFocusRequested();
}

void StartTaskEditorViewModel::submit() {
    const auto draft = BoardTaskDraft::make(title_.toStdString());
    if (!draft) {
        emit titleFocusRequested();
        return;
    }
    if (std::exchange(pending_, true))
        return;  // one submission at a time
    using K = BoardTaskOutcome::Kind;
    const auto target = store_->defaultBoardTaskColumn();
    if (!target) {
        pending_ = false;
        outcome_ = BoardTaskOutcome{K::unavailable};
        outcome_->reason = kNoBoardTargetReason;
        emit editorChanged();
        emit titleFocusRequested();
        return;
    }
    if (!attempt_)
        attempt_ = BoardTaskAttempt{*draft, *target, BoardTaskAttempt::makeIdempotencyKey()};
    outcome_.reset();
    emit editorChanged();
    // The board is the store's own, so the answer comes at once, for the workspace that is
    // mounted now.
    const auto outcome = store_->createBoardTask(*attempt_);
    pending_ = false;
    outcome_ = outcome;
    if (outcome.closesEditor()) {
        presented_ = false;
        title_.clear();
        attempt_.reset();
        emit editorChanged();
        emit cardFocusRequested();
        return;
    }
    presented_ = true;
    emit editorChanged();
    emit titleFocusRequested();
}

}  // namespace velnor
