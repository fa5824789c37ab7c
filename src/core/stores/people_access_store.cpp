/*
 * Creates the store, registers observers for either the whole store or chosen aspects, and derives
 * the pending invitations from the stored list.
 */
#include "core/stores/people_access_store.h"

// The people-and-access store: construction, observation and derived lists.

namespace velnor {

// Uses plain new because std::make_shared can't reach the private constructor.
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

// Returns copies in list order. A viewer who may not see invitations gets an empty list, whatever
// rows the store holds.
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

}  // namespace velnor
