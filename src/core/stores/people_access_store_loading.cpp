/*
 * Keeps the two lists in step with search text and role filter, and drops answers that come too
 * late. Each refresh raises a generation number, stops the earlier load and fetches both first
 * pages; a result is applied only if its generation is still current. Further pages are fetched
 * one list at a time and merged under the same check. Search edits pass through a delay guarded by
 * a ticket, while a role change reloads at once. Callers waiting for quiet are queued by
 * generation, or behind the delay, and are released when that work ends, is superseded or is
 * cancelled.
 */
#include "core/stores/people_access_store.h"

// Loading: the first pages side by side, further pages, search and role filter, retirement.

namespace velnor {
namespace {

using Aspect = PeopleAccessAspect;
using Code = InviteError::Code;

}  // namespace

// Listeners hear of the new text at once, while the reload waits for the debounce. Setting the
// same text again does nothing and does not restart the delay.
void PeopleAccessStore::setSearchText(std::string text) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (text == searchText_)
        return;
    searchText_ = std::move(text);
    changes_.notify(Aspect::filter);
    scheduleFilteredReload(false);
}

void PeopleAccessStore::setRoleFilter(std::optional<WorkspaceRole> role) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // set() tells whether the value changed, so choosing the same role again starts no reload.
    // After retirement the filter still changes, but nothing is loaded.
    if (!changes_.set(roleFilter_, role, Aspect::filter) || isRetired_)
        return;
    debounceTicket_.reset();
    refresh();
}

void PeopleAccessStore::scheduleFilteredReload(bool immediate) {
    if (isRetired_)
        return;
    debounceTicket_.reset();
    if (immediate || deps_.searchDebounce.count() <= 0) {
        refresh();
        return;
    }
    // Each edit takes a new ticket and a posted callback acts only if its own is still current.
    // With tickets 1 and 2 from two quick edits, the first callback finds 2 and returns, and only
    // the second reloads. A cleared ticket equals no number, so resetting it cancels the callback
    // too.
    const auto ticket = ++nextDebounceTicket_;
    debounceTicket_ = ticket;
    // The weak pointer lets the store be destroyed during the delay; the callback then finds
    // nothing to lock.
    deps_.executor.postAfter(deps_.searchDebounce, [weak = weak_from_this(), ticket] {
        auto self = weak.lock();
        if (!self || self->debounceTicket_ != ticket)
            return;  // superseded or cancelled
        self->debounceTicket_.reset();
        self->refresh();
    });
}

// Starts a new load of both first pages and makes every earlier one stale. Does nothing once
// retired.
void PeopleAccessStore::refresh() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (isRetired_)
        return;
    // The number must rise before anything else: a superseded load or page whose outcome still
    // arrives is recognised by its older generation.
    const auto generation = ++generation_;
    debounceTicket_.reset();
    reloadTask_ = Task<void>();  // stops the superseded load
    changes_.set(loadError_, std::nullopt, Aspect::errors);
    changes_.set(isLoadingMembers_, true, Aspect::loading);
    changes_.set(isLoadingInvitations_, true, Aspect::loading);
    // The filter is captured by value, so both pages are requested with the same one even if the
    // user edits it during the load.
    const auto currentFilter = filter();
    reloadTask_ = startTeamAccessWork<LoadResult>(
        hop_.get(), weak_from_this(),
        [repository = deps_.repository.pointer(), workspaceID = deps_.workspaceID,
         currentFilter](std::stop_token stop) {
            // The two first pages load side by side and are applied together.
            Task<std::optional<TeamAccessOutcome<InvitationPage>>> invitationsTask(
                [repository, workspaceID, currentFilter](std::stop_token inner) {
                    auto work = [&](std::stop_token s) {
                        return repository->listInvitations(workspaceID, std::nullopt, currentFilter,
                                                           s);
                    };
                    // capture() turns a failure into an outcome, so one page failing does not
                    // discard the other. An empty optional is treated below as a cancelled load.
                    return team_access_detail::capture<InvitationPage>(work, inner);
                });
            // Stopping the outer load does not by itself reach the inner task, so the stop is
            // passed on. The callback is declared after the task and so destroyed first, which
            // keeps it from touching a task that is gone.
            std::stop_callback forward(stop, [&] { invitationsTask.cancel(); });
            auto memberWork = [&](std::stop_token s) {
                return repository->listMembers(workspaceID, std::nullopt, currentFilter, s);
            };
            auto members = team_access_detail::capture<MemberPage>(memberWork, stop);
            auto invitations = invitationsTask.get();
            if (!members || !invitations)
                throw CancelledError();
            return LoadResult{std::move(*members), std::move(*invitations)};
        },
        [generation](PeopleAccessStore& self, TeamAccessOutcome<LoadResult> outcome) {
            if (outcome.value)
                self.applyLoad(generation, std::move(*outcome.value));
            // Only the current load may clear the marker; a late older one would otherwise make
            // settle() believe that nothing is running.
            if (generation == self.generation_)
                self.loadingGeneration_.reset();
            // releaseLoadWaiters frees numbers below its argument, hence the plus one: load 5
            // passes 6 and so frees those waiting for 5.
            self.releaseLoadWaiters(generation + 1);
        });
    // Set before the old waiters are released, so a callback that calls settle() again queues
    // behind this load instead of being told that all is quiet.
    loadingGeneration_ = generation;
    // The superseded load has ended; a pending debounce has been overtaken by this load.
    releaseLoadWaiters(generation);
    for (auto& waiter : std::exchange(debounceWaiters_, {}))
        loadWaiters_.emplace_back(generation, std::move(waiter));
}

