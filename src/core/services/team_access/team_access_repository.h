/*
 * Defines the interface through which callers list, invite and change workspace members, plus an
 * implementation that refuses everything. The pure virtual methods are the contract; two
 * non-virtual overloads only add an empty filter and forward to the virtual listing of the same
 * name. The refusing class keeps no state and gets its error from a single private factory, so
 * callers can hold a repository in every case and handle its refusal as an ordinary InviteError.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/models/tenant_id.h"
#include "core/tenancy/active_workspace_context.h"
#include "core/tenancy/invite_error.h"
#include "core/tenancy/team_access_records.h"

namespace velnor {

// The team-access server calls. Every call blocks, honours `stop` (CancelledError) and throws
// InviteError on failure; callers must still be ready for any other error. Mutations carry the
// caller's idempotency key or expected version; a repeated key is answered, not acted on again.
class TeamAccessRepository {
  public:
    // Virtual so that an implementation can be destroyed through a pointer to this interface.
    virtual ~TeamAccessRepository() = default;

    // An implementation that overrides this hides the three-argument overload below, since C++
    // name lookup stops at the derived class. It needs a using-declaration for listMembers to keep
    // the short form callable on its own type.
    virtual MemberPage listMembers(const TenantID<WorkspaceScope>& workspaceID,
                                   const std::optional<std::string>& cursor,
                                   const RosterFilter& filter, std::stop_token stop) = 0;
    // The same hiding applies here, so implementations need a using-declaration for
    // listInvitations as well.
    virtual InvitationPage listInvitations(const TenantID<WorkspaceScope>& workspaceID,
                                           const std::optional<std::string>& cursor,
                                           const RosterFilter& filter, std::stop_token stop) = 0;
    // One idempotency key covers the whole batch, not each input. A caller that repeats the call
    // should therefore pass the same inputs with the same key.
    virtual std::vector<InvitationReceipt> createInvitations(
        const TenantID<WorkspaceScope>& workspaceID, const std::vector<InvitationInput>& inputs,
        const std::string& idempotencyKey, std::stop_token stop) = 0;
    // Workspace and invitation IDs are different TenantID types, so the compiler tells them apart.
    // The expected version is the one the caller last saw, and the key belongs to this one action.
    virtual InvitationMutationResult resendInvitation(
        const TenantID<WorkspaceScope>& workspaceID,
        const TenantID<InvitationScope>& invitationID, std::int64_t expectedVersion,
        const std::string& idempotencyKey, std::stop_token stop) = 0;
    // Takes the same parameter types as resendInvitation, so the compiler will not notice if one
    // is called in place of the other; a key used for one should not be reused for the other.
    virtual InvitationMutationResult revokeInvitation(
        const TenantID<WorkspaceScope>& workspaceID,
        const TenantID<InvitationScope>& invitationID, std::int64_t expectedVersion,
        const std::string& idempotencyKey, std::stop_token stop) = 0;
    // The hand-off calls are addressed by a code alone and take no workspace ID. The preview has
    // no idempotency key because it is a read, unlike accepting and declining.
    virtual InvitationPreview previewHandoff(const std::string& code, std::stop_token stop) = 0;
    // The result is the caller's way to learn which workspace was joined, as none is passed in.
    virtual ActiveWorkspaceContext acceptHandoff(const std::string& code,
                                                 const std::string& idempotencyKey,
                                                 std::stop_token stop) = 0;
    // Returns nothing, so a normal return is the only sign of success.
    virtual void declineHandoff(const std::string& code, const std::string& idempotencyKey,
                                std::stop_token stop) = 0;
    // Members are addressed by membership ID, not by a user ID. The role and the expected version
    // travel together, so the change is tied to the state of the membership the caller based it
    // on.
    virtual MemberMutationResult updateMemberRole(const TenantID<WorkspaceScope>& workspaceID,
                                                  const TenantID<MembershipScope>& membershipID,
                                                  WorkspaceRole role, std::int64_t expectedVersion,
                                                  const std::string& idempotencyKey,
                                                  std::stop_token stop) = 0;
    // Has the same parameter types as removeMember, so a mix-up of the two compiles without
    // complaint.
    virtual MemberMutationResult suspendMember(const TenantID<WorkspaceScope>& workspaceID,
                                               const TenantID<MembershipScope>& membershipID,
                                               std::int64_t expectedVersion,
                                               const std::string& idempotencyKey,
                                               std::stop_token stop) = 0;
    virtual MemberMutationResult removeMember(const TenantID<WorkspaceScope>& workspaceID,
                                              const TenantID<MembershipScope>& membershipID,
                                              std::int64_t expectedVersion,
                                              const std::string& idempotencyKey,
                                              std::stop_token stop) = 0;

    // Not virtual: the four arguments select the virtual overload, so the call reaches the
    // implementation and does not recurse. Implementations have only the filtered form to write.
    MemberPage listMembers(const TenantID<WorkspaceScope>& workspaceID,
                           const std::optional<std::string>& cursor, std::stop_token stop) {
        return listMembers(workspaceID, cursor, RosterFilter::none(), std::move(stop));
    }
    InvitationPage listInvitations(const TenantID<WorkspaceScope>& workspaceID,
                                   const std::optional<std::string>& cursor,
                                   std::stop_token stop) {
        return listInvitations(workspaceID, cursor, RosterFilter::none(), std::move(stop));
    }
};

// Refuses every call with `workspaceUnavailable` and sends nothing: the stand-in where no
// repository of the workspace exists.
class UnavailableTeamAccessRepository final : public TeamAccessRepository {
  public:
    using TeamAccessRepository::listInvitations;
    using TeamAccessRepository::listMembers;

    // The parameters are unnamed because none is looked at. That includes the stop token: a call
    // already cancelled still ends with workspaceUnavailable, not CancelledError.
    MemberPage listMembers(const TenantID<WorkspaceScope>&, const std::optional<std::string>&,
                           const RosterFilter&, std::stop_token) override {
        throw unavailable();
    }
    InvitationPage listInvitations(const TenantID<WorkspaceScope>&,
                                   const std::optional<std::string>&, const RosterFilter&,
                                   std::stop_token) override {
        throw unavailable();
    }
    // Throws for an empty list of inputs as well, so no empty list of receipts can pass for a
    // success.
    std::vector<InvitationReceipt> createInvitations(const TenantID<WorkspaceScope>&,
                                                     const std::vector<InvitationInput>&,
                                                     const std::string&, std::stop_token) override {
        throw unavailable();
    }
    InvitationMutationResult resendInvitation(const TenantID<WorkspaceScope>&,
                                              const TenantID<InvitationScope>&, std::int64_t,
                                              const std::string&, std::stop_token) override {
        throw unavailable();
    }
    InvitationMutationResult revokeInvitation(const TenantID<WorkspaceScope>&,
                                              const TenantID<InvitationScope>&, std::int64_t,
                                              const std::string&, std::stop_token) override {
        throw unavailable();
    }
    InvitationPreview previewHandoff(const std::string&, std::stop_token) override {
        throw unavailable();
    }
    ActiveWorkspaceContext acceptHandoff(const std::string&, const std::string&,
                                         std::stop_token) override {
        throw unavailable();
    }
    // Throwing matters most here, since a void method that merely did nothing would look like a
    // completed decline.
    void declineHandoff(const std::string&, const std::string&, std::stop_token) override {
        throw unavailable();
    }
    MemberMutationResult updateMemberRole(const TenantID<WorkspaceScope>&,
                                          const TenantID<MembershipScope>&, WorkspaceRole,
                                          std::int64_t, const std::string&,
                                          std::stop_token) override {
        throw unavailable();
    }
    MemberMutationResult suspendMember(const TenantID<WorkspaceScope>&,
                                       const TenantID<MembershipScope>&, std::int64_t,
                                       const std::string&, std::stop_token) override {
        throw unavailable();
    }
    MemberMutationResult removeMember(const TenantID<WorkspaceScope>&,
                                      const TenantID<MembershipScope>&, std::int64_t,
                                      const std::string&, std::stop_token) override {
        throw unavailable();
    }

  private:
    // Returns the error and leaves the throw to the caller. With the throw written in each
    // override, the compiler sees that control does not reach the end, and methods with a result
    // need no dummy return value.
    static InviteError unavailable() { return InviteError(InviteError::Code::workspaceUnavailable); }
};

}  // namespace velnor
