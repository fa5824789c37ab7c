/*
 * Takes an invitation code through sign-in, preview and the user's answer, publishing each step as
 * a phase. submit() stores the code as a handoff, and loadPreview() runs at once or when
 * applyIdentity() brings a user; accept() and decline() then act on the phase the preview led to.
 * At most one piece of work is current: starting or clearing work raises the generation, so an
 * older answer returns without effect. Handoff and idempotency keys stay through retryable
 * failures and go when the invitation is settled, expired or replaced.
 */
#include "core/stores/invitation_acceptance_store.h"

#include <stdexcept>

#include "core/stores/team_access_work.h"

namespace velnor {

using Code = InviteError::Code;

std::shared_ptr<InvitationAcceptanceStore> InvitationAcceptanceStore::create(
    Dependencies dependencies) {
    // Checked at creation, since an empty std::function would otherwise throw only once the user
    // accepts or declines.
    if (!dependencies.makeIdempotencyKey)
        throw std::invalid_argument("InvitationAcceptanceStore: a key maker is required");
    // The constructor is private, so std::make_shared cannot reach it; shared ownership is needed
    // because the work callbacks use weak_from_this().
    return std::shared_ptr<InvitationAcceptanceStore>(
        new InvitationAcceptanceStore(std::move(dependencies)));
}

InvitationAcceptanceStore::InvitationAcceptanceStore(Dependencies dependencies)
    : deps_(std::move(dependencies)), hop_(deps_.executor) {}

ObservationToken InvitationAcceptanceStore::observe(
    std::function<void(InvitationAcceptanceAspect)> callback) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return changes_.observe(std::move(callback));
}

ObservationToken InvitationAcceptanceStore::observe(
    std::initializer_list<InvitationAcceptanceAspect> aspects, std::function<void()> callback) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return changes_.observe(aspects, std::move(callback));
}

const InvitationAcceptanceStore::Phase& InvitationAcceptanceStore::phase() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return phase_;
}

const InvitationAcceptanceStore::AcceptedHandler& InvitationAcceptanceStore::onAccepted() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return onAccepted_;
}

void InvitationAcceptanceStore::setOnAccepted(AcceptedHandler handler) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    onAccepted_ = std::move(handler);
}

const std::function<void()>& InvitationAcceptanceStore::onSwitchAccountRequested() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return onSwitchAccountRequested_;
}

void InvitationAcceptanceStore::setOnSwitchAccountRequested(std::function<void()> handler) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    onSwitchAccountRequested_ = std::move(handler);
}

bool InvitationAcceptanceStore::isPresenting() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return !std::holds_alternative<Idle>(phase_);
}

// Does not check the clock: an expired handoff still counts until liveHandoff() next looks at it.
bool InvitationAcceptanceStore::hasRetainedHandoff() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return handoff_.has_value();
}

void InvitationAcceptanceStore::dismiss() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    clear();
}

// False means the URL holds no invitation code and nothing changed. True covers a repeated link
// too, even though submit() then ignores it.
bool InvitationAcceptanceStore::handleDeepLink(std::string_view url) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto code = InvitationDeepLinkRouter::handoffCode(url);
    if (!code)
        return false;
    submit(*code);
    return true;
}

void InvitationAcceptanceStore::submit(const std::string& code) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Opening the same link twice keeps the current phase and any running request; an expired copy
    // of the same code starts over.
    if (handoff_ && handoff_->code == code && !handoff_->isExpired(deps_.clock.now()))
        return;
    ++generation_;
    workTask_ = Task<void>();
    endWork();
    handoff_ = InvitationHandoff{code, deps_.clock.now(), std::nullopt};
    // Keys belong to one handoff, so a new code must not be sent with a key made for the previous
    // one.
    acceptKey_.reset();
    declineKey_.reset();
    if (isAuthenticated_)
        loadPreview();
    else
        setPhase(WaitingForAuthentication{});
}

