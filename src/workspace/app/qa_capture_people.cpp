#include "workspace/app/qa_capture_people.h"

#include <cstdio>

namespace velnor::qa_capture_people {

namespace {

using namespace std::chrono_literals;

std::string uuid(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "5e0e0000-0000-4000-8000-%012d", n);
    return text;
}

TeamAccessCapabilities everything() {
    TeamAccessCapabilities c;
    c.canViewRoster = c.canViewInvitations = c.canInvite = true;
    c.canResendInvitation = c.canRevokeInvitation = true;
    c.canChangeRoles = c.canRemoveMembers = c.canSuspendMembers = true;
    c.invitableRoles = {WorkspaceRole::member, WorkspaceRole::admin, WorkspaceRole::guest};
    c.assignableRoles = {WorkspaceRole::admin, WorkspaceRole::member, WorkspaceRole::guest};
    return c;
}

WorkspaceRosterMember person(int n, std::string name, std::optional<std::string> email,
                             WorkspaceRole role,
                             WorkspaceMembershipStatus status = WorkspaceMembershipStatus::active) {
    WorkspaceRosterMember m;
    m.membershipID = *TenantID<MembershipScope>::parse(uuid(100 + n));
    m.userID = *TenantID<UserScope>::parse(uuid(n));
    m.displayName = std::move(name);
    m.email = std::move(email);
    m.role = role;
    m.status = status;
    if (role == WorkspaceRole::owner)
        m.capabilities.isLastOwner = true;
    else
        m.capabilities = {.canChangeRole = true,
                          .canRemove = true,
                          .canSuspend = status == WorkspaceMembershipStatus::active};
    return m;
}

class CaptureTeamAccess final : public TeamAccessRepository {
  public:
    explicit CaptureTeamAccess(const Clock& clock) : clock_(clock) {}

    using TeamAccessRepository::listInvitations;
    using TeamAccessRepository::listMembers;

    MemberPage listMembers(const TenantID<WorkspaceScope>&, const std::optional<std::string>&,
                           const RosterFilter&, std::stop_token) override {
        return {{
                    person(1, "Olu Adeyemi", std::string(kSignedInEmail), WorkspaceRole::owner),
                    person(2, "Grace Hopper", "grace@example.com", WorkspaceRole::admin),
                    person(3, "Ann Lee", "ann@example.com", WorkspaceRole::member),
                    person(4, "Bo Chen", std::nullopt, WorkspaceRole::member,
                           WorkspaceMembershipStatus::suspended),
                    person(5, "Dee Park", "dee@contractor.example.com", WorkspaceRole::guest),
                },
                std::nullopt,
                everything(),
                std::nullopt};
    }

    InvitationPage listInvitations(const TenantID<WorkspaceScope>&,
                                   const std::optional<std::string>&, const RosterFilter&,
                                   std::stop_token) override {
        const auto now = clock_.now();
        const auto invitation = [&](int n, std::string email, DeliveryStatus delivery,
                                    std::chrono::hours sentAgo) {
            WorkspaceInvitation i;
            i.id = *TenantID<InvitationScope>::parse(uuid(500 + n));
            i.recipientEmailMasked = email.substr(0, 1) + "***@example.com";
            i.recipientEmail = std::move(email);
            i.role = WorkspaceRole::member;
            i.status = InvitationStatus::pending;
            i.deliveryStatus = delivery;
            i.inviter.displayName = "Grace Hopper";
            i.createdAt = i.lastSentAt = now - sentAgo;
            i.expiresAt = now - sentAgo + std::chrono::hours(24 * 7);
            i.version = 1;
            return i;
        };
        auto waiting = invitation(1, "cy@example.com", DeliveryStatus::delivered, 2h);
        waiting.resendAvailableAt = now + 90s;
        auto bounced = invitation(2, "eli@example.com", DeliveryStatus::bounced, 30h);
        bounced.role = WorkspaceRole::guest;
        return {{waiting, bounced, invitation(3, "fay@example.com", DeliveryStatus::queued, 0h)},
                std::nullopt,
                everything(),
                std::nullopt};
    }

    std::vector<InvitationReceipt> createInvitations(const TenantID<WorkspaceScope>&,
                                                     const std::vector<InvitationInput>& inputs,
                                                     const std::string&, std::stop_token) override {
        std::vector<InvitationReceipt> receipts;
        for (std::size_t i = 0; i < inputs.size(); ++i)
            receipts.push_back(
                {static_cast<std::int64_t>(i), std::nullopt, InvitationReceipt::State::queued});
        return receipts;
    }

    InvitationPreview previewHandoff(const std::string& code, std::stop_token) override {
        InvitationPreview p;
        p.workspaceName = "Acme Research";
        p.inviterDisplayName = "Grace Hopper";
        p.role = WorkspaceRole::member;
        p.recipientEmailMasked = "o***@example.com";
        p.inviteExpiresAt = clock_.now() + std::chrono::hours(48);
        if (code == kMismatchCode) {
            p.recipientEmailMasked = "b***@example.com";
            p.accountMatches = false;
        }
        return p;
    }

    // Nothing the capture shows changes anything.
    InvitationMutationResult resendInvitation(const TenantID<WorkspaceScope>&,
                                              const TenantID<InvitationScope>&, std::int64_t,
                                              const std::string&, std::stop_token) override {
        throw refused();
    }
    InvitationMutationResult revokeInvitation(const TenantID<WorkspaceScope>&,
                                              const TenantID<InvitationScope>&, std::int64_t,
                                              const std::string&, std::stop_token) override {
        throw refused();
    }
    ActiveWorkspaceContext acceptHandoff(const std::string&, const std::string&,
                                         std::stop_token) override {
        throw refused();
    }
    void declineHandoff(const std::string&, const std::string&, std::stop_token) override {
        throw refused();
    }
    MemberMutationResult updateMemberRole(const TenantID<WorkspaceScope>&,
                                          const TenantID<MembershipScope>&, WorkspaceRole,
                                          std::int64_t, const std::string&,
                                          std::stop_token) override {
        throw refused();
    }
    MemberMutationResult suspendMember(const TenantID<WorkspaceScope>&,
                                       const TenantID<MembershipScope>&, std::int64_t,
                                       const std::string&, std::stop_token) override {
        throw refused();
    }
    MemberMutationResult removeMember(const TenantID<WorkspaceScope>&,
                                      const TenantID<MembershipScope>&, std::int64_t,
                                      const std::string&, std::stop_token) override {
        throw refused();
    }

  private:
    static InviteError refused() { return InviteError(InviteError::Code::workspaceUnavailable); }

    const Clock& clock_;
};

}  // namespace

std::shared_ptr<TeamAccessRepository> repository(const Clock& clock) {
    return std::make_shared<CaptureTeamAccess>(clock);
}

}  // namespace velnor::qa_capture_people
