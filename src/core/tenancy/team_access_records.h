#pragma once

// The records with which the team-access edge functions answer, the small request values the
// stores hand to the repository, and the display values read off them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/models/tenant_id.h"
#include "core/platform/json/json_support.h"
#include "core/tenancy/workspace_invitation.h"
#include "core/tenancy/workspace_role.h"

namespace velnor {

// One roster row. Its decoder is strict.
struct WorkspaceRosterMember {
    // What the viewer may do to this one member.
    struct MemberCapabilities {
        bool canChangeRole = false;
        bool canRemove = false;
        bool canSuspend = false;
        bool isLastOwner = false;
        std::vector<WorkspaceRole> assignableRoles;

        static const MemberCapabilities& denied();
        bool operator==(const MemberCapabilities&) const = default;
    };

    TenantID<MembershipScope> membershipID;
    TenantID<UserScope> userID;
    std::string displayName;
    std::optional<std::string> email;
    std::optional<std::string> avatarURL;
    WorkspaceRole role = WorkspaceRole::unknown;
    WorkspaceMembershipStatus status = WorkspaceMembershipStatus::unknown;
    std::optional<Timestamp> joinedAt;
    std::int64_t membershipVersion = 1;
    MemberCapabilities capabilities;

    std::string_view roleLabel() const;
    std::string_view accessLabel() const;

    bool operator==(const WorkspaceRosterMember&) const = default;
};

// What the viewer may see and do in the workspace's people area.
struct TeamAccessCapabilities {
    bool canViewRoster = false;
    bool canViewInvitations = false;
    bool canInvite = false;
    bool canResendInvitation = false;
    bool canRevokeInvitation = false;
    bool canChangeRoles = false;
    bool canRemoveMembers = false;
    bool canSuspendMembers = false;
    std::vector<WorkspaceRole> invitableRoles;
    std::vector<WorkspaceRole> assignableRoles;
    std::int64_t maximumBatchSize = 20;

    // Everything off; note the batch size stays 20.
    static const TeamAccessCapabilities& denied();
    bool operator==(const TeamAccessCapabilities&) const = default;
};

struct MemberPage {
    std::vector<WorkspaceRosterMember> members;
    std::optional<std::string> nextCursor;  // none on the last page
    TeamAccessCapabilities capabilities;
    std::optional<std::string> requestID;

    bool operator==(const MemberPage&) const = default;
};

struct InvitationPage {
    std::vector<WorkspaceInvitation> invitations;
    std::optional<std::string> nextCursor;
    TeamAccessCapabilities capabilities;
    std::optional<std::string> requestID;

    bool operator==(const InvitationPage&) const = default;
};

// One address to invite, already normalized.
struct InvitationInput {
    std::string email;
    WorkspaceRole role = WorkspaceRole::member;

    bool operator==(const InvitationInput&) const = default;
};

// The server's verdict on one input of a create request.
struct InvitationReceipt {
    enum class State { queued, alreadyPending, duplicate };

    std::int64_t clientIndex = 0;  // position of the input in the request
    std::optional<std::string> receiptID;
    State state = State::queued;

    std::string id() const;
    bool operator==(const InvitationReceipt&) const = default;
};
constexpr auto enumNames(InvitationReceipt::State) {
    using enum InvitationReceipt::State;
    return std::array{std::pair{queued, "queued"}, std::pair{alreadyPending, "already_pending"},
                      std::pair{duplicate, "duplicate"}};
}

struct InvitationCreateResponse {
    std::string requestID;
    std::vector<InvitationReceipt> receipts;
    bool replayed = false;  // the server answered a repeated idempotency key without acting again

    bool operator==(const InvitationCreateResponse&) const = default;
};

struct InvitationMutationResult {
    std::string requestID;
    WorkspaceInvitation invitation;
    bool replayed = false;

    bool operator==(const InvitationMutationResult&) const = default;
};

struct MemberMutationResult {
    std::string requestID;
    WorkspaceRosterMember member;
    bool replayed = false;

    bool operator==(const MemberMutationResult&) const = default;
};

// What an invitation hand-off shows before the person accepts.
struct InvitationPreview {
    std::optional<std::string> requestID;
    std::string workspaceName;
    std::optional<std::string> inviterDisplayName;
    WorkspaceRole role = WorkspaceRole::unknown;
    std::string recipientEmailMasked;
    std::optional<Timestamp> inviteExpiresAt;
    std::optional<Timestamp> handoffExpiresAt;  // never on the wire
    std::optional<bool> accountMatches;         // whether the signed-in account is the invited one

    std::string_view roleLabel() const;
    bool operator==(const InvitationPreview&) const = default;
};

// Request values, in-process only.
struct MemberRoleChange {
    TenantID<MembershipScope> membershipID;
    WorkspaceRole role = WorkspaceRole::unknown;
    std::int64_t expectedVersion = 0;
    bool operator==(const MemberRoleChange&) const = default;
};
struct MemberRemoval {
    TenantID<MembershipScope> membershipID;
    std::int64_t expectedVersion = 0;
    bool operator==(const MemberRemoval&) const = default;
};
struct MemberSuspension {
    TenantID<MembershipScope> membershipID;
    std::int64_t expectedVersion = 0;
    bool operator==(const MemberSuspension&) const = default;
};

// The roster search and role filter of the listing calls.
struct RosterFilter {
    std::optional<std::string> query;
    std::optional<WorkspaceRole> role;

    RosterFilter() = default;
    // Trims the query (a blank one becomes none) and drops the role `unknown`.
    RosterFilter(std::optional<std::string> query, std::optional<WorkspaceRole> role);

    static RosterFilter none() { return {}; }
    bool isEmpty() const { return !query && !role; }
    bool operator==(const RosterFilter&) const = default;
};

namespace InvitationBatch {
// The most invitations one create request may carry.
inline constexpr std::size_t hardMaximum = 20;
}  // namespace InvitationBatch

void to_json(Json& j, const WorkspaceRosterMember::MemberCapabilities& value);
void from_json(const Json& j, WorkspaceRosterMember::MemberCapabilities& value);
void to_json(Json& j, const WorkspaceRosterMember& value);
void from_json(const Json& j, WorkspaceRosterMember& value);
void to_json(Json& j, const TeamAccessCapabilities& value);
void from_json(const Json& j, TeamAccessCapabilities& value);
void to_json(Json& j, const MemberPage& value);
void from_json(const Json& j, MemberPage& value);
void to_json(Json& j, const InvitationPage& value);
void from_json(const Json& j, InvitationPage& value);
void to_json(Json& j, const InvitationInput& value);
void from_json(const Json& j, InvitationInput& value);
void to_json(Json& j, const InvitationReceipt& value);
void from_json(const Json& j, InvitationReceipt& value);
void from_json(const Json& j, InvitationCreateResponse& value);
void to_json(Json& j, const InvitationMutationResult& value);
void from_json(const Json& j, InvitationMutationResult& value);
void to_json(Json& j, const MemberMutationResult& value);
void from_json(const Json& j, MemberMutationResult& value);
void to_json(Json& j, const InvitationPreview& value);
void from_json(const Json& j, InvitationPreview& value);

}  // namespace velnor

template <>
struct nlohmann::adl_serializer<velnor::InvitationReceipt::State, void> {
    static void to_json(velnor::Json& j, velnor::InvitationReceipt::State value);
    static void from_json(const velnor::Json& j, velnor::InvitationReceipt::State& value);
};