// The callback means that the load has ended, not that it succeeded: it also runs when the load is
// superseded or cancelled.
void PeopleAccessStore::refreshAndWait(std::function<void()> done) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    refresh();
    if (loadingGeneration_)
        loadWaiters_.emplace_back(*loadingGeneration_, std::move(done));
    else
        done();  // retired: nothing was started
}

void PeopleAccessStore::settle(std::function<void()> done) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // The pending debounce is checked first because it will start a later load than the one now
    // running. Waiting on the running load would report too early.
    if (debounceTicket_)
        debounceWaiters_.push_back(std::move(done));
    else if (loadingGeneration_)
        loadWaiters_.emplace_back(*loadingGeneration_, std::move(done));
    else
        done();
}

// Callbacks are moved out first and called afterwards. One that adds a waiter would otherwise
// change the vector while erase_if is walking it.
void PeopleAccessStore::releaseLoadWaiters(std::uint64_t generation) {
    std::vector<std::function<void()>> released;
    std::erase_if(loadWaiters_, [&](auto& waiter) {
        if (waiter.first >= generation)
            return false;
        released.push_back(std::move(waiter.second));
        return true;
    });
    for (auto& waiter : released)
        waiter();
}

void PeopleAccessStore::releaseDebounceWaiters() {
    for (auto& waiter : std::exchange(debounceWaiters_, {}))
        waiter();
}

// Publishes both pages of the current load. A page that failed empties its list and cursor, so
// rows from an earlier filter are not left on display.
void PeopleAccessStore::applyLoad(std::uint64_t generation, LoadResult result) {
    if (generation != generation_)
        return;
    changes_.set(isLoadingMembers_, false, Aspect::loading);
    changes_.set(isLoadingInvitations_, false, Aspect::loading);
    // Rights start from denied and are filled in from the pages that arrived. If the member page
    // failed, only what the invitation page contributes can be granted.
    TeamAccessCapabilities capabilities = TeamAccessCapabilities::denied();
    if (result.members.value) {
        changes_.set(members_, std::move(result.members.value->members), Aspect::members);
        changes_.set(membersCursor_, result.members.value->nextCursor, Aspect::members);
        capabilities = result.members.value->capabilities;
    } else {
        changes_.set(members_, std::vector<WorkspaceRosterMember>{}, Aspect::members);
        changes_.set(membersCursor_, std::nullopt, Aspect::members);
        changes_.set(loadError_, result.members.error, Aspect::errors);
    }
    if (result.invitations.value) {
        changes_.set(invitations_, std::move(result.invitations.value->invitations),
                     Aspect::invitations);
        changes_.set(invitationsCursor_, result.invitations.value->nextCursor, Aspect::invitations);
        capabilities = mergedCapabilities(capabilities, result.invitations.value->capabilities);
    } else {
        changes_.set(invitations_, std::vector<WorkspaceInvitation>{}, Aspect::invitations);
        changes_.set(invitationsCursor_, std::nullopt, Aspect::invitations);
        const auto& error = result.invitations.error;
        // A viewer who is refused the invitations gets an empty list without an error. Other
        // failures are shown, unless the member page has already set loadError_.
        const bool quiet = error && (error->code() == Code::roleForbidden ||
                                     error->code() == Code::workspaceUnavailable);
        if (!quiet && !loadError_)
            changes_.set(loadError_, error, Aspect::errors);
    }
    changes_.set(capabilities_, std::move(capabilities), Aspect::capabilities);
}

