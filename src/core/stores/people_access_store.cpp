#include "core/stores/people_access_store.h"

#include <algorithm>
#include <unordered_map>

#include "core/tenancy/invite_email_normalizer.h"

namespace velnor {
namespace {

using Aspect = PeopleAccessAspect;
using Code = InviteError::Code;

template <typename Row, typename Id>
typename std::vector<Row>::iterator findRow(std::vector<Row>& rows, const Id& id, Id Row::*field) {
    return std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.*field == id; });
}

}  // namespace

std::shared_ptr<PeopleAccessStore> PeopleAccessStore::create(Dependencies dependencies) {
    return std::shared_ptr<PeopleAccessStore>(new PeopleAccessStore(std::move(dependencies)));
}

PeopleAccessStore::PeopleAccessStore(Dependencies dependencies)
    : deps_(std::move(dependencies)), hop_(deps_.executor) {}

ObservationToken PeopleAccessStore::observe(std::function<void(PeopleAccessAspect)> callback) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return changes_.observe(std::move(callback));
}

ObservationToken PeopleAccessStore::observe(std::initializer_list<PeopleAccessAspect> aspects,
                                            std::function<void()> callback) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return changes_.observe(aspects, std::move(callback));
}

std::vector<WorkspaceInvitation> PeopleAccessStore::pendingInvitations() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    std::vector<WorkspaceInvitation> pending;
    if (!capabilities_.canViewInvitations)
        return pending;
    for (const auto& invitation : invitations_)
        if (invitation.status == InvitationStatus::pending)
            pending.push_back(invitation);
    return pending;
}

// ---- loading ----------------------------------------------------------------------------------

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
    const auto ticket = ++nextDebounceTicket_;
    debounceTicket_ = ticket;
    deps_.executor.postAfter(deps_.searchDebounce, [weak = weak_from_this(), ticket] {
        auto self = weak.lock();
        if (!self || self->debounceTicket_ != ticket)
            return;  // superseded or cancelled
        self->debounceTicket_.reset();
        self->refresh();
    });
}

void PeopleAccessStore::refresh() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (isRetired_)
        return;
    const auto generation = ++generation_;
    debounceTicket_.reset();
    reloadTask_ = Task<void>();  // stops the superseded load
    changes_.set(loadError_, std::nullopt, Aspect::errors);
    changes_.set(isLoadingMembers_, true, Aspect::loading);
    changes_.set(isLoadingInvitations_, true, Aspect::loading);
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
                    return team_access_detail::capture<InvitationPage>(work, inner);
                });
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
        });
}

void PeopleAccessStore::applyLoad(std::uint64_t generation, LoadResult result) {
    if (generation != generation_)
        return;
    changes_.set(isLoadingMembers_, false, Aspect::loading);
    changes_.set(isLoadingInvitations_, false, Aspect::loading);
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
        const bool quiet = error && (error->code() == Code::roleForbidden ||
                                     error->code() == Code::workspaceUnavailable);
        if (!quiet && !loadError_)
            changes_.set(loadError_, error, Aspect::errors);
    }
    changes_.set(capabilities_, std::move(capabilities), Aspect::capabilities);
}

void PeopleAccessStore::loadMoreMembers() {
    VELNOR_ASSERT_ON_THREAD(thread_);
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
            if (!outcome.value)
                return;
            self.changes_.set(self.members_, merge(self.members_, outcome.value->members),
                              Aspect::members);
            self.changes_.set(self.membersCursor_, outcome.value->nextCursor, Aspect::members);
        }));
}

void PeopleAccessStore::loadMoreInvitations() {
    VELNOR_ASSERT_ON_THREAD(thread_);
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
    if (std::any_of(receipts.begin(), receipts.end(), [](const InvitationReceipt& receipt) {
            return receipt.state != InvitationReceipt::State::duplicate;
        }))
        refresh();
}

void PeopleAccessStore::cancelInFlightWork() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    ++generation_;
    debounceTicket_.reset();
    reloadTask_ = Task<void>();
}

