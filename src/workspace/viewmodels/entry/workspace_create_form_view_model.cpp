/*
 * Holds the typed name, one create attempt and the host's latest failure, and computes the view's
 * texts and flags from them on each read, so a single formChanged refreshes the form. A submission
 * leaves through submit or performRecovery; the answer comes back through setFailure and
 * setPending, which settles the attempt. The failure has to arrive before pending ends, because
 * setPending(false) judges the outcome from the stored failure. visibleFailure is the shared gate:
 * what it hides is neither presented, nor recoverable, nor able to block Create.
 */
#include "workspace/viewmodels/entry/workspace_create_form_view_model.h"

#include <utility>

#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

namespace {

// A request that ended without a confirmed answer may have created the workspace: the same key
// goes again, never a new one.
WorkspaceCreateAttempt::TerminalOutcome outcomeOf(const std::optional<WorkspaceAccessError>& f) {
    using Code = WorkspaceAccessError::Code;
    using Outcome = WorkspaceCreateAttempt::TerminalOutcome;
    if (!f)
        return Outcome::ambiguous;
    switch (f->code()) {
        case Code::rateLimited:
        case Code::internalError:
        case Code::backendUnavailable:
        case Code::offline:
        case Code::malformedResponse:
        case Code::unknown:
            return Outcome::ambiguous;
        // Any code not listed above counts as a definite failure. A code added to the enum later
        // lands here too, unless it is put among the ambiguous ones.
        default:
            return Outcome::failed;
    }
}

}  // namespace

// onCreate must hold a callable, since submit and performRecovery call it without testing it. An
// empty onCancel is allowed and turns cancel into a no-op.
WorkspaceCreateFormViewModel::WorkspaceCreateFormViewModel(CreateAction onCreate,
                                                           std::function<void()> onCancel,
                                                           KeyMaker makeKey, QObject* parent)
    : QObject(parent),
      onCreate_(std::move(onCreate)),
      onCancel_(std::move(onCancel)),
      makeKey_(std::move(makeKey)) {}

void WorkspaceCreateFormViewModel::setCreateAvailable(bool available) {
    if (available == createAvailable_)
        return;
    createAvailable_ = available;
    emit formChanged();
}

void WorkspaceCreateFormViewModel::setPending(bool pending) {
    if (pending == pending_)
        return;
    pending_ = pending;
    if (!pending_) {
        // Only the end of a request settles an attempt, and only if a submission is held. Pending
        // that ends for some other workspace action leaves the attempt alone.
        if (const auto& submission = attempt_.submission()) {
            // The form never records success itself: an ending without a failure is ambiguous,
            // so pressing Create again with the same name re-sends the same key.
            const std::string key = submission->idempotencyKey;
            attempt_.resolve(outcomeOf(failure_), key);
        }
    }
    emit formChanged();
    if (pending_)
        announce(tr("Creating workspace…"));
}

void WorkspaceCreateFormViewModel::setFailure(const std::optional<WorkspaceAccessError>& failure) {
    if (failure == failure_)
        return;
    failure_ = failure;
    // The failure is bound to the name that was sent, which may differ from what the field holds
    // by now. With no submission there is no such name, and the failure applies to whatever is
    // typed.
    if (failure_ && attempt_.submission())
        failedSubmissionName_ = attempt_.submission()->input.trimmedName();
    else
        failedSubmissionName_.reset();
    const bool unannounced = failure_ && failure_ != announcedFailure_;
    // Clearing the failure clears this memory as well, so the same error raised again after a
    // clear is announced again.
    announcedFailure_ = failure_;
    // The view shows the failure first: it is said from its block, which must by then be on
    // screen and named with the words.
    emit formChanged();
    if (!unannounced)
        return;
    // If the typed name has moved on, presentation() is empty although the failure is new. The
    // words are then built straight from failure_, so the outcome is still spoken while the form
    // shows no failure block.
    if (const auto shown = presentation())
        announce(toQString(shown->announcement));
    else
        announce(toQString(WorkspaceAccessPresentation(
                               WorkspaceAccessPresentation::Operation::create(false), *failure_)
                               .announcement));
    emit focusNameRequested();
}

