/*
 * Turns typed text into validated address chips without repeats and sends them as one batch of
 * invitations under a single role. Text comes in through setDraft and commitDraft, or straight
 * through add; pendingInputs derives what would be sent, and submit hands that list and an
 * idempotency key to the repository. The answer comes back into the store, where applyReceipts
 * marks the chips and the phase moves on from submitting. Edits that change the batch go through
 * invalidateAttempt, so a retry after a failure reuses its key only while the batch is the same.
 */
#include "core/stores/invite_composer_store.h"

#include <algorithm>
#include <stdexcept>

#include "core/platform/text/text.h"
#include "core/stores/team_access_work.h"

namespace velnor {
namespace {

using Aspect = InviteComposerAspect;
using Failure = InviteEmailNormalizer::Failure;
using State = InvitationReceipt::State;

}  // namespace

// Normalizing reads the member `raw`, since `rawText` has been moved from by then. Either
// `normalized` or `validationFailure` ends up set, not both, so a rejected address stays as a chip
// with its reason instead of being lost.
InviteChip::InviteChip(std::string rawText, Uuid chipID) : id(chipID), raw(std::move(rawText)) {
    auto result = InviteEmailNormalizer::normalize(raw);
    if (const auto* address = result.address())
        normalized = *address;
    else
        validationFailure = *result.failure();
}

// A validation failure comes first. A chip that passed has no text until a receipt has reached it.
std::optional<std::string> InviteChip::statusMessage() const {
    if (validationFailure) {
        switch (*validationFailure) {
            case Failure::empty:
                return "Enter an email address.";
            case Failure::tooLong:
                return "That address is too long.";
            case Failure::missingAt:
            case Failure::malformed:
                return "That doesn't look like an email address.";
            case Failure::unsafeCharacters:
                return "That address contains characters we can't accept.";
        }
    }
    if (!receiptState)
        return std::nullopt;
    switch (*receiptState) {
        case State::queued:
            return "Invitation queued";
        case State::alreadyPending:
            return "Already invited — resend from the pending list";
        // Leaves the switch for the text after it, which also covers a state not listed here.
        case State::duplicate:
            break;
    }
    return "Duplicate address in this batch";
}

// Puts the store under shared ownership, which weak_from_this in submit relies on. Throws
// std::invalid_argument if either callback is empty, because canSubmit and submit call them
// without checking.
std::shared_ptr<InviteComposerStore> InviteComposerStore::create(Dependencies dependencies) {
    if (!dependencies.tenantValidity || !dependencies.makeIdempotencyKey)
        throw std::invalid_argument("InviteComposerStore: every dependency is required");
    return std::shared_ptr<InviteComposerStore>(new InviteComposerStore(std::move(dependencies)));
}

// The initializers read `deps_`, not the parameter, which is already moved from. This works
// because `deps_` is declared before the members built from it.
InviteComposerStore::InviteComposerStore(Dependencies dependencies)
    : deps_(std::move(dependencies)),
      hop_(deps_.executor),
      role_(defaultRole(deps_.capabilities)),
      capabilities_(deps_.capabilities) {}

ObservationToken InviteComposerStore::observe(std::function<void(InviteComposerAspect)> callback) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return changes_.observe(std::move(callback));
}

ObservationToken InviteComposerStore::observe(std::initializer_list<InviteComposerAspect> aspects,
                                              std::function<void()> callback) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return changes_.observe(aspects, std::move(callback));
}

// Prefers member, also for an empty list, and otherwise takes the first role offered: {guest,
// admin} gives guest.
WorkspaceRole InviteComposerStore::defaultRole(const TeamAccessCapabilities& capabilities) {
    const auto& roles = capabilities.invitableRoles;
    if (roles.empty() ||
        std::find(roles.begin(), roles.end(), WorkspaceRole::member) != roles.end())
        return WorkspaceRole::member;
    return roles.front();
}

// Forces the limit into 1..hardMaximum. A capability value of 0 or -5 counts as 1, so add can
// still take a first chip.
std::size_t InviteComposerStore::maximumBatchSize() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return static_cast<std::size_t>(
        std::clamp<std::int64_t>(capabilities_.maximumBatchSize, 1, InvitationBatch::hardMaximum));
}

