#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/platform/concurrency/clock.h"
#include "core/platform/concurrency/main_executor.h"
#include "core/platform/concurrency/observable.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/concurrency/thread_checker.h"
#include "core/services/team_access/team_access_repository.h"
#include "core/stores/store_support.h"
#include "core/stores/team_access_work.h"

namespace velnor {

enum class PeopleAccessAspect {
    members,
    invitations,
    capabilities,
    loading,
    errors,
    pending,
    filter
};

// The people-and-access page of one mounted workspace: the roster and the invitations as two
// server-paged lists, the viewer's capabilities, search and role filter, and the member and
// invitation actions with optimistic updates. Lives on the main executor; background calls hold
// it weakly and stale results are dropped by a generation counter.
class PeopleAccessStore : public std::enable_shared_from_this<PeopleAccessStore> {
  public:
    using Completion = std::function<void(bool succeeded)>;

    static constexpr std::chrono::milliseconds defaultSearchDebounce{280};

    struct Dependencies {
        TenantID<WorkspaceScope> workspaceID;
        Shared<TeamAccessRepository> repository;
        MainExecutor& executor;
        // The resend rules' clock; the wall clock unless another is given.
        const Clock& clock = SystemClock::shared();
        // How long typing must pause before the search reloads; zero or less reloads at once.
        std::chrono::milliseconds searchDebounce = defaultSearchDebounce;
    };

    static std::shared_ptr<PeopleAccessStore> create(Dependencies dependencies);
    PeopleAccessStore(const PeopleAccessStore&) = delete;
    PeopleAccessStore& operator=(const PeopleAccessStore&) = delete;

    [[nodiscard]] ObservationToken observe(std::function<void(PeopleAccessAspect)> callback);
    [[nodiscard]] ObservationToken observe(std::initializer_list<PeopleAccessAspect> aspects,
                                           std::function<void()> callback);