void WorkspaceCreateFormViewModel::reset(bool pending,
                                         const std::optional<WorkspaceAccessError>& failure) {
    pending_ = pending;
    failure_ = failure;
    name_.clear();
    // Replacing the attempt drops the held submission and its key, so a form that comes up anew
    // cannot re-send an earlier request.
    attempt_ = WorkspaceCreateAttempt("");
    failedSubmissionName_.reset();
    // A failure passed to reset is stored but not announced; a later setFailure with the same
    // value returns early and stays silent too.
    announcedFailure_.reset();
    announcement_.clear();
    emit formChanged();
    emit announced();
    emit focusNameRequested();
}

QString WorkspaceCreateFormViewModel::heading() const {
    return tr("Name your workspace");
}

QString WorkspaceCreateFormViewModel::subtitle() const {
    return tr("You can change this later. A web address is created for you.");
}

QString WorkspaceCreateFormViewModel::namePlaceholder() const {
    return tr("Workspace name");
}

void WorkspaceCreateFormViewModel::setName(const QString& name) {
    if (name == name_)
        return;
    // The failure stays tied to the name it was raised for.
    if (failure_ && !failedSubmissionName_ && attempt_.submission())
        failedSubmissionName_ = attempt_.submission()->input.trimmedName();
    name_ = name;
    attempt_.editName(name_.toStdString());
    emit formChanged();
}

std::string WorkspaceCreateFormViewModel::trimmedName() const {
    return CreateWorkspaceInput{name_.toStdString(), std::nullopt}.trimmedName();
}

bool WorkspaceCreateFormViewModel::trimmedNameInRange() const {
    return CreateWorkspaceInput::isValidName(trimmedName());
}

// Compares trimmed names. After a failure for "Acme", typing "Acme 2" hides it and frees the
// Create button; going back to "Acme" shows it again, because failure_ itself is kept.
std::optional<WorkspaceAccessError> WorkspaceCreateFormViewModel::visibleFailure() const {
    if (!failure_)
        return std::nullopt;
    std::optional<std::string> failedName = failedSubmissionName_;
    if (!failedName && attempt_.submission())
        failedName = attempt_.submission()->input.trimmedName();
    if (failedName && *failedName != trimmedName())
        return std::nullopt;
    return failure_;
}

std::optional<WorkspaceAccessPresentation> WorkspaceCreateFormViewModel::presentation() const {
    const auto failure = visibleFailure();
    if (!failure)
        return std::nullopt;
    return WorkspaceAccessPresentation(
        WorkspaceAccessPresentation::Operation::create(attempt_.submission().has_value()),
        *failure);
}

// A visible failure blocks Create, so the same name can only go out again through performRecovery,
// while a changed name goes through submit.
bool WorkspaceCreateFormViewModel::canSubmit() const {
    return createAvailable_ && !pending_ && trimmedNameInRange() && !visibleFailure();
}

QString WorkspaceCreateFormViewModel::submitTitle() const {
    return pending_ ? tr("Creating…") : tr("Create workspace");
}

// Stays the same while submitTitle changes; the progress is reported through submitAccessibleValue
// instead.
QString WorkspaceCreateFormViewModel::submitAccessibleName() const {
    return tr("Create workspace");
}

QString WorkspaceCreateFormViewModel::submitAccessibleValue() const {
    return pending_ ? tr("Creating…") : QString();
}

QString WorkspaceCreateFormViewModel::submitHint() const {
    return pending_ ? tr("Waiting for the workspace to be created")
                    : tr("Submit the workspace name");
}

QString WorkspaceCreateFormViewModel::cancelTitle() const {
    return tr("Cancel");
}

QString WorkspaceCreateFormViewModel::cancelHint() const {
    return pending_ ? tr("Unavailable until the workspace action finishes")
                    : tr("Close this form without creating a workspace");
}