std::vector<InviteChip> InviteComposerStore::validChips() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    std::vector<InviteChip> valid;
    std::copy_if(chips_.begin(), chips_.end(), std::back_inserter(valid),
                 [](const InviteChip& chip) { return chip.isValid(); });
    return valid;
}

// An empty list reads as member alone, in line with defaultRole, so selectRole still accepts
// member then.
std::vector<WorkspaceRole> InviteComposerStore::invitableRoles() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (capabilities_.invitableRoles.empty())
        return {WorkspaceRole::member};
    return capabilities_.invitableRoles;
}

std::string_view InviteComposerStore::rolePermissionExplanation() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    switch (role_) {
        case WorkspaceRole::admin:
            return "Admins can invite people and manage workspace members.";
        case WorkspaceRole::member:
            return "Members can view and contribute to channels.";
        case WorkspaceRole::guest:
            return "Guests get limited access to the channels you share with them.";
        default:
            break;
    }
    return "Choose a role for the people you invite.";
}

// Derives the batch in sending order: valid chips first, then the draft if it normalizes to an
// address, without repeats and cut to the limit. With chips a, b and an invalid one, and a draft
// equal to b, the result is a, b.
std::vector<InvitationInput> InviteComposerStore::pendingInputs() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    std::vector<std::string> addresses;
    auto collect = [&](const std::string& address) {
        if (std::find(addresses.begin(), addresses.end(), address) == addresses.end())
            addresses.push_back(address);
    };
    for (const auto& chip : chips_)
        if (chip.normalized)
            collect(*chip.normalized);
    if (const auto typed = InviteEmailNormalizer::normalize(draft_); typed.address())
        collect(*typed.address());
    // Needed although add checks the limit too: the draft can be one address too many, and
    // updateCapabilities can lower the limit below the number of chips held.
    if (addresses.size() > maximumBatchSize())
        addresses.resize(maximumBatchSize());
    std::vector<InvitationInput> inputs;
    for (auto& address : addresses)
        inputs.push_back({std::move(address), role_});
    return inputs;
}

// Invalid chips don't block sending. pendingInputs leaves them out, so one valid address among
// them is enough.
bool InviteComposerStore::canSubmit() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return capabilities_.canInvite && deps_.tenantValidity() && !pendingInputs().empty() &&
           !isSubmitting();
}

// True until receipts have come in, and after that as long as one of them reports a duplicate.
bool InviteComposerStore::shouldRemainOpen() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto* acknowledged = std::get_if<Acknowledged>(&phase_);
    if (!acknowledged)
        return true;
    return std::any_of(acknowledged->receipts.begin(), acknowledged->receipts.end(),
                       [](const InvitationReceipt& r) { return r.state == State::duplicate; });
}

// An address that was already invited counts as well: receipts of queued, alreadyPending and
// duplicate give 2.
std::size_t InviteComposerStore::queuedCount() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto* acknowledged = std::get_if<Acknowledged>(&phase_);
    if (!acknowledged)
        return 0;
    return static_cast<std::size_t>(
        std::count_if(acknowledged->receipts.begin(), acknowledged->receipts.end(),
                      [](const InvitationReceipt& r) { return r.state != State::duplicate; }));
}

std::vector<InviteChip> InviteComposerStore::failedChips() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    std::vector<InviteChip> failed;
    std::copy_if(chips_.begin(), chips_.end(), std::back_inserter(failed),
                 [](const InviteChip& chip) { return chip.isFailedReceipt(); });
    return failed;
}

std::vector<InvitationReceipt> InviteComposerStore::acknowledgedReceipts() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto* acknowledged = std::get_if<Acknowledged>(&phase_);
    return acknowledged ? acknowledged->receipts : std::vector<InvitationReceipt>{};
}

std::optional<InviteError> InviteComposerStore::submissionError() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto* failed = std::get_if<Failed>(&phase_);
    return failed ? std::optional<InviteError>(failed->error) : std::nullopt;
}

// Called when the batch changes, since the old key would present the new batch as a repeat of the
// earlier one. A finished attempt goes back to editing, but Submitting stays, so canSubmit keeps
// refusing a second request while one is running.
void InviteComposerStore::invalidateAttempt() {
    attemptKey_.reset();
    if (std::holds_alternative<Acknowledged>(phase_) || std::holds_alternative<Failed>(phase_))
        changes_.set(phase_, Phase(Editing{}), Aspect::phase);
}

