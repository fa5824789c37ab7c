/*
 * Runs the life of one task submission: the typed title is validated, turned into an attempt with
 * a key, sent through a service, and the answer decides whether the editor closes or stays.
 * submit() sets pending_, and finish(), a refusal or reset() clears it; meanwhile open() and
 * cancel() do nothing. attempt_ outlives a failed answer so that the next submit() sends the same
 * key. Answers come back through a callback that checks the object, the generation and the
 * workspace before they touch the state.
 */
#include "workspace/viewmodels/conversation/start_task_editor_view_model.h"

#include <QLocale>

#include "core/platform/text/text.h"
#include "core/stores/workspace/truth_state.h"

namespace velnor {

namespace {

constexpr std::size_t kMaximumTitleLength = WorkspaceTaskDrafting::maximumTitleLength;

// Being offline closes the editor just as a created task does. In these cases finish() clears the
// title and the attempt but keeps the outcome, so its notice still shows.
bool closesEditor(const WorkspaceTaskCreateOutcome& outcome) {
    using K = WorkspaceTaskCreateOutcome::Kind;
    return outcome.kind == K::created || outcome.kind == K::alreadyCreated ||
           outcome.kind == K::offline;
}

}  // namespace

StartTaskEditorViewModel::StartTaskEditorViewModel(
    std::shared_ptr<WorkspaceConversationStartStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store)) {}

std::size_t StartTaskEditorViewModel::titleLength() const {
    return text::graphemeCount(title_.toStdString());
}

std::optional<WorkspaceTaskDraft> StartTaskEditorViewModel::validatedDraft() const {
    return WorkspaceTaskDrafting::validate(title_.toStdString(), std::nullopt, std::nullopt,
                                           std::nullopt)
        .draft;
}

void StartTaskEditorViewModel::setTitle(const QString& title) {
    QString next = title;
    // A grapheme takes at least one UTF-16 unit, so a title whose size is within the limit cannot
    // exceed it in graphemes, and the costlier count is skipped. An e with a combining accent is
    // two units but one grapheme, which is why the size alone cannot decide.
    const bool tooLong = static_cast<std::size_t>(next.size()) > kMaximumTitleLength &&
                         text::graphemeCount(next.toStdString()) > kMaximumTitleLength;
    if (tooLong)
        next = QString::fromStdString(
            text::prefixGraphemes(next.toStdString(), kMaximumTitleLength));
    // A text that was cut goes on even if the result equals the old title: the field still holds
    // the extra characters, and only editorChanged makes it read the shorter title.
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
    // One translatable text of both numbers, each in the locale's own digits and grouping.
    const QLocale locale;
    return tr("%1/%2").arg(locale.toString(static_cast<qlonglong>(titleLength())),
                           locale.toString(static_cast<qlonglong>(kMaximumTitleLength)));
}

QString StartTaskEditorViewModel::counterAccessibleText() const {
    // Spoken with the plain numbers.
    return tr("%1 of %2 characters")
        .arg(static_cast<qlonglong>(titleLength()))
        .arg(static_cast<qlonglong>(kMaximumTitleLength));
}

bool StartTaskEditorViewModel::canSubmit() const {
    return !pending_ && validatedDraft().has_value();
}

QString StartTaskEditorViewModel::primaryLabel() const {
    return pending_ ? tr("Adding\u2026") : tr("Add task");
}

// A failure without a retry descriptor shows its notice but no "Try again".
bool StartTaskEditorViewModel::showsRetry() const {
    return outcome_ && outcome_->kind == WorkspaceTaskCreateOutcome::Kind::failed &&
           outcome_->retry.has_value();
}

QString StartTaskEditorViewModel::outcomeText() const {
    return outcome_ ? QString::fromStdString(outcome_->accessibilitySummary()) : QString();
}

