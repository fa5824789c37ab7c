/*
 * Runs changes to invitation and member rows: check permission, mark the row pending, clear the
 * last action error, pick an idempotency key, start the repository call, then settle the row when
 * its outcome arrives. Resend leaves the list alone until the answer comes, while revoke and the
 * member actions change it first and undo that on failure. The permission checks read the pending
 * sets, so a row takes one action at a time. Role change, removal and suspension differ only in
 * their checks and then share one path. Public entry points assert the store's thread, and the
 * outcomes return there to touch the same state.
 */
#include "core/stores/people_access_store.h"

#include <algorithm>

#include "core/tenancy/invite_email_normalizer.h"

// Member and invitation actions: optimistic changes, idempotency keys reused on retry, and
// rollback of only the touched row on failure. An outcome that lands after retirement is dropped:
// the retired store belongs to a workspace that was left, and its answer must not change rows,
// errors or reloads there.

namespace velnor {
namespace {

using Aspect = PeopleAccessAspect;
using Code = InviteError::Code;

// Linear search by whichever id field the caller names, so one helper serves both row types. It
// returns end() when no row matches, and callers must test for that before dereferencing.
template <typename Row, typename Id>
typename std::vector<Row>::iterator findRow(std::vector<Row>& rows, const Id& id, Id Row::*field) {
    return std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.*field == id; });
}

}  // namespace

// Builds the identity of one attempt from action, membership, version and role, and makes sure a
// key is stored under it. Removing a member at version 3 gives "remove:", the id, then ":3:-",
// where the dash stands for no role. A changed version or role is a different request and gets its
// own key.
std::string PeopleAccessStore::memberOperationKey(std::string_view action,
                                                  const WorkspaceRosterMember& member,
                                                  std::optional<WorkspaceRole> role) {
    const std::string identity = std::string(action) + ":" + member.membershipID.description() +
                                 ":" + std::to_string(member.membershipVersion) + ":" +
                                 (role ? std::string(enumName(*role)) : "-");
    // try_emplace leaves an existing entry alone, so a retry of a failed attempt finds the key it
    // sent before. Only a new identity gets a fresh key.
    auto [it, inserted] = memberOperationKeys_.try_emplace(identity);
    if (inserted)
        it->second = InviteIdempotencyKey::make();
    return identity;
}

// Works like memberOperationKey, without a role part. The returned identity is what the caller
// later uses to read the key and to erase it after success.
std::string PeopleAccessStore::invitationOperationKey(std::string_view action,
                                                      const WorkspaceInvitation& invitation) {
    const std::string identity = std::string(action) + ":" + invitation.id.description() + ":" +
                                 std::to_string(invitation.version);
    auto [it, inserted] = invitationOperationKeys_.try_emplace(identity);
    if (inserted)
        it->second = InviteIdempotencyKey::make();
    return identity;
}

// Adds or removes the id and notifies only if the set really changed. A late outcome that clears
// an id already dropped by retire() therefore causes no notification.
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

// The completion is optional, and an empty std::function would throw if called, hence the check.
void PeopleAccessStore::finishAction(bool succeeded, const Completion& done) {
    if (done)
        done(succeeded);
}

// A missing error means the answer did carry a value, but for another row, and that is reported as
// a malformed response. Only a real error can ask for a reload; the substituted one does not.
void PeopleAccessStore::recordActionFailure(const std::optional<InviteError>& error) {
    changes_.set(actionError_, error ? error : InviteError(Code::malformedResponse),
                 Aspect::errors);
    if (error && error->requiresRefresh())
        refresh();
}

void PeopleAccessStore::dismissActionError() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    changes_.set(actionError_, std::nullopt, Aspect::errors);
}