void InviteComposerStore::setDraft(std::string draft) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!changes_.set(draft_, draft, Aspect::draft))
        return;
    // New text may add an address to what pendingInputs returns, so the key has to go. Clearing
    // the field leaves key and phase as they are.
    if (!draft_.empty())
        invalidateAttempt();
}

void InviteComposerStore::updateCapabilities(TeamAccessCapabilities capabilities) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    changes_.set(capabilities_, std::move(capabilities), Aspect::capabilities);
    // Taken after the set above, so the role is checked against the new list. An empty list keeps
    // the current role.
    const auto& roles = capabilities_.invitableRoles;
    if (roles.empty() || std::find(roles.begin(), roles.end(), role_) != roles.end())
        return;
    const auto replacement =
        std::find(roles.begin(), roles.end(), WorkspaceRole::member) != roles.end()
            ? WorkspaceRole::member
            : roles.front();
    changes_.set(role_, replacement, Aspect::role);
    // Each input carries the role, so the same addresses under another role are a different
    // request and need a new key.
    invalidateAttempt();
}

void InviteComposerStore::selectRole(WorkspaceRole role) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // These two are refused even if the capabilities list them.
    if (role == WorkspaceRole::owner || role == WorkspaceRole::unknown)
        return;
    const auto roles = invitableRoles();
    if (std::find(roles.begin(), roles.end(), role) == roles.end())
        return;
    if (changes_.set(role_, role, Aspect::role))
        invalidateAttempt();
}

bool InviteComposerStore::commitDraft() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (text::trimmed(draft_).empty())
        return false;
    // The field empties whatever the text adds: repeats add nothing, and addresses past a full
    // batch are dropped with the batch-limit notice.
    const std::string text = std::exchange(draft_, std::string());
    // The exchange wrote draft_ without going through changes_, so observers have to be told here.
    // The attempt key is left to add, which drops it only if a chip was added.
    changes_.notify(Aspect::draft);
    return add(text);
}

// Appends a chip for each new token, invalid ones included, and returns whether there was one.
// With a limit of 2 and chips a, b, the tokens a and c add nothing: a is a repeat, c sets
// batchLimitReached_, and the result is false.
bool InviteComposerStore::add(std::string_view text) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto tokens = InviteEmailNormalizer::split(text);
    if (tokens.empty())
        return false;
    bool limitReached = false;
    bool added = false;
    // Collected in a copy, so that repeats within the same text are caught too and chips_ is
    // replaced once, at the end.
    auto chips = chips_;
    for (const auto& token : tokens) {
        InviteChip chip(token, Uuid::random());
        // Valid addresses match by their normalized form, so two spellings that normalize alike
        // count as one. Rejected ones have only their raw text to compare.
        const bool repeats = std::any_of(chips.begin(), chips.end(), [&](const InviteChip& other) {
            if (chip.normalized)
                return other.normalized == chip.normalized;
            return !other.normalized && other.raw == chip.raw;
        });
        if (repeats)
            continue;
        // Comes after the repeat test, so an address that is already in a full batch doesn't raise
        // the limit notice.
        if (chips.size() >= maximumBatchSize()) {
            limitReached = true;
            break;
        }
        chips.push_back(std::move(chip));
        added = true;
    }
    // Written even when it is false, so an add that fits clears the notice of an earlier one.
    changes_.set(batchLimitReached_, limitReached, Aspect::batchLimit);
    changes_.set(chips_, std::move(chips), Aspect::chips);
    if (added)
        invalidateAttempt();
    return added;
}

// Matches by id alone, so a copy taken before a receipt changed the chip still finds it. An
// unknown id changes nothing.
void InviteComposerStore::remove(const InviteChip& chip) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // `chip` may refer into chips_ itself, as handed out by chips(). Erasing from a copy keeps its
    // id readable throughout.
    auto chips = chips_;
    if (std::erase_if(chips, [&](const InviteChip& c) { return c.id == chip.id; }) == 0)
        return;
    changes_.set(chips_, std::move(chips), Aspect::chips);
    // Counts the chips left. After the limit was lowered the list can still be full: 5 chips under
    // a limit of 3 become 4, and the flag is set.
    changes_.set(batchLimitReached_, chips_.size() >= maximumBatchSize(), Aspect::batchLimit);
    invalidateAttempt();
}

