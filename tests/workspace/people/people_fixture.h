#pragma once

// The people views over the real stores: a workspace store with a roster store attached, both
// over a scripted team-access repository, in virtual time.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/stores/people_access_store.h"
#include "core/stores/workspace/workspace_team_access_store.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/support/fake_team_access_repository.h"

namespace velnor::testing_people {

using namespace std::chrono_literals;

inline TeamAccessCapabilities everything() {
    TeamAccessCapabilities c;
    c.canViewRoster = c.canViewInvitations = c.canInvite = true;
    c.canResendInvitation = c.canRevokeInvitation = true;
    c.canChangeRoles = c.canRemoveMembers = c.canSuspendMembers = true;
    c.invitableRoles = {WorkspaceRole::member, WorkspaceRole::admin, WorkspaceRole::guest};
    c.assignableRoles = {WorkspaceRole::admin, WorkspaceRole::member, WorkspaceRole::guest};
    c.maximumBatchSize = 20;
    return c;
}

inline std::string uuidText(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return text;
}

inline WorkspaceRosterMember member(int n, std::string name,
                                    WorkspaceRole role = WorkspaceRole::member) {
    WorkspaceRosterMember m;
    m.membershipID = *TenantID<MembershipScope>::parse(uuidText(1000 + n));
    m.userID = *TenantID<UserScope>::parse(uuidText(n));
    m.displayName = std::move(name);
    m.email = "person" + std::to_string(n) + "@example.com";
    m.role = role;
    m.status = WorkspaceMembershipStatus::active;
    m.capabilities = {.canChangeRole = true, .canRemove = true, .canSuspend = true};
    return m;
}

inline WorkspaceInvitation invitation(int n, std::string email = "bob@example.com") {
    WorkspaceInvitation i;
    i.id = *TenantID<InvitationScope>::parse(uuidText(5000 + n));
    i.recipientEmail = std::move(email);
    i.recipientEmailMasked = "b***@example.com";
    i.role = WorkspaceRole::member;
    i.status = InvitationStatus::pending;
    i.deliveryStatus = DeliveryStatus::delivered;
    i.version = 1;
    return i;
}

// The batches the repository was asked to create. It is asked on a worker while the test reads
// on the main thread, so both go through the lock and the test reads a copy.
class RecordedBatches {
  public:
    void add(const std::vector<InvitationInput>& batch) {
        std::lock_guard lock(mutex_);
        batches_.push_back(batch);
    }
    std::vector<std::vector<InvitationInput>> get() const {
        std::lock_guard lock(mutex_);
        return batches_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::vector<InvitationInput>> batches_;
};

// No load and no action of the roster store runs.
inline bool isIdle(const PeopleAccessStore& people) {
    return !people.isLoadingMembers() && !people.isLoadingInvitations() &&
           people.pendingMemberActions().empty() && people.pendingInvitationActions().empty();
}

struct PeopleFixture : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<testing::FakeTeamAccessRepository> repository =
        std::make_shared<testing::FakeTeamAccessRepository>();
    std::shared_ptr<WorkspaceStore> workspace = makeStore();
    TenantID<WorkspaceScope> workspaceID{Uuid::random()};
    std::shared_ptr<PeopleAccessStore> people;
    std::shared_ptr<WorkspaceTeamAccessStore> teamAccess =
        WorkspaceTeamAccessStore::over(workspace);

    std::vector<WorkspaceRosterMember> members{member(1, "Ann"), member(2, "Bo")};
    std::vector<WorkspaceInvitation> invitations{invitation(1)};
    TeamAccessCapabilities capabilities = everything();

    PeopleFixture() {
        repository->onListMembers = [this](const auto&, const auto&) {
            return MemberPage{members, std::nullopt, capabilities, std::nullopt};
        };
        repository->onListInvitations = [this](const auto&, const auto&) {
            return InvitationPage{invitations, std::nullopt, capabilities, std::nullopt};
        };
        people = PeopleAccessStore::create({.workspaceID = workspaceID,
                                            .repository = repository,
                                            .executor = executor,
                                            .clock = executor.clock(),
                                            .searchDebounce = 0ms});
        workspace->setTeamAccessRepository(repository);
        workspace->setTeamAccessWorkspaceID(workspaceID);
        workspace->setPeopleAccess(people);
    }
    // The team-access view holds the workspace store, which holds the roster store: all three go
    // before the workers they released are waited for, since those read `members` and
    // `invitations` through the repository.
    ~PeopleFixture() override {
        teamAccess.reset();
        people.reset();
        workspace.reset();
        joinAbandonedWorkers();
    }

    // Until no load and no action of the roster store runs.
    void settle() {
        ASSERT_TRUE(executor.runUntil([&] { return isIdle(*people); }));
    }
    void load() {
        people->refresh();
        settle();
    }
};

}  // namespace velnor::testing_people
