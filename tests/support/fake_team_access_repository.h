#pragma once

// A scriptable TeamAccessRepository for store tests: each operation runs the handler the test set
// (on the store's worker thread) and records its call.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/services/team_access/team_access_repository.h"

namespace velnor::testing {

class FakeTeamAccessRepository final : public TeamAccessRepository {
  public:
    struct Call {
        std::string operation;
        std::string key;  // idempotency key, or the cursor of a listing
        std::optional<RosterFilter> filter;
    };

    std::function<MemberPage(const std::optional<std::string>&, const RosterFilter&)> onListMembers;
    std::function<InvitationPage(const std::optional<std::string>&, const RosterFilter&)>
        onListInvitations;
    std::function<std::vector<InvitationReceipt>(const std::vector<InvitationInput>&)> onCreate;
    std::function<InvitationMutationResult(const TenantID<InvitationScope>&)> onInvitationAction;
    std::function<MemberMutationResult(const TenantID<MembershipScope>&)> onMemberAction;
    std::function<InvitationPreview()> onPreview;
    std::function<ActiveWorkspaceContext()> onAccept;
    std::function<void()> onDecline;

    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::size_t count(const std::string& operation) const {
        std::size_t n = 0;
        for (const auto& call : calls())
            n += call.operation == operation;
        return n;
    }
    // The idempotency keys `operation` was called with, in call order.
    std::vector<std::string> keys(const std::string& operation) const {
        std::vector<std::string> out;
        for (const auto& call : calls())
            if (call.operation == operation)
                out.push_back(call.key);
        return out;
    }

    using TeamAccessRepository::listInvitations;
    using TeamAccessRepository::listMembers;

    MemberPage listMembers(const TenantID<WorkspaceScope>&, const std::optional<std::string>& cursor,
                           const RosterFilter& filter, std::stop_token) override {
        record({"listMembers", cursor.value_or(""), filter});
        return run(onListMembers, cursor, filter);
    }
    InvitationPage listInvitations(const TenantID<WorkspaceScope>&,
                                   const std::optional<std::string>& cursor,
                                   const RosterFilter& filter, std::stop_token) override {
        record({"listInvitations", cursor.value_or(""), filter});
        return run(onListInvitations, cursor, filter);
    }
    std::vector<InvitationReceipt> createInvitations(const TenantID<WorkspaceScope>&,
                                                     const std::vector<InvitationInput>& inputs,
                                                     const std::string& key,
                                                     std::stop_token) override {
        record({"create", key, std::nullopt});
        return run(onCreate, inputs);
    }
    InvitationMutationResult resendInvitation(const TenantID<WorkspaceScope>&,
                                              const TenantID<InvitationScope>& id, std::int64_t,
                                              const std::string& key, std::stop_token) override {
        record({"resend", key, std::nullopt});
        return run(onInvitationAction, id);
    }
    InvitationMutationResult revokeInvitation(const TenantID<WorkspaceScope>&,
                                              const TenantID<InvitationScope>& id, std::int64_t,
                                              const std::string& key, std::stop_token) override {
        record({"revoke", key, std::nullopt});
        return run(onInvitationAction, id);
    }
    InvitationPreview previewHandoff(const std::string& code, std::stop_token) override {
        record({"preview", code, std::nullopt});
        return run(onPreview);
    }
    ActiveWorkspaceContext acceptHandoff(const std::string&, const std::string& key,
                                         std::stop_token) override {
        record({"accept", key, std::nullopt});
        return run(onAccept);
    }
    void declineHandoff(const std::string&, const std::string& key, std::stop_token) override {
        record({"decline", key, std::nullopt});
        run(onDecline);
    }
    MemberMutationResult updateMemberRole(const TenantID<WorkspaceScope>&,
                                          const TenantID<MembershipScope>& id, WorkspaceRole,
                                          std::int64_t, const std::string& key,
                                          std::stop_token) override {
        record({"role", key, std::nullopt});
        return run(onMemberAction, id);
    }
    MemberMutationResult suspendMember(const TenantID<WorkspaceScope>&,
                                       const TenantID<MembershipScope>& id, std::int64_t,
                                       const std::string& key, std::stop_token) override {
        record({"suspend", key, std::nullopt});
        return run(onMemberAction, id);
    }
    MemberMutationResult removeMember(const TenantID<WorkspaceScope>&,
                                      const TenantID<MembershipScope>& id, std::int64_t,
                                      const std::string& key, std::stop_token) override {
        record({"remove", key, std::nullopt});
        return run(onMemberAction, id);
    }

  private:
    void record(Call call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    template <typename F, typename... Args>
    static auto run(const F& handler, Args&&... args)
        -> decltype(handler(std::forward<Args>(args)...)) {
        if (!handler)
            throw InviteError(InviteError::Code::unknown);
        return handler(std::forward<Args>(args)...);
    }

    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

}  // namespace velnor::testing