// Clears the batch and its key but keeps the selected role and the capabilities.
void InviteComposerStore::reset() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    changes_.set(chips_, std::vector<InviteChip>{}, Aspect::chips);
    changes_.set(draft_, std::string(), Aspect::draft);
    changes_.set(phase_, Phase(Editing{}), Aspect::phase);
    changes_.set(batchLimitReached_, false, Aspect::batchLimit);
    attemptKey_.reset();
}

// clientIndex counts positions in `inputs`, which lacks the invalid chips, so a receipt is
// resolved to its email first. With chips bad, a, b the inputs are a, b, and index 1 marks b, the
// third chip.
void InviteComposerStore::applyReceipts(const std::vector<InvitationReceipt>& receipts,
                                        const std::vector<InvitationInput>& inputs) {
    auto chips = chips_;
    for (const auto& receipt : receipts) {
        // An index outside the batch is skipped, as it would read beyond `inputs`.
        if (receipt.clientIndex < 0 ||
            receipt.clientIndex >= static_cast<std::int64_t>(inputs.size()))
            continue;
        const auto& email = inputs[static_cast<std::size_t>(receipt.clientIndex)].email;
        auto it = std::find_if(chips.begin(), chips.end(),
                               [&](const InviteChip& chip) { return chip.normalized == email; });
        // The chip may have been removed while the request ran; its receipt is then passed over.
        if (it != chips.end())
            it->receiptState = receipt.state;
    }
    changes_.set(chips_, std::move(chips), Aspect::chips);
}

// A refused submission reports through `done` before this method returns.
void InviteComposerStore::submit(SubmitCompletion done) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    auto finish = [done](std::optional<std::vector<InvitationReceipt>> receipts) {
        if (done)
            done(std::move(receipts));
    };
    if (!deps_.tenantValidity() || !canSubmit())
        return finish(std::nullopt);
    // Inputs and key are taken before the draft becomes a chip, because emptying the draft and
    // adding the chip change the state both are read from.
    const auto inputs = pendingInputs();
    const auto key = attemptKey_ ? *attemptKey_ : deps_.makeIdempotencyKey();
    if (!text::trimmed(draft_).empty()) {
        // A copy, because add takes a view and draft_ is emptied before it runs.
        const std::string text = draft_;
        changes_.set(draft_, std::string(), Aspect::draft);
        add(text);
    }
    // Stored only now, since add may have cleared it through invalidateAttempt.
    attemptKey_ = key;
    changes_.set(phase_, Phase(Submitting{}), Aspect::phase);
    // The request works on its own copies of the inputs and key, so edits made meanwhile don't
    // alter it. The weak pointer avoids keeping the store alive just for the call.
    submitTask_ = startTeamAccessWork<std::vector<InvitationReceipt>>(
        hop_.get(), weak_from_this(),
        [repository = deps_.repository.pointer(), workspaceID = deps_.workspaceID, inputs,
         key](std::stop_token stop) {
            return repository->createInvitations(workspaceID, inputs, key, stop);
        },
        [inputs, finish](InviteComposerStore& self,
                         TeamAccessOutcome<std::vector<InvitationReceipt>> outcome) {
            if (outcome.error) {
                // The key stays: sending the same batch again reuses it.
                self.changes_.set(self.phase_, Phase(Failed{*outcome.error}), Aspect::phase);
                return finish(std::nullopt);
            }
            if (!self.deps_.tenantValidity()) {
                // The tenant changed meanwhile: the answer is dropped, and the composer goes back
                // to editing instead of staying "submitting" for good.
                self.changes_.set(self.phase_, Phase(Editing{}), Aspect::phase);
                return finish(std::nullopt);
            }
            // Uses the list that was sent: one derived afresh could differ after edits and shift
            // the indexes. The chips are marked before the phase turns to acknowledged, so their
            // states are in place by then.
            self.applyReceipts(*outcome.value, inputs);
            self.changes_.set(self.phase_, Phase(Acknowledged{*outcome.value}), Aspect::phase);
            // This batch has been answered, so the next submission gets a key of its own.
            self.attemptKey_.reset();
            finish(std::move(*outcome.value));
        });
}

}  // namespace velnor