void PeopleAccessStore::retire() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    isRetired_ = true;
    cancelInFlightWork();
    changes_.set(capabilities_, TeamAccessCapabilities::denied(), Aspect::capabilities);
    changes_.set(isLoadingMembers_, false, Aspect::loading);
    changes_.set(isLoadingInvitations_, false, Aspect::loading);
    if (!pendingInvitationActions_.empty() || !pendingMemberActions_.empty()) {
        pendingInvitationActions_.clear();
        pendingMemberActions_.clear();
        changes_.notify(Aspect::pending);
    }
}

std::vector<WorkspaceRosterMember> PeopleAccessStore::merge(
    const std::vector<WorkspaceRosterMember>& existing,
    const std::vector<WorkspaceRosterMember>& incoming) {
    std::vector<WorkspaceRosterMember> result = existing;
    std::unordered_map<TenantID<UserScope>, std::size_t> index;
    for (std::size_t i = 0; i < result.size(); ++i)
        index.try_emplace(result[i].userID, i);  // a repeated user: the first row is the one
    for (const auto& row : incoming) {
        if (const auto it = index.find(row.userID); it != index.end()) {
            if (row.membershipVersion >= result[it->second].membershipVersion)
                result[it->second] = row;
        } else {
            index.emplace(row.userID, result.size());
            result.push_back(row);
        }
    }
    return result;
}

std::vector<WorkspaceInvitation> PeopleAccessStore::mergeInvitations(
    const std::vector<WorkspaceInvitation>& existing,
    const std::vector<WorkspaceInvitation>& incoming) {
    std::vector<WorkspaceInvitation> result = existing;
    std::unordered_map<TenantID<InvitationScope>, std::size_t> index;
    for (std::size_t i = 0; i < result.size(); ++i)
        index.try_emplace(result[i].id, i);
    for (const auto& row : incoming) {
        if (const auto it = index.find(row.id); it != index.end()) {
            if (row.version >= result[it->second].version)
                result[it->second] = row;
        } else {
            index.emplace(row.id, result.size());
            result.push_back(row);
        }
    }
    return result;
}

TeamAccessCapabilities PeopleAccessStore::mergedCapabilities(
    const TeamAccessCapabilities& base, const TeamAccessCapabilities& invitePage) {
    TeamAccessCapabilities merged = base;
    merged.canViewInvitations = base.canViewInvitations || invitePage.canViewInvitations;
    merged.canInvite = base.canInvite || invitePage.canInvite;
    merged.canResendInvitation = base.canResendInvitation || invitePage.canResendInvitation;
    merged.canRevokeInvitation = base.canRevokeInvitation || invitePage.canRevokeInvitation;
    if (!invitePage.invitableRoles.empty())
        merged.invitableRoles = invitePage.invitableRoles;
    merged.maximumBatchSize = std::min(base.maximumBatchSize, invitePage.maximumBatchSize);
    return merged;
}

// ---- permissions ------------------------------------------------------------------------------

bool PeopleAccessStore::canResend(const WorkspaceInvitation& invitation) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return capabilities_.canResendInvitation && invitation.status == InvitationStatus::pending &&
           !invitation.isResendOnCooldown(deps_.clock.now()) &&
           !pendingInvitationActions_.contains(invitation.id);
}

bool PeopleAccessStore::canRevoke(const WorkspaceInvitation& invitation) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return capabilities_.canRevokeInvitation && invitation.status == InvitationStatus::pending &&
           !pendingInvitationActions_.contains(invitation.id);
}

std::optional<std::string> PeopleAccessStore::resendCooldownMessage(
    const WorkspaceInvitation& invitation) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto seconds = invitation.resendCooldownSeconds(deps_.clock.now());
    if (!seconds)
        return std::nullopt;
    if (*seconds >= 60) {
        const auto minutes = (*seconds + 59) / 60;
        return "Recently sent — you can resend in about " + std::to_string(minutes) + " minute" +
               (minutes == 1 ? "" : "s") + ".";
    }
    return "Recently sent — you can resend in " + std::to_string(*seconds) + "s.";
}

