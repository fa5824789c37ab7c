/*
 * Combines a newly loaded page with the rows already held, and the rights reported by the two
 * first pages. Existing rows keep their order, newer versions replace them in place and unknown
 * rows go to the end. The paging methods use the row merges and applyLoad uses the rights merge.
 */
#include "core/stores/people_access_store.h"

#include <algorithm>
#include <unordered_map>

// Pure merges of pages into the lists the store holds: no state, never throw.

namespace velnor {

// Rows are matched by user rather than membership, so a user whose membership id changed still has
// one row.
std::vector<WorkspaceRosterMember> PeopleAccessStore::merge(
    const std::vector<WorkspaceRosterMember>& existing,
    const std::vector<WorkspaceRosterMember>& incoming) {
    std::vector<WorkspaceRosterMember> result = existing;
    std::unordered_map<TenantID<UserScope>, std::size_t> index;
    for (std::size_t i = 0; i < result.size(); ++i)
        index.try_emplace(result[i].userID, i);  // a repeated user: the first row is the one
    for (const auto& row : incoming) {
        if (const auto it = index.find(row.userID); it != index.end()) {
            // Equal versions replace too, so the later answer wins: with version 3 held, an
            // incoming 3 or 4 is taken and a 2 is ignored.
            if (row.membershipVersion >= result[it->second].membershipVersion)
                result[it->second] = row;
        } else {
            // The size before push_back is the index the new row will get. Recording it lets a
            // repeat within the same page find this row instead of adding another.
            index.emplace(row.userID, result.size());
            result.push_back(row);
        }
    }
    return result;
}

// The same merge keyed by invitation id, with the same version rule.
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

// Invitation rights are granted if either page grants them. Fields not named here, such as
// canChangeRoles, come from base alone.
TeamAccessCapabilities PeopleAccessStore::mergedCapabilities(
    const TeamAccessCapabilities& base, const TeamAccessCapabilities& invitePage) {
    TeamAccessCapabilities merged = base;
    merged.canViewInvitations = base.canViewInvitations || invitePage.canViewInvitations;
    merged.canInvite = base.canInvite || invitePage.canInvite;
    merged.canResendInvitation = base.canResendInvitation || invitePage.canResendInvitation;
    merged.canRevokeInvitation = base.canRevokeInvitation || invitePage.canRevokeInvitation;
    if (!invitePage.invitableRoles.empty())
        merged.invitableRoles = invitePage.invitableRoles;
    // The stricter limit wins: 50 and 20 give 20.
    merged.maximumBatchSize = std::min(base.maximumBatchSize, invitePage.maximumBatchSize);
    return merged;
}

}  // namespace velnor