void PeopleAccessStore::resend(WorkspaceInvitation invitation, Completion done) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // A refused call reports false at once and leaves actionError_ as it was. A second resend of
    // the same invitation while the first is running ends here, because canResend sees the pending
    // id.
    if (isRetired_ || !canResend(invitation))
        return finishAction(false, done);
    setPendingInvitation(invitation.id, true);
    changes_.set(actionError_, std::nullopt, Aspect::errors);
    // The key must be created before the lookup: at() would throw for an identity that has no
    // entry.
    const auto identity = invitationOperationKey("resend", invitation);
    const auto key = invitationOperationKeys_.at(identity);
    // Actions are held in background_, apart from reloadTask_, so a refresh that replaces the
    // running load does not stop them.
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
                    // The key is dropped only once the request has succeeded. After a failure it
                    // stays, so another try at the same version repeats the same key.
                    self.invitationOperationKeys_.erase(identity);
                    auto rows = self.invitations_;
                    // A reload may have taken the row out of the list in the meantime. The answer
                    // is then not inserted, since the row may no longer fit the current filter.
                    if (auto it = findRow(rows, id, &WorkspaceInvitation::id); it != rows.end()) {
                        *it = outcome.value->invitation;
                        self.changes_.set(self.invitations_, std::move(rows), Aspect::invitations);
                    }
                } else {
                    self.recordActionFailure(outcome.error);
                }
            }
            // Pending is cleared before the completion runs, so a callback that starts another
            // action on this row is not refused as still busy. Both steps also happen after
            // retirement, so the caller still hears the result.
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
    // Index and copy are taken before the list is replaced, because the iterator points into the
    // old contents. It stays empty if the invitation was not listed; the request is still sent,
    // but there is nothing to restore.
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
            // A revocation counts as done only if the answer names this invitation. A value for
            // another id takes the failure path, so the row is restored and the key kept.
            const bool matches = outcome.value && outcome.value->invitation.id == id;
            if (!self.isRetired_) {
                if (matches) {
                    self.invitationOperationKeys_.erase(identity);
                } else {
                    // If a reload already brought the invitation back, inserting the saved copy
                    // would list it twice, so the row is restored only when absent.
                    if (removed && findRow(self.invitations_, id, &WorkspaceInvitation::id) ==
                                       self.invitations_.end()) {
                        auto rows = self.invitations_;
                        // The list may have shrunk since the removal, so the position is clamped.
                        // A row taken from index 4 goes to index 2, the end, when only two rows
                        // are left.
                        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(
                                                       std::min(removed->first, rows.size())),
                                    removed->second);
                        self.changes_.set(self.invitations_, std::move(rows), Aspect::invitations);
                    }
                    self.recordActionFailure(outcome.error);
                }
            }
            self.setPendingInvitation(id, false);
            self.finishAction(matches, done);
        }));
}

void PeopleAccessStore::changeRole(WorkspaceRosterMember member, WorkspaceRole role,
                                   Completion done) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // The role must be among those assignableRoles offers. That list leaves out owner, so
    // ownership cannot be handed over through this call.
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

// Shared path of the three member actions; the callers have already checked permission. For
// changeRole the role must hold a value, as it is dereferenced both here and in the request; the
// other two pass none.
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
        // The optimistic row is built from the caller's copy of the member, not from the listed
        // row. It is kept for the outcome, which compares against it to tell whether the list
        // still shows this change.
        optimistic = member;
        if (action == MemberAction::changeRole)
            optimistic->role = *role;
        else
            optimistic->status = WorkspaceMembershipStatus::suspended;
        // A member who is not in the loaded list is not added; the request goes out all the same.
        if (auto it = findRow(rows, id, &WorkspaceRosterMember::membershipID); it != rows.end())
            *it = *optimistic;
    }
    changes_.set(members_, std::move(rows), Aspect::members);

    // The word becomes part of the identity, so two different actions on the same member and
    // version do not share a key.
    const std::string_view word = action == MemberAction::changeRole ? "role"
                                  : action == MemberAction::remove   ? "remove"
                                                                     : "suspend";
    const auto identity = memberOperationKey(word, member, role);
    const auto key = memberOperationKeys_.at(identity);
    background_.add(startTeamAccessWork<MemberMutationResult>(
        hop_.get(), weak_from_this(),
        [repository = deps_.repository.pointer(), workspaceID = deps_.workspaceID, id,
         version = member.membershipVersion, action, role, key](std::stop_token stop) {
            // The suspend case leaves the switch and reaches the return below it, so every action
            // ends in exactly one repository call.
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
                // A removal keeps its key unless the answer names this member. A role change or
                // suspension gives its key up for any answer that carries a value.
                if (outcome.value && (matches || action != MemberAction::remove))
                    self.memberOperationKeys_.erase(identity);
                // The outcome works on the list as it is now, not on the one captured at the
                // start, so changes made while the request ran are kept.
                auto rows = self.members_;
                const auto current = findRow(rows, id, &WorkspaceRosterMember::membershipID);
                if (matches) {
                    // The server's row replaces the optimistic one and brings its own version,
                    // which the next action uses for its request and its key identity.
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
                // The rollback is published before the failure is recorded, because recording it
                // may start a refresh.
                if (!matches) {
                    self.recordActionFailure(outcome.error);
                }
            }
            self.setPendingMember(id, false);
            self.finishAction(matches, done);
        }));
}

}  // namespace velnor