bool PeopleAccessStore::canChangeRole(const WorkspaceRosterMember& member) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return capabilities_.canChangeRoles && member.capabilities.canChangeRole &&
           !member.capabilities.isLastOwner && !pendingMemberActions_.contains(member.membershipID);
}

bool PeopleAccessStore::canRemove(const WorkspaceRosterMember& member) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return capabilities_.canRemoveMembers && member.capabilities.canRemove &&
           !member.capabilities.isLastOwner && !pendingMemberActions_.contains(member.membershipID);
}

bool PeopleAccessStore::canSuspend(const WorkspaceRosterMember& member) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return capabilities_.canSuspendMembers && member.capabilities.canSuspend &&
           !member.capabilities.isLastOwner && !pendingMemberActions_.contains(member.membershipID);
}

std::vector<WorkspaceRole> PeopleAccessStore::assignableRoles(
    const WorkspaceRosterMember& member) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto& source = member.capabilities.assignableRoles.empty()
                             ? capabilities_.assignableRoles
                             : member.capabilities.assignableRoles;
    std::vector<WorkspaceRole> roles;
    for (const auto role : source)
        if (role != WorkspaceRole::owner && role != WorkspaceRole::unknown)
            roles.push_back(role);
    return roles;
}

std::optional<std::string> PeopleAccessStore::disabledReason(
    const WorkspaceRosterMember& member) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (member.capabilities.isLastOwner)
        return "This is the workspace's only owner. Transfer ownership before changing or "
               "removing this account.";
    if (capabilities_.canChangeRoles || capabilities_.canRemoveMembers)
        return std::nullopt;
    return "Only workspace owners and admins can manage people.";
}

// ---- actions ----------------------------------------------------------------------------------

std::string PeopleAccessStore::memberOperationKey(std::string_view action,
                                                  const WorkspaceRosterMember& member,
                                                  std::optional<WorkspaceRole> role) {
    const std::string identity = std::string(action) + ":" + member.membershipID.description() +
                                 ":" + std::to_string(member.membershipVersion) + ":" +
                                 (role ? std::string(enumName(*role)) : "-");
    auto [it, inserted] = memberOperationKeys_.try_emplace(identity);
    if (inserted)
        it->second = InviteIdempotencyKey::make();
    return identity;
}

std::string PeopleAccessStore::invitationOperationKey(std::string_view action,
                                                      const WorkspaceInvitation& invitation) {
    const std::string identity = std::string(action) + ":" + invitation.id.description() + ":" +
                                 std::to_string(invitation.version);
    auto [it, inserted] = invitationOperationKeys_.try_emplace(identity);
    if (inserted)
        it->second = InviteIdempotencyKey::make();
    return identity;
}

void PeopleAccessStore::setPendingInvitation(const TenantID<InvitationScope>& id, bool pending) {
    const bool changed = pending ? pendingInvitationActions_.insert(id).second
                                 : pendingInvitationActions_.erase(id) > 0;
    if (changed)
        changes_.notify(Aspect::pending);
}

void PeopleAccessStore::setPendingMember(const TenantID<MembershipScope>& id, bool pending) {
    const bool changed =
        pending ? pendingMemberActions_.insert(id).second : pendingMemberActions_.erase(id) > 0;
    if (changed)
        changes_.notify(Aspect::pending);
}

void PeopleAccessStore::finishAction(bool succeeded, const Completion& done) {
    if (done)
        done(succeeded);
}

void PeopleAccessStore::dismissActionError() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    changes_.set(actionError_, std::nullopt, Aspect::errors);
}