QString StartTaskEditorViewModel::outcomeSymbol() const {
    if (!outcome_)
        return {};
    using K = WorkspaceTaskCreateOutcome::Kind;
    switch (outcome_->kind) {
        case K::created:
        case K::alreadyCreated:
            return QStringLiteral("checkmark.circle");
        case K::offline:
            return QStringLiteral("wifi.slash");
        case K::denied:
            return QStringLiteral("lock");
        case K::unavailable:
            return QStringLiteral("circle.slash");
        case K::failed:
            return QStringLiteral("exclamationmark.triangle");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new kind lacks a symbol.
    return QStringLiteral("circle.slash");
}

FeatureAvailability StartTaskEditorViewModel::availability() const {
    return store_->workspaceTaskCreationAvailability();
}

bool StartTaskEditorViewModel::available() const {
    return availability().kind == FeatureAvailability::Kind::available;
}

QString StartTaskEditorViewModel::unavailableText() const {
    const auto verdict = availability();
    using K = FeatureAvailability::Kind;
    if (verdict.kind == K::unavailable)
        return QString::fromStdString(truth_state::unavailableHint(verdict.reason));
    if (verdict.kind == K::denied)
        return QString::fromStdString(std::string(verdict.denial.headline()) + ". " +
                                      std::string(verdict.denial.detail()));
    return {};
}

void StartTaskEditorViewModel::open() {
    if (!available() || pending_)
        return;
    // Clearing the outcome also hides "Try again", yet attempt_ stays, so the primary button still
    // sends the earlier key.
    outcome_.reset();
    presented_ = true;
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

void StartTaskEditorViewModel::reset() {
    // The callback in submit() holds the generation it started with. Sent at 3, with a reset
    // raising it to 4, its answer no longer matches and never reaches finish().
    ++generation_;
    if (!presented_ && title_.isEmpty() && !pending_ && !attempt_ && !outcome_)
        return;
    presented_ = false;
    title_.clear();
    // The dropped answer cannot clear this flag any more; left set, it would block every later
    // submission.
    pending_ = false;
    attempt_.reset();
    outcome_.reset();
    emit editorChanged();
}

void StartTaskEditorViewModel::submit() {
    // An invalid title ends here before pending_ is set, with the focus back in the field and no
    // notice.
    const auto draft = validatedDraft();
    if (!draft) {
        emit titleFocusRequested();
        return;
    }
    if (std::exchange(pending_, true))
        return;  // one submission at a time
    // For refusals before anything is sent: the flag taken above is given back, and the title
    // stays for another try.
    const auto refuse = [this](WorkspaceTaskCreateOutcome outcome) {
        pending_ = false;
        outcome_ = std::move(outcome);
        emit editorChanged();
        emit titleFocusRequested();
    };
    const auto& presentation = store_->tenantPresentation();
    if (!presentation || !presentation->isMounted())
        return refuse(WorkspaceTaskCreateOutcome::deniedFor(DenialReason::Code::membershipRevoked));
    // Kept for the callback, so finish() can compare the workspace that was asked with the one
    // mounted when the answer comes.
    const auto tenant = presentation->tenant();
    const auto target = store_->defaultWorkspaceTaskTarget();
    if (!target) {
        // One reason for one missing board: the one the create card gives.
        const auto verdict = availability();
        return refuse(WorkspaceTaskCreateOutcome::unavailable(
            verdict.kind == FeatureAvailability::Kind::unavailable ? verdict.reason
                                                                   : AvailabilityReason::notLaunched));
    }
    // An attempt left by a failure is sent again unchanged, with its draft, target and key; only
    // without one is a new key made.
    if (!attempt_)
        attempt_ = WorkspaceTaskCreateAttempt{*draft, *target, WorkspaceTaskDrafting::makeKey()};
    outcome_.reset();
    emit editorChanged();
    const auto service = store_->makeWorkspaceTaskService();
    service->create(*attempt_, [self = QPointer(this), generation = generation_,
                                tenant](WorkspaceTaskCreateOutcome outcome) {
        if (self && self->generation_ == generation)
            self->finish(tenant, std::move(outcome));
    });
}

void StartTaskEditorViewModel::finish(const SecondaryNavigationTenant& tenant,
                                      WorkspaceTaskCreateOutcome outcome) {
    pending_ = false;
    // An answer for a workspace no longer mounted is dropped; the editor keeps its title.
    const auto& presentation = store_->tenantPresentation();
    // The attempt was made for the other workspace's target, so it goes too, and the next submit()
    // takes a fresh target and key.
    if (!presentation || !presentation->isMounted() || !(presentation->tenant() == tenant)) {
        attempt_.reset();
        outcome_.reset();
        emit editorChanged();
        return;
    }
    outcome_ = std::move(outcome);
    if (closesEditor(*outcome_)) {
        presented_ = false;
        title_.clear();
        attempt_.reset();
        emit editorChanged();
        emit cardFocusRequested();
        return;
    }
    // Denied, unavailable and failed answers land here with attempt_ kept, ready to be sent again
    // under the same key.
    presented_ = true;
    emit editorChanged();
    emit titleFocusRequested();
}

}  // namespace velnor
