/*
 * Moves one attempt through its phases by changing the name, the phase and the stored submission
 * together. A submission stays stored after its request has ended, and that is what lets a retry
 * send the same key. Only a changed name or an explicit new attempt clears it.
 */
#include "core/tenancy/workspace_create_attempt.h"

#include "core/platform/text/text.h"

namespace velnor {

WorkspaceCreateAttempt::WorkspaceCreateAttempt(std::string_view name)
    : normalizedName_(text::trimmed(name)) {}

bool WorkspaceCreateAttempt::editName(std::string_view name) {
    auto trimmedName = text::trimmed(name);
    // Compares trimmed forms, so editing "Acme" to " Acme " returns false and keeps the key of a
    // request that may need repeating.
    if (trimmedName == normalizedName_)
        return false;
    normalizedName_ = std::move(trimmedName);
    // A new name is a new attempt, even mid-request: the old request's late answer no longer has
    // a submission to match, so `resolve` refuses it.
    submission_.reset();
    phase_ = Phase::ready();
    return true;
}

std::optional<WorkspaceCreateAttempt::Submission> WorkspaceCreateAttempt::beginSubmission(
    const KeyFunction& makeKey) {
    if (!CreateWorkspaceInput::isValidName(text::trimmed(normalizedName_)))
        return std::nullopt;
    if (phase_.kind() == Phase::Kind::pending ||
        phase_.kind() == Phase::Kind::cancelledBeforeSubmission)
        return std::nullopt;
    // A stored submission here means the last request has ended. After failed or ambiguous the
    // same name and key go out again and makeKey is not called; after succeeded nothing is sent.
    if (submission_) {
        if (phase_ == Phase::terminal(TerminalOutcome::succeeded))
            return std::nullopt;
        phase_ = Phase::pending();
        return submission_;
    }
    if (phase_.kind() != Phase::Kind::ready)
        return std::nullopt;
    std::string key = makeKey();
    // Returning before anything is stored leaves the attempt ready, so a later call can ask for a
    // key again.
    if (text::trimmed(key).empty())
        return std::nullopt;
    submission_ = Submission{input(), std::move(key)};
    phase_ = Phase::pending();
    return submission_;
}

bool WorkspaceCreateAttempt::resolve(TerminalOutcome outcome, std::string_view idempotencyKey) {
    // The pending check also refuses a second answer for the same key, so the first outcome
    // stands.
    if (!isPending() || !submission_ || submission_->idempotencyKey != idempotencyKey)
        return false;
    phase_ = Phase::terminal(outcome);
    return true;
}

bool WorkspaceCreateAttempt::cancelBeforeSubmission() {
    if (phase_.kind() != Phase::Kind::ready || submission_)
        return false;
    phase_ = Phase::cancelledBeforeSubmission();
    return true;
}

void WorkspaceCreateAttempt::beginNewAttempt(std::optional<std::string_view> name) {
    // Unlike editName, this drops the old submission even when the name is the same.
    if (name)
        normalizedName_ = text::trimmed(*name);
    submission_.reset();
    phase_ = Phase::ready();
}

}  // namespace velnor