void PeopleAccessStore::resend(WorkspaceInvitation invitation, Completion done) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (isRetired_ || !canResend(invitation))
        return finishAction(false, done);
    setPendingInvitation(invitation.id, true);
    changes_.set(actionError_, std::nullopt, Aspect::errors);
    const auto identity = invitationOperationKey("resend", invitation);
    const auto key = invitationOperationKeys_.at(identity);
    background_.add(startTeamAccessWork<InvitationMutationResult>(
        hop_.get(), weak_from_this(),
        [repository = deps_.repository.pointer(), workspaceID = deps_.workspaceID,
         id = invitation.id, version = invitation.version, key](std::stop_token stop) {
            return repository->resendInvitation(workspaceID, id, version, key, stop);
        },
        [id = invitation.id, identity, done](PeopleAccessStore& self,
                                             TeamAccessOutcome<InvitationMutationResult> outcome) {
            const bool succeeded = outcome.value.has_value();
            if (!self.isRetired_) {
                if (succeeded) {
                    self.invitationOperationKeys_.erase(identity);
                    auto rows = self.invitations_;
                    if (auto it = findRow(rows, id, &WorkspaceInvitation::id); it != rows.end()) {
                        *it = outcome.value->invitation;
                        self.changes_.set(self.invitations_, std::move(rows), Aspect::invitations);
                    }
                } else {
                    self.changes_.set(self.actionError_, outcome.error, Aspect::errors);
                    if (outcome.error->requiresRefresh())
                        self.refresh();
                }
            }
            self.setPendingInvitation(id, false);
            self.finishAction(succeeded, done);
        }));
}

void PeopleAccessStore::revoke(WorkspaceInvitation invitation, Completion done) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (isRetired_ || !canRevoke(invitation))
        return finishAction(false, done);
    setPendingInvitation(invitation.id, true);
    changes_.set(actionError_, std::nullopt, Aspect::errors);

    // Optimistic: the row leaves the list at once. Only this row comes back on failure; rows other
    // actions or reloads brought in meanwhile stay.
    const auto original = findRow(invitations_, invitation.id, &WorkspaceInvitation::id);
    std::optional<std::pair<std::size_t, WorkspaceInvitation>> removed;
    if (original != invitations_.end())
        removed.emplace(static_cast<std::size_t>(original - invitations_.begin()), *original);
    auto rows = invitations_;
    std::erase_if(rows, [&](const WorkspaceInvitation& row) { return row.id == invitation.id; });
    changes_.set(invitations_, std::move(rows), Aspect::invitations);

    const auto identity = invitationOperationKey("revoke", invitation);
    const auto key = invitationOperationKeys_.at(identity);
    background_.add(startTeamAccessWork<InvitationMutationResult>(
        hop_.get(), weak_from_this(),
        [repository = deps_.repository.pointer(), workspaceID = deps_.workspaceID,
         id = invitation.id, version = invitation.version, key](std::stop_token stop) {
            return repository->revokeInvitation(workspaceID, id, version, key, stop);
        },
        [id = invitation.id, identity, removed, done](
            PeopleAccessStore& self, TeamAccessOutcome<InvitationMutationResult> outcome) {
            const bool matches = outcome.value && outcome.value->invitation.id == id;
            if (!self.isRetired_) {
                if (matches) {
                    self.invitationOperationKeys_.erase(identity);
                } else {
                    if (removed && findRow(self.invitations_, id, &WorkspaceInvitation::id) ==
                                       self.invitations_.end()) {
                        auto rows = self.invitations_;
                        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(
                                                       std::min(removed->first, rows.size())),
                                    removed->second);
                        self.changes_.set(self.invitations_, std::move(rows), Aspect::invitations);
                    }
                    self.changes_.set(
                        self.actionError_,
                        outcome.error ? outcome.error : InviteError(Code::malformedResponse),
                        Aspect::errors);
                    if (outcome.error && outcome.error->requiresRefresh())
                        self.refresh();
                }
            }
            self.setPendingInvitation(id, false);
            self.finishAction(matches, done);
        }));
}

void PeopleAccessStore::changeRole(WorkspaceRosterMember member, WorkspaceRole role,
                                   Completion done) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto roles = assignableRoles(member);
    if (isRetired_ || !canChangeRole(member) ||
        std::find(roles.begin(), roles.end(), role) == roles.end())
        return finishAction(false, done);
    runMemberAction(MemberAction::changeRole, member, role, std::move(done));
}

