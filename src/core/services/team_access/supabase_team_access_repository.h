#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/services/team_access/access_token_providers.h"
#include "core/services/team_access/team_access_repository.h"
#include "core/services/team_access/team_access_transport.h"

namespace velnor {

// The team-access repository over the edge functions "invitations-admin" (rosters, invitations,
// member changes) and "invitations-handoff" (invitation hand-offs).
//
// Every call draws one request ID, takes a token, sends once and, after a 401, once more with a
// force-refreshed token, or without a forced refresh with the current token asked for again (same
// request ID, key and body). A failed answer's error envelope decides
// the error; a success that does not decode, or that names another record than the one acted on,
// is `malformedResponse`.
class SupabaseTeamAccessRepository final : public TeamAccessRepository {
  public:
    using RequestIDProvider = std::function<std::string()>;

    SupabaseTeamAccessRepository(std::shared_ptr<TeamAccessTransport> transport,
                                 std::shared_ptr<AccessTokenProviding> tokens,
                                 RequestIDProvider requestIDProvider = makeEdgeFunctionRequestID,
                                 ForcedRefresh forcedRefresh = ForcedRefresh::available);

    // Percent-encodes (UTF-8, upper-case hex) everything but letters, marks, numbers, "-" and "_".
    static std::string encodedPathSegment(std::string_view segment);
    // The error of a failed answer, from its envelope or else its status.
    static InviteError decodeError(const TeamAccessHTTPResponse& response,
                                   const std::string& requestID);

    using TeamAccessRepository::listInvitations;
    using TeamAccessRepository::listMembers;

    MemberPage listMembers(const TenantID<WorkspaceScope>& workspaceID,
                           const std::optional<std::string>& cursor, const RosterFilter& filter,
                           std::stop_token stop) override;
    InvitationPage listInvitations(const TenantID<WorkspaceScope>& workspaceID,
                                   const std::optional<std::string>& cursor,
                                   const RosterFilter& filter, std::stop_token stop) override;
    std::vector<InvitationReceipt> createInvitations(const TenantID<WorkspaceScope>& workspaceID,
                                                     const std::vector<InvitationInput>& inputs,
                                                     const std::string& idempotencyKey,
                                                     std::stop_token stop) override;
    InvitationMutationResult resendInvitation(const TenantID<WorkspaceScope>& workspaceID,
                                              const TenantID<InvitationScope>& invitationID,
                                              std::int64_t expectedVersion,
                                              const std::string& idempotencyKey,
                                              std::stop_token stop) override;
    InvitationMutationResult revokeInvitation(const TenantID<WorkspaceScope>& workspaceID,
                                              const TenantID<InvitationScope>& invitationID,
                                              std::int64_t expectedVersion,
                                              const std::string& idempotencyKey,
                                              std::stop_token stop) override;
    InvitationPreview previewHandoff(const std::string& code, std::stop_token stop) override;
    ActiveWorkspaceContext acceptHandoff(const std::string& code, const std::string& idempotencyKey,
                                         std::stop_token stop) override;
    void declineHandoff(const std::string& code, const std::string& idempotencyKey,
                        std::stop_token stop) override;
    MemberMutationResult updateMemberRole(const TenantID<WorkspaceScope>& workspaceID,
                                          const TenantID<MembershipScope>& membershipID,
                                          WorkspaceRole role, std::int64_t expectedVersion,
                                          const std::string& idempotencyKey,
                                          std::stop_token stop) override;
    MemberMutationResult suspendMember(const TenantID<WorkspaceScope>& workspaceID,
                                       const TenantID<MembershipScope>& membershipID,
                                       std::int64_t expectedVersion,
                                       const std::string& idempotencyKey,
                                       std::stop_token stop) override;
    MemberMutationResult removeMember(const TenantID<WorkspaceScope>& workspaceID,
                                      const TenantID<MembershipScope>& membershipID,
                                      std::int64_t expectedVersion,
                                      const std::string& idempotencyKey,
                                      std::stop_token stop) override;

  private:
    using Method = TeamAccessHTTPRequest::Method;
    using Function = TeamAccessHTTPRequest::FunctionSlug;
    using Decoder = std::function<void(const std::string& body)>;

    // The shared road; `decode` consumes the answer's bytes (it stores its result itself).
    void perform(Method method, Function function, std::string path,
                 std::vector<Url::QueryItem> query, std::optional<std::string> idempotencyKey,
                 std::optional<std::string> body, const Decoder& decode, std::stop_token stop);
    // `perform` with the answer decoded as `Result`; `check`, if set, may refuse a decoded answer.
    template <typename Result>
    Result performDecoding(Method method, Function function, std::string path,
                           std::vector<Url::QueryItem> query,
                           std::optional<std::string> idempotencyKey,
                           std::optional<std::string> body, std::stop_token stop,
                           const std::function<void(const Result&)>& check = {});
    // A change to one membership at `pathSuffix` below it; the answer must name that membership.
    MemberMutationResult memberChange(Method method, const TenantID<WorkspaceScope>& workspaceID,
                                      const TenantID<MembershipScope>& membershipID,
                                      std::string_view pathSuffix,
                                      const std::string& idempotencyKey, const Json& body,
                                      std::stop_token stop);
    MemberMutationResult memberAction(const TenantID<WorkspaceScope>& workspaceID,
                                      const TenantID<MembershipScope>& membershipID,
                                      std::string_view action, std::int64_t expectedVersion,
                                      const std::string& idempotencyKey, std::stop_token stop);
    InvitationMutationResult invitationAction(const TenantID<WorkspaceScope>& workspaceID,
                                              const TenantID<InvitationScope>& invitationID,
                                              std::string_view action, std::int64_t expectedVersion,
                                              const std::string& idempotencyKey,
                                              std::stop_token stop);
    // The path of a hand-off; refuses a code the hand-off router would not route.
    static std::string handoffPath(const std::string& code, std::string_view suffix);

    std::shared_ptr<TeamAccessTransport> transport_;
    std::shared_ptr<AccessTokenProviding> tokens_;
    RequestIDProvider requestIDProvider_;
    AfterUnauthorized afterUnauthorized_;
};

}  // namespace velnor