QString WorkspaceCreateFormViewModel::failureTitle() const {
    const auto shown = presentation();
    return shown ? toQString(shown->title) : QString();
}

QString WorkspaceCreateFormViewModel::failureSymbol() const {
    const auto shown = presentation();
    return shown ? toQString(shown->symbolName) : QString();
}

QString WorkspaceCreateFormViewModel::failureMessage() const {
    const auto shown = presentation();
    if (!shown)
        return {};
    if (!shown->message.empty())
        return toQString(shown->message);
    // visibleFailure() is sure to hold a value here, as presentation() is empty whenever it is.
    return toQString(visibleFailure()->neutralMessage());
}

QString WorkspaceCreateFormViewModel::failureReference() const {
    const auto shown = presentation();
    if (!shown)
        return {};
    const auto reference = shown->referenceText();
    return reference ? toQString(*reference) : QString();
}

QString WorkspaceCreateFormViewModel::failureAnnouncement() const {
    const auto shown = presentation();
    return shown ? toQString(shown->announcement) : QString();
}

// Offers a button under the same conditions that performRecovery checks, so the two must change
// together.
QString WorkspaceCreateFormViewModel::recoveryTitle() const {
    const auto shown = presentation();
    if (!shown || !createAvailable_ || pending_ || !shown->actionTitle)
        return {};
    using Recovery = WorkspaceAccessPresentation::Recovery;
    switch (shown->recovery) {
        case Recovery::retrySameAttempt:
            return attempt_.submission() ? toQString(*shown->actionTitle) : QString();
        case Recovery::startNewAttempt:
            return trimmedNameInRange() ? toQString(*shown->actionTitle) : QString();
        // This form has no action for these recoveries, and performRecovery ignores them as well.
        case Recovery::refreshAuthority:
        case Recovery::signIn:
        case Recovery::none:
            return {};
    }
    return {};
}

void WorkspaceCreateFormViewModel::submit() {
    if (!canSubmit())
        return;
    attempt_.editName(name_.toStdString());
    const auto submission = attempt_.beginSubmission(makeKey_);
    emit formChanged();
    // The host is called last, with the attempt already updated, so an immediate answer through
    // setPending or setFailure finds the submission in place. pending_ is left for the host to
    // set.
    if (submission)
        onCreate_(submission->input, submission->idempotencyKey);
}

void WorkspaceCreateFormViewModel::performRecovery() {
    const auto shown = presentation();
    if (!shown || !createAvailable_ || pending_)
        return;
    using Recovery = WorkspaceAccessPresentation::Recovery;
    std::optional<WorkspaceCreateAttempt::Submission> submission;
    if (shown->recovery == Recovery::retrySameAttempt) {
        const auto held = attempt_.submission();
        if (!held)
            return;
        submission = attempt_.beginSubmission(makeKey_);
        // A retry may only repeat the held request. If the attempt yields a different submission,
        // it is dropped and nothing is sent.
        if (submission != held)
            submission.reset();
    } else if (shown->recovery == Recovery::startNewAttempt) {
        if (!trimmedNameInRange())
            return;
        const std::string name = name_.toStdString();
        // Starting a new attempt first keeps the failed submission from being taken up again, even
        // though the name may be unchanged.
        attempt_.beginNewAttempt(name);
        submission = attempt_.beginSubmission(makeKey_);
    } else {
        return;
    }
    emit formChanged();
    if (submission)
        onCreate_(submission->input, submission->idempotencyKey);
}

void WorkspaceCreateFormViewModel::cancel() {
    // cancelEnabled also covers an empty onCancel_, which would throw std::bad_function_call if
    // called.
    if (!cancelEnabled())
        return;
    onCancel_();
}

// Signals even when the text equals the last one, so a repeated message can be spoken again.
void WorkspaceCreateFormViewModel::announce(const QString& text) {
    announcement_ = text;
    emit announced();
}

}  // namespace velnor