    const std::vector<WorkspaceRosterMember>& members() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return members_;
    }
    const std::vector<WorkspaceInvitation>& invitations() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return invitations_;
    }
    const TeamAccessCapabilities& capabilities() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return capabilities_;
    }
    bool isLoadingMembers() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return isLoadingMembers_;
    }
    bool isLoadingInvitations() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return isLoadingInvitations_;
    }
    const std::optional<InviteError>& loadError() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return loadError_;
    }
    const std::optional<InviteError>& actionError() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return actionError_;
    }
    const std::unordered_set<TenantID<InvitationScope>>& pendingInvitationActions() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return pendingInvitationActions_;
    }
    const std::unordered_set<TenantID<MembershipScope>>& pendingMemberActions() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return pendingMemberActions_;
    }
    const std::optional<std::string>& membersCursor() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return membersCursor_;
    }
    const std::optional<std::string>& invitationsCursor() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return invitationsCursor_;
    }
    const std::string& searchText() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return searchText_;
    }
    const std::optional<WorkspaceRole>& roleFilter() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return roleFilter_;
    }
    bool isRetired() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return isRetired_;
    }

    RosterFilter filter() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return RosterFilter(searchText_, roleFilter_);
    }
    bool hasMoreMembers() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return membersCursor_.has_value();
    }
    bool hasMoreInvitations() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return invitationsCursor_.has_value();
    }
    std::vector<WorkspaceInvitation> pendingInvitations() const;
    bool showsInvitationsSection() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return capabilities_.canViewInvitations;
    }

    void setSearchText(std::string text);
    void setRoleFilter(std::optional<WorkspaceRole> role);

    void refresh();
    // `done` runs on the main thread once the load this refresh starts has ended (applied,
    // superseded or cancelled).
    void refreshAndWait(std::function<void()> done);
    // `done` runs once the pending search debounce, if any, has fired and the first-page load
    // current then, if any, has ended.
    void settle(std::function<void()> done);
    void loadMoreMembers();
    void loadMoreInvitations();
    void applyReceipts(const std::vector<InvitationReceipt>& receipts);
    void cancelInFlightWork();
    void retire();

    // Permissions and texts.
    bool canResend(const WorkspaceInvitation& invitation) const;
    bool canRevoke(const WorkspaceInvitation& invitation) const;
    std::optional<std::string> resendCooldownMessage(const WorkspaceInvitation& invitation) const;
    bool canChangeRole(const WorkspaceRosterMember& member) const;
    bool canRemove(const WorkspaceRosterMember& member) const;
    bool canSuspend(const WorkspaceRosterMember& member) const;
    std::vector<WorkspaceRole> assignableRoles(const WorkspaceRosterMember& member) const;
    std::optional<std::string> disabledReason(const WorkspaceRosterMember& member) const;

    // Actions: false at once (through `done`) when refused; otherwise `done` gets the outcome when
    // the request ends. The row is taken by value: callers pass rows of this store's own lists,
    // which the optimistic change replaces.
    void resend(WorkspaceInvitation invitation, Completion done = {});
    void revoke(WorkspaceInvitation invitation, Completion done = {});
    void changeRole(WorkspaceRosterMember member, WorkspaceRole role, Completion done = {});
    void remove(WorkspaceRosterMember member, Completion done = {});
    void suspend(WorkspaceRosterMember member, Completion done = {});
    void dismissActionError();

    static std::vector<WorkspaceRosterMember> merge(
        const std::vector<WorkspaceRosterMember>& existing,
        const std::vector<WorkspaceRosterMember>& incoming);
    static std::vector<WorkspaceInvitation> mergeInvitations(
        const std::vector<WorkspaceInvitation>& existing,
        const std::vector<WorkspaceInvitation>& incoming);
    static TeamAccessCapabilities mergedCapabilities(const TeamAccessCapabilities& base,
                                                     const TeamAccessCapabilities& invitePage);

  private:
    explicit PeopleAccessStore(Dependencies dependencies);

    struct LoadResult {
        TeamAccessOutcome<MemberPage> members;
        TeamAccessOutcome<InvitationPage> invitations;
    };
    enum class MemberAction { changeRole, remove, suspend };

    void scheduleFilteredReload(bool immediate);
    void applyLoad(std::uint64_t generation, LoadResult result);
    // Releases whoever waits for a load older than `generation` (ended or superseded).
    void releaseLoadWaiters(std::uint64_t generation);
    void releaseDebounceWaiters();
    std::string memberOperationKey(std::string_view action, const WorkspaceRosterMember& member,
                                   std::optional<WorkspaceRole> role);
    std::string invitationOperationKey(std::string_view action,
                                       const WorkspaceInvitation& invitation);
    void runMemberAction(MemberAction action, const WorkspaceRosterMember& member,
                         std::optional<WorkspaceRole> role, Completion done);
    void finishAction(bool succeeded, const Completion& done);
    // A failed action: its error (a refused answer without one is a malformed response) is shown,
    // and a stale list is reloaded.
    void recordActionFailure(const std::optional<InviteError>& error);
    void setPendingInvitation(const TenantID<InvitationScope>& id, bool pending);
    void setPendingMember(const TenantID<MembershipScope>& id, bool pending);

    std::vector<WorkspaceRosterMember> members_;
    std::vector<WorkspaceInvitation> invitations_;
    TeamAccessCapabilities capabilities_ = TeamAccessCapabilities::denied();
    bool isLoadingMembers_ = false;
    bool isLoadingInvitations_ = false;
    std::optional<InviteError> loadError_;
    std::optional<InviteError> actionError_;
    std::unordered_set<TenantID<InvitationScope>> pendingInvitationActions_;
    std::unordered_set<TenantID<MembershipScope>> pendingMemberActions_;
    std::optional<std::string> membersCursor_;
    std::optional<std::string> invitationsCursor_;
    std::string searchText_;
    std::optional<WorkspaceRole> roleFilter_;

    ThreadChecker thread_;
    Dependencies deps_;
    StoreMainHopHandle hop_;
    Observable<PeopleAccessAspect> changes_;
    std::uint64_t generation_ = 0;
    bool isRetired_ = false;
    std::optional<std::uint64_t> debounceTicket_;  // the pending debounce, if any
    std::uint64_t nextDebounceTicket_ = 0;
    std::map<std::string, std::string> memberOperationKeys_;
    std::map<std::string, std::string> invitationOperationKeys_;

    TaskBag background_;  // load-more pages and actions
    Task<void> reloadTask_;
    std::optional<std::uint64_t> loadingGeneration_;  // the first-page load in flight, if any
    std::vector<std::pair<std::uint64_t, std::function<void()>>> loadWaiters_;
    std::vector<std::function<void()>> debounceWaiters_;
};

}  // namespace velnor
