/*
 * Checks what was typed for a new board task, makes the keys that identify a create, and builds
 * the values a create ends with. validate() turns raw input into a draft; draft, target and key
 * form an attempt, and replacingDraft() exchanges draft and key together after an edit. The
 * outcome factories fill in the fields of their own kind, which createdTaskID() and
 * accessibilitySummary() later select by that kind. The functions share no state.
 */
#include "core/stores/workspace/workspace_task_creation.h"

#include <algorithm>

#include "core/platform/text/text.h"

namespace velnor {

namespace {

// Works on decoded code points, not bytes: in UTF-8 the letter Å is C3 85, and its second byte
// taken alone would look like a control code.
bool hasControlCharacter(std::string_view value) {
    const auto scalars = text::toCodePoints(value);
    return std::ranges::any_of(scalars, [](char32_t c) { return text::isControl(c); });
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

// Exactly one member of the result is set: the draft on success, the error otherwise. Checks run
// in the order title, due label, owner, so an empty title with an overlong label reports only
// emptyTitle.
WorkspaceTaskDrafting::Result WorkspaceTaskDrafting::validate(
    std::string_view title, std::optional<IssueTask::Priority> priority,
    const std::optional<std::string>& dueLabel, const std::optional<Uuid>& ownerID) {
    using E = WorkspaceTaskDraftError;
    auto fail = [](E error) { return Result{std::nullopt, error}; };
    // Length and control characters are judged after trimming, so what trimming takes off the ends
    // doesn't count against the title.
    auto trimmedTitle = text::trimmed(title);
    if (trimmedTitle.empty())
        return fail(E::emptyTitle);
    if (text::graphemeCount(trimmedTitle) > maximumTitleLength)
        return fail(E::titleTooLong);
    if (hasControlCharacter(trimmedTitle))
        return fail(E::titleContainsControlCharacters);
    std::optional<std::string> label;
    if (dueLabel) {
        auto trimmedLabel = text::trimmed(*dueLabel);
        if (!trimmedLabel.empty()) {
            if (text::graphemeCount(trimmedLabel) > maximumDueLabelLength)
                return fail(E::dueLabelTooLong);
            if (hasControlCharacter(trimmedLabel))
                return fail(E::dueLabelContainsControlCharacters);
            label = std::move(trimmedLabel);
        }
    }
    // Any owner at all is refused, but only once title and label have passed, so a text error is
    // reported first.
    if (ownerID)
        return fail(E::ownerAssignmentUnavailable);
    return Result{WorkspaceTaskDraft{std::move(trimmedTitle), priority, std::move(label), {}},
                  std::nullopt};
}

std::string WorkspaceTaskDrafting::message(WorkspaceTaskDraftError error) {
    using E = WorkspaceTaskDraftError;
    switch (error) {
        case E::titleTooLong:
            return "Keep the task title to " + std::to_string(maximumTitleLength) +
                   " characters or fewer.";
        case E::dueLabelTooLong:
            return "Keep the due label to " + std::to_string(maximumDueLabelLength) +
                   " characters or fewer.";
        case E::emptyTitle:
            return "Enter a task title.";
        case E::titleContainsControlCharacters:
            return "Remove control characters from the task title.";
        case E::dueLabelContainsControlCharacters:
            return "Remove control characters from the due label.";
        case E::ownerAssignmentUnavailable:
            return "Task owners aren't available for this board yet.";
    }
    return "Enter a task title.";
}

std::optional<WorkspaceTaskIdempotencyKey> WorkspaceTaskDrafting::key(std::string_view raw) {
    if (raw.size() != 32 || !std::ranges::all_of(raw, isHexDigit))
        return std::nullopt;
    // Folding the case gives two spellings of the same digits one key: 9F and 9f at the same place
    // compare equal afterwards.
    std::string lower(raw);
    std::ranges::transform(lower, lower.begin(), [](char c) {
        return (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return WorkspaceTaskIdempotencyKey{std::move(lower)};
}

// Doesn't go through key(), so the lower-case argument is what gives generated keys the same
// spelling as parsed ones.
WorkspaceTaskIdempotencyKey WorkspaceTaskDrafting::makeKey() {
    return WorkspaceTaskIdempotencyKey{Uuid::random().compactHex(/*upperCase=*/false)};
}

// Meant for edits: a plain retry has to keep its attempt unchanged, because a new key makes the
// repeat a separate create.
WorkspaceTaskCreateAttempt WorkspaceTaskDrafting::replacingDraft(
    const WorkspaceTaskCreateAttempt& attempt, WorkspaceTaskDraft draft) {
    return {std::move(draft), attempt.target, makeKey()};
}

using Outcome = WorkspaceTaskCreateOutcome;

// Starts from a default outcome so that the fields of other kinds keep their defaults; operator==
// compares all fields, and a leftover value would make like outcomes differ.
Outcome Outcome::created(std::string id) {
    Outcome o;
    o.kind = Kind::created;
    o.taskID = std::move(id);
    return o;
}
Outcome Outcome::alreadyCreated(std::string id) {
    auto o = created(std::move(id));
    o.kind = Kind::alreadyCreated;
    return o;
}
Outcome Outcome::denied(DenialReason reason) {
    Outcome o;
    o.kind = Kind::denied;
    o.denial = std::move(reason);
    return o;
}
Outcome Outcome::deniedFor(DenialReason::Code code) {
    return denied(DenialReason{code, std::nullopt});
}
Outcome Outcome::unavailable(AvailabilityReason reason) {
    Outcome o;
    o.kind = Kind::unavailable;
    o.reason = reason;
    return o;
}
Outcome Outcome::offline(std::string id, std::int64_t pendingChanges) {
    auto o = created(std::move(id));
    o.kind = Kind::offline;
    o.pendingChanges = pendingChanges;
    return o;
}
Outcome Outcome::failed(UserFacingError error, std::optional<RetryDescriptor> retry) {
    Outcome o;
    o.kind = Kind::failed;
    o.error = std::move(error);
    o.retry = retry;
    return o;
}

// Offline counts too, as its task is already on the board. The ID is passed on as it stands:
// created("") gives an empty string, not nullopt.
std::optional<std::string> Outcome::createdTaskID() const {
    if (kind == Kind::created || kind == Kind::alreadyCreated || kind == Kind::offline)
        return taskID;
    return std::nullopt;
}

std::string Outcome::accessibilitySummary() const {
    switch (kind) {
        case Kind::created:
            return "Task added to this workspace's board.";
        case Kind::alreadyCreated:
            return "Task already exists on this workspace's board.";
        case Kind::offline:
            return "Offline. The task is on this workspace's board, with " +
                   std::to_string(pendingChanges) + " change waiting to send.";
        case Kind::denied:
            return feature_state::deniedSummary(denial);
        case Kind::unavailable:
            return feature_state::unavailableSummary(reason);
        case Kind::failed:
            return feature_state::failedSummary(error);
    }
    // Reached only if kind holds a value outside the enumeration.
    return feature_state::unavailableSummary(reason);
}

}  // namespace velnor