void PeopleAccessStore::remove(WorkspaceRosterMember member, Completion done) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (isRetired_ || !canRemove(member))
        return finishAction(false, done);
    runMemberAction(MemberAction::remove, member, std::nullopt, std::move(done));
}

void PeopleAccessStore::suspend(WorkspaceRosterMember member, Completion done) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (isRetired_ || !canSuspend(member))
        return finishAction(false, done);
    runMemberAction(MemberAction::suspend, member, std::nullopt, std::move(done));
}

void PeopleAccessStore::runMemberAction(MemberAction action, const WorkspaceRosterMember& member,
                                        std::optional<WorkspaceRole> role, Completion done) {
    const auto id = member.membershipID;
    setPendingMember(id, true);
    changes_.set(actionError_, std::nullopt, Aspect::errors);

    // The touched row as it was, and where; the optimistic row put in its place (none: removed).
    std::optional<std::pair<std::size_t, WorkspaceRosterMember>> original;
    std::optional<WorkspaceRosterMember> optimistic;
    auto rows = members_;
    if (auto it = findRow(rows, id, &WorkspaceRosterMember::membershipID); it != rows.end())
        original.emplace(static_cast<std::size_t>(it - rows.begin()), *it);
    if (action == MemberAction::remove) {
        std::erase_if(rows,
                      [&](const WorkspaceRosterMember& row) { return row.membershipID == id; });
    } else {
        optimistic = member;
        if (action == MemberAction::changeRole)
            optimistic->role = *role;
        else
            optimistic->status = WorkspaceMembershipStatus::suspended;
        if (auto it = findRow(rows, id, &WorkspaceRosterMember::membershipID); it != rows.end())
            *it = *optimistic;
    }
    changes_.set(members_, std::move(rows), Aspect::members);

    const std::string_view word = action == MemberAction::changeRole ? "role"
                                  : action == MemberAction::remove   ? "remove"
                                                                     : "suspend";
    const auto identity = memberOperationKey(word, member, role);
    const auto key = memberOperationKeys_.at(identity);
    background_.add(startTeamAccessWork<MemberMutationResult>(
        hop_.get(), weak_from_this(),
        [repository = deps_.repository.pointer(), workspaceID = deps_.workspaceID, id,
         version = member.membershipVersion, action, role, key](std::stop_token stop) {
            switch (action) {
                case MemberAction::changeRole:
                    return repository->updateMemberRole(workspaceID, id, *role, version, key, stop);
                case MemberAction::remove:
                    return repository->removeMember(workspaceID, id, version, key, stop);
                case MemberAction::suspend:
                    break;
            }
            return repository->suspendMember(workspaceID, id, version, key, stop);
        },
        [id, action, identity, original, optimistic, done](
            PeopleAccessStore& self, TeamAccessOutcome<MemberMutationResult> outcome) {
            const bool matches = outcome.value && outcome.value->member.membershipID == id;
            if (!self.isRetired_) {
                if (outcome.value && (matches || action != MemberAction::remove))
                    self.memberOperationKeys_.erase(identity);
                auto rows = self.members_;
                const auto current = findRow(rows, id, &WorkspaceRosterMember::membershipID);
                if (matches) {
                    if (action != MemberAction::remove && current != rows.end())
                        *current = outcome.value->member;
                } else if (original) {
                    // Put back only the touched row, and only if it still shows this action's
                    // optimistic change.
                    if (action == MemberAction::remove && current == rows.end())
                        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(
                                                       std::min(original->first, rows.size())),
                                    original->second);
                    else if (action != MemberAction::remove && current != rows.end() &&
                             *current == *optimistic)
                        *current = original->second;
                }
                self.changes_.set(self.members_, std::move(rows), Aspect::members);
                if (!matches) {
                    self.changes_.set(
                        self.actionError_,
                        outcome.error ? outcome.error : InviteError(Code::malformedResponse),
                        Aspect::errors);
                    if (outcome.error && outcome.error->requiresRefresh())
                        self.refresh();
                }
            }
            self.setPendingMember(id, false);
            self.finishAction(matches, done);
        }));
}

}  // namespace velnor