void InvitationAcceptanceStore::applyIdentity(std::optional<std::string> userID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto previous = boundUserID_;
    isAuthenticated_ = userID.has_value();
    boundUserID_ = userID;
    // Signing out or changing user drops the invitation. After an unauthenticated answer
    // boundUserID_ is still set, so user A signing in again resumes the handoff, while user B
    // clears it.
    if (!userID || (previous && *previous != *userID))
        return clear();
    if (handoff_ && std::holds_alternative<WaitingForAuthentication>(phase_))
        loadPreview();
}

void InvitationAcceptanceStore::signOut() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    isAuthenticated_ = false;
    boundUserID_.reset();
    clear();
}

// Leaves the identity fields alone, so a code submitted after dismiss() by a signed-in user goes
// straight to its preview.
void InvitationAcceptanceStore::clear() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    ++generation_;
    workTask_ = Task<void>();
    endWork();
    handoff_.reset();
    acceptKey_.reset();
    declineKey_.reset();
    setPhase(Idle{});
}

// Each action passes through here before using the code. Finding it expired also changes the phase
// to Unavailable, so callers only need to return on an empty result.
std::optional<InvitationHandoff> InvitationAcceptanceStore::liveHandoff() {
    if (!handoff_)
        return std::nullopt;
    if (handoff_->isExpired(deps_.clock.now())) {
        handoff_.reset();
        acceptKey_.reset();
        declineKey_.reset();
        setPhase(Unavailable{});
        return std::nullopt;
    }
    return handoff_;
}

void InvitationAcceptanceStore::handle(const InviteError& error) {
    switch (error.code()) {
        // The handoff and keys are kept, and this is the phase applyIdentity() looks for when it
        // resumes with a preview.
        case Code::unauthenticated:
            isAuthenticated_ = false;
            return setPhase(WaitingForAuthentication{});
        case Code::accountMismatch:
            return setPhase(AccountMismatch{error.maskedEmail()});
        // These answers are final for the code. With the handoff gone, a later retry() does
        // nothing.
        case Code::workspaceUnavailable:
        case Code::invitationNotPending:
        case Code::inviteUnavailable:
            handoff_.reset();
            acceptKey_.reset();
            declineKey_.reset();
            return setPhase(Unavailable{});
        // Other errors keep the handoff and keys, so retry() can load the preview again and a
        // repeated accept reuses its key.
        default:
            return setPhase(Failed{error});
    }
}

void InvitationAcceptanceStore::loadPreview() {
    const auto handoff = liveHandoff();
    if (!handoff)
        return;
    // The callback captures this number. If it is 7 and a dismiss() raises the counter to 8, the
    // late preview is ignored and the phase stays Idle.
    const auto generation = ++generation_;
    setPhase(LoadingPreview{});
    endWork();
    workTask_ = startTeamAccessWork<InvitationPreview>(
        hop_.get(), weak_from_this(),
        [repository = deps_.repository.pointer(), code = handoff->code](std::stop_token stop) {
            return repository->previewHandoff(code, stop);
        },
        [generation](InvitationAcceptanceStore& self,
                     TeamAccessOutcome<InvitationPreview> outcome) {
            if (generation != self.generation_)
                return;
            // Declared after the generation check, so a stale answer cannot end newer work. Its
            // destructor runs on every return below, after the phase is set.
            const WorkEnd end{self};
            if (outcome.error)
                return self.handle(*outcome.error);
            // Stored before Review is shown; an answer without an expiry leaves the stored value
            // as it was.
            if (outcome.value->handoffExpiresAt && self.handoff_)
                self.handoff_->serverExpiresAt = outcome.value->handoffExpiresAt;
            if (outcome.value->accountMatches == false)
                self.setPhase(AccountMismatch{outcome.value->recipientEmailMasked});
            else
                self.setPhase(Review{*outcome.value});
        });
}

void InvitationAcceptanceStore::retry() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (liveHandoff())
        loadPreview();
}