void PeopleAccessStore::loadMoreMembers() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // The loading flag is shared with refresh(), so no further page is requested while a first
    // page or another further page is on its way.
    if (isRetired_ || !membersCursor_ || isLoadingMembers_)
        return;
    changes_.set(isLoadingMembers_, true, Aspect::loading);
    const auto generation = generation_;
    background_.add(startTeamAccessWork<MemberPage>(
        hop_.get(), weak_from_this(),
        [repository = deps_.repository.pointer(), workspaceID = deps_.workspaceID,
         cursor = membersCursor_, currentFilter = filter()](std::stop_token stop) {
            return repository->listMembers(workspaceID, cursor, currentFilter, stop);
        },
        [generation](PeopleAccessStore& self, TeamAccessOutcome<MemberPage> outcome) {
            if (generation != self.generation_)
                return;  // a newer load owns the flag
            self.changes_.set(self.isLoadingMembers_, false, Aspect::loading);
            // On failure the cursor stays, so the same page can be requested again. No error is
            // published.
            if (!outcome.value)
                return;
            // Merging rather than appending keeps a member who appears on both pages from being
            // listed twice.
            self.changes_.set(self.members_, merge(self.members_, outcome.value->members),
                              Aspect::members);
            self.changes_.set(self.membersCursor_, outcome.value->nextCursor, Aspect::members);
        }));
}

void PeopleAccessStore::loadMoreInvitations() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Same rules as loadMoreMembers, with its own cursor and flag, so the two lists can page at
    // the same time.
    if (isRetired_ || !invitationsCursor_ || isLoadingInvitations_)
        return;
    changes_.set(isLoadingInvitations_, true, Aspect::loading);
    const auto generation = generation_;
    background_.add(startTeamAccessWork<InvitationPage>(
        hop_.get(), weak_from_this(),
        [repository = deps_.repository.pointer(), workspaceID = deps_.workspaceID,
         cursor = invitationsCursor_, currentFilter = filter()](std::stop_token stop) {
            return repository->listInvitations(workspaceID, cursor, currentFilter, stop);
        },
        [generation](PeopleAccessStore& self, TeamAccessOutcome<InvitationPage> outcome) {
            if (generation != self.generation_)
                return;
            self.changes_.set(self.isLoadingInvitations_, false, Aspect::loading);
            if (!outcome.value)
                return;
            self.changes_.set(self.invitations_,
                              mergeInvitations(self.invitations_, outcome.value->invitations),
                              Aspect::invitations);
            self.changes_.set(self.invitationsCursor_, outcome.value->nextCursor,
                              Aspect::invitations);
        }));
}

void PeopleAccessStore::applyReceipts(const std::vector<InvitationReceipt>& receipts) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (isRetired_)
        return;
    // A reload is worth it only if some receipt is more than a duplicate. An empty list or one of
    // duplicates alone starts nothing.
    if (std::any_of(receipts.begin(), receipts.end(), [](const InvitationReceipt& receipt) {
            return receipt.state != InvitationReceipt::State::duplicate;
        }))
        refresh();
}

void PeopleAccessStore::cancelInFlightWork() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Raising the number makes results still on their way stale. It also lets the release below
    // free all load waiters, since they hold earlier numbers. Member and invitation actions in
    // background_ are not stopped here.
    ++generation_;
    debounceTicket_.reset();
    reloadTask_ = Task<void>();
    loadingGeneration_.reset();
    releaseLoadWaiters(generation_);
    releaseDebounceWaiters();
}

void PeopleAccessStore::retire() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Set before cancelling, because that step runs waiting callbacks, and one that asks for a
    // refresh must find the store retired.
    isRetired_ = true;
    cancelInFlightWork();
    changes_.set(capabilities_, TeamAccessCapabilities::denied(), Aspect::capabilities);
    // The loads just dropped will not clear these flags: their generation is no longer current.
    changes_.set(isLoadingMembers_, false, Aspect::loading);
    changes_.set(isLoadingInvitations_, false, Aspect::loading);
    if (!pendingInvitationActions_.empty() || !pendingMemberActions_.empty()) {
        pendingInvitationActions_.clear();
        pendingMemberActions_.clear();
        changes_.notify(Aspect::pending);
    }
}

}  // namespace velnor
