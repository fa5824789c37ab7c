/*
 * Answers permission questions from the rights of the last load, the row passed in and the pending
 * sets; nothing here changes state. The action methods ask the same questions before they start,
 * so a disabled control and a refused call agree. Rights are denied after retirement, so the can-
 * checks then return false.
 */
#include "core/stores/people_access_store.h"

// What the viewer may do to a row, and why not.

namespace velnor {

// Needs the viewer's right, a pending invitation, an expired cooldown and no action running on the
// row. The clock is read on each call, so the answer can change without any notification.
bool PeopleAccessStore::canResend(const WorkspaceInvitation& invitation) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return capabilities_.canResendInvitation && invitation.status == InvitationStatus::pending &&
           !invitation.isResendOnCooldown(deps_.clock.now()) &&
           !pendingInvitationActions_.contains(invitation.id);
}

// The resend cooldown plays no part here: an invitation sent a moment ago can be revoked.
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
        // Rounds up so the wait is not understated: 60 seconds gives 1 minute, 61 gives 2. Below
        // 60 the exact seconds are shown.
        const auto minutes = (*seconds + 59) / 60;
        return "Recently sent — you can resend in about " + std::to_string(minutes) + " minute" +
               (minutes == 1 ? "" : "s") + ".";
    }
    return "Recently sent — you can resend in " + std::to_string(*seconds) + "s.";
}

// The viewer's general right and the row's own must both allow it, and the last owner is excluded
// whatever they say. The pending set is shared by all member actions, so a running removal also
// blocks a role change.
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
    // A member's own list takes precedence when it has entries; otherwise the workspace-wide one
    // applies. Owner and unknown are filtered out of either, so the result can be empty, and
    // changeRole then refuses every role.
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
    // Checked first, so even a viewer with full rights is told why this row is locked.
    if (member.capabilities.isLastOwner)
        return "This is the workspace's only owner. Transfer ownership before changing or "
               "removing this account.";
    // No reason does not mean that an action is allowed: the row's own rights or a pending action
    // can still forbid it.
    if (capabilities_.canChangeRoles || capabilities_.canRemoveMembers)
        return std::nullopt;
    return "Only workspace owners and admins can manage people.";
}

}  // namespace velnor