void InvitationAcceptanceStore::accept() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto handoff = liveHandoff();
    // Read after liveHandoff(), which may replace the phase this pointer looks into. For the same
    // reason the name is copied before setPhase(Accepting{}) destroys the Review.
    const auto* review = std::get_if<Review>(&phase_);
    if (!handoff || !review)
        return;
    // The name of the preview that was shown, for an answer that carries no workspace.
    const std::string shownName = review->preview.workspaceName;
    const auto generation = ++generation_;
    // If a first accept fails with a connection error, the key stays; after retry() and a new
    // preview, the second accept sends the same key, so both requests carry one identity.
    const auto key = acceptKey_ ? *acceptKey_ : deps_.makeIdempotencyKey();
    acceptKey_ = key;
    setPhase(Accepting{});
    endWork();
    workTask_ = startTeamAccessWork<ActiveWorkspaceContext>(
        hop_.get(), weak_from_this(),
        [repository = deps_.repository.pointer(), code = handoff->code, key](std::stop_token stop) {
            return repository->acceptHandoff(code, key, stop);
        },
        [generation, shownName](InvitationAcceptanceStore& self,
                                TeamAccessOutcome<ActiveWorkspaceContext> outcome) {
            if (generation != self.generation_)
                return;
            const WorkEnd end{self};
            if (outcome.value) {
                // Cleared before the phase changes, so observers of Accepted already see
                // hasRetainedHandoff() as false.
                self.handoff_.reset();
                self.acceptKey_.reset();
                self.setPhase(Accepted{outcome.value->workspace.name});
                if (self.onAccepted_)
                    self.onAccepted_(*outcome.value);
                return;
            }
            // Already a member: joined, but the answer names no workspace, so "joined" shows the
            // name of the preview the user accepted (an empty name would read as joining nothing).
            if (outcome.error->code() == Code::memberAlreadyActive) {
                self.handoff_.reset();
                self.acceptKey_.reset();
                self.setPhase(Accepted{shownName});
                return;
            }
            self.handle(*outcome.error);
        });
}

void InvitationAcceptanceStore::decline() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto handoff = liveHandoff();
    // Unlike accept(), declining is also possible on an account mismatch. The decline key is
    // separate from the accept key, so the two requests never share one.
    if (!handoff || !(std::holds_alternative<Review>(phase_) ||
                      std::holds_alternative<AccountMismatch>(phase_)))
        return;
    const auto generation = ++generation_;
    const auto key = declineKey_ ? *declineKey_ : deps_.makeIdempotencyKey();
    declineKey_ = key;
    setPhase(Declining{});
    endWork();
    workTask_ = startTeamAccessWork<void>(
        hop_.get(), weak_from_this(),
        [repository = deps_.repository.pointer(), code = handoff->code, key](std::stop_token stop) {
            repository->declineHandoff(code, key, stop);
        },
        [generation](InvitationAcceptanceStore& self, TeamAccessOutcome<void> outcome) {
            if (generation != self.generation_)
                return;
            const WorkEnd end{self};
            if (outcome.error)
                return self.handle(*outcome.error);
            self.handoff_.reset();
            self.declineKey_.reset();
            self.setPhase(Declined{});
        });
}

// Work started later does not delay `done`: replacing the current work calls endWork(), which
// releases the waiters.
void InvitationAcceptanceStore::settle(std::function<void()> done) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (workTask_.isValid())
        settleWaiters_.push_back(std::move(done));
    else
        done();
}

void InvitationAcceptanceStore::endWork() {
    workTask_ = Task<void>();
    // The list is moved out and the task emptied first, so a waiter that calls settle() again runs
    // at once instead of growing the vector being looped over.
    auto waiters = std::exchange(settleWaiters_, {});
    for (auto& waiter : waiters)
        waiter();
}

// Changes no state itself: the handoff stays until the handler's effects come back through
// applyIdentity() or signOut().
void InvitationAcceptanceStore::requestAccountSwitch() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (onSwitchAccountRequested_)
        onSwitchAccountRequested_();
}

}  // namespace velnor
