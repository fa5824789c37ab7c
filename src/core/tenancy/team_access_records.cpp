/*
 * Decodes the JSON answers of the team-access functions into records, writes most of them back as
 * JSON, and derives the labels shown for members and invitations. Decoding is strict: a broken
 * field throws, and the exception passes up through rows and pages, so a caller gets a whole
 * record or none. Both page types share one pair of templates and both mutation results share one
 * decoder, with a pointer to member naming the field that differs. Each from_json assigns its
 * target last, so a failed decode leaves the caller's value as it was.
 */
#include "core/tenancy/team_access_records.h"

#include <algorithm>

#include "core/platform/text/text.h"
#include "core/tenancy/iso8601_parsing.h"
#include "core/tenancy/tenancy_json.h"
#include "core/tenancy/v1_request_id.h"

namespace velnor {
namespace {

using tenancy_detail::corruptedAt;
using tenancy_detail::DataCorruptedError;
using tenancy_detail::KeyNotFoundError;
using tenancy_detail::requiredRecord;

// The caller chooses the text for an unknown role: the roster says "Unknown", an invitation
// preview "Limited". The result is a view, so the text passed in must outlive it; both callers
// pass literals.
std::string_view roleText(WorkspaceRole role, std::string_view unknownText) {
    switch (role) {
        case WorkspaceRole::owner:
            return "Owner";
        case WorkspaceRole::admin:
            return "Admin";
        case WorkspaceRole::member:
            return "Member";
        case WorkspaceRole::guest:
            return "Guest";
        case WorkspaceRole::unknown:
            break;
    }
    return unknownText;
}

// An answer whose ID fails the v1 check is refused even if the rest of it could be read. The error
// names the field but leaves out the received value.
std::string requiredRequestID(const Json& j) {
    auto id = required<std::string>(j, "request_id");
    if (!V1RequestID::isValid(id))
        throw corruptedAt("request_id", "request_id does not match the v1 wire contract.");
    return id;
}

// Tells "no date" from "bad date": without a text the result is none, but a text that does not
// parse throws instead of passing as a missing date. A date without a time counts as bad.
std::optional<Timestamp> strictOptionalDate(const Json& j, std::string_view key,
                                            std::string_view message) {
    const auto text = optional<std::string>(j, key);
    if (!text)
        return std::nullopt;
    auto date = ISO8601Parsing::date(*text);
    if (!date)
        throw corruptedAt(key, message);
    return date;
}

// The key itself is mandatory, so leaving it out is an error and is not taken for the end of the
// list. An empty cursor is refused as well, because it would look like a further page with nothing
// to ask for it by.
std::optional<std::string> requiredCursor(const Json& j) {
    if (!j.contains("next_cursor"))
        throw KeyNotFoundError("next_cursor: next_cursor is required.");
    auto cursor = optional<std::string>(j, "next_cursor");
    if (cursor && cursor->empty())
        throw corruptedAt("next_cursor", "next_cursor must be non-empty when present.");
    return cursor;
}

// Rows keep the order of the array. Each is decoded under its position, such as "items[2]" for the
// third, and one bad row fails the whole page instead of being skipped. An empty array gives an
// empty page.
template <typename Row>
std::vector<Row> requiredRows(const Json& j) {
    const auto& items = requiredValue(j, "items");
    if (!items.is_array())
        throw DecodingError("items: expected an array");
    std::vector<Row> rows;
    rows.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        rows.push_back(tenancy_detail::decodedAt<Row>(items[i], "items[" + std::to_string(i) + "]"));
    return rows;
}

// Row is deduced from the pointer to member, so &MemberPage::members makes this read roster
// members and &InvitationPage::invitations makes it read invitations. A page type used here must
// also have requestID, nextCursor and capabilities under exactly these names.
template <typename Page, typename Row>
Page decodePage(const Json& j, std::vector<Row> Page::*rows) {
    requireObject(j, "page");
    Page page;
    page.requestID = requiredRequestID(j);
    page.*rows = requiredRows<Row>(j);
    page.nextCursor = requiredCursor(j);
    page.capabilities = requiredRecord<TeamAccessCapabilities>(j, "capabilities");
    return page;
}

// The rows come as a separate argument because their field is named differently in the two page
// types; the other fields are read from the page by name. Resetting j to an object first drops
// whatever it held before.
template <typename Page, typename Row>
void encodePage(Json& j, const Page& page, const std::vector<Row>& rows) {
    j = Json::object();
    putOptional(j, "request_id", page.requestID);
    j["items"] = rows;
    putOptional(j, "next_cursor", page.nextCursor);
    j["capabilities"] = page.capabilities;
}

// A mutation's answer: the request ID, the record acted on under `key`, and whether it was
// replayed.
template <typename Result, typename Record>
Result decodeMutationResult(const Json& j, std::string_view key, Record Result::*record) {
    requireObject(j, "mutation result");
    Result result;
    result.requestID = requiredRequestID(j);
    // The pointer to member fixes both the field to fill and the type to decode: a
    // WorkspaceInvitation under "invitation", a WorkspaceRosterMember under "member".
    result.*record = requiredRecord<Record>(j, key);
    result.replayed = required<bool>(j, "replayed");
    return result;
}

}  // namespace

// One shared value with every flag false and no assignable roles, taken from the defaults in the
// struct. It is built on the first call, which C++ makes thread-safe, and callers may keep the
// reference.
const WorkspaceRosterMember::MemberCapabilities&
WorkspaceRosterMember::MemberCapabilities::denied() {
    static const MemberCapabilities value{};
    return value;
}

std::string_view WorkspaceRosterMember::roleLabel() const {
    return roleText(role, "Unknown");
}

// The status is asked first, and the role matters only for active members: an active guest reads
// "Limited access", a suspended guest just "Suspended".
std::string_view WorkspaceRosterMember::accessLabel() const {
    switch (status) {
        case WorkspaceMembershipStatus::active:
            return role == WorkspaceRole::guest ? "Limited access" : "Full access";
        case WorkspaceMembershipStatus::invited:
            return "Invited";
        case WorkspaceMembershipStatus::suspended:
            return "Suspended";
        case WorkspaceMembershipStatus::left:
            return "Left";
        case WorkspaceMembershipStatus::removed:
            return "Removed";
        case WorkspaceMembershipStatus::unknown:
            break;
    }
    return "Unavailable";
}

// Relies on the member defaults being the refusing ones; a new flag that defaults to true would be
// granted here as well.
const TeamAccessCapabilities& TeamAccessCapabilities::denied() {
    static const TeamAccessCapabilities value{};
    return value;
}

// Without a receipt ID the position in the request stands in, so index 3 gives "client-index-3".
// Such IDs differ only as long as the indexes do, and they mean nothing outside their own
// response.
std::string InvitationReceipt::id() const {
    return receiptID ? *receiptID : "client-index-" + std::to_string(clientIndex);
}

std::string_view InvitationPreview::roleLabel() const {
    return roleText(role, "Limited");
}

// Both fields start as none and are set only when they would really narrow the list. A query of
// spaces together with the role unknown therefore equals none(), and isEmpty answers true.
RosterFilter::RosterFilter(std::optional<std::string> rawQuery,
                           std::optional<WorkspaceRole> rawRole) {
    if (rawQuery) {
        auto trimmed = text::trimmed(*rawQuery);
        if (!trimmed.empty())
            query = std::move(trimmed);
    }
    if (rawRole && *rawRole != WorkspaceRole::unknown)
        role = rawRole;
}

// ---- JSON -------------------------------------------------------------------------------------

void to_json(Json& j, const WorkspaceRosterMember::MemberCapabilities& v) {
    j = Json{{"can_change_role", v.canChangeRole},
             {"can_remove", v.canRemove},
             {"can_suspend", v.canSuspend},
             {"is_last_owner", v.isLastOwner},
             {"assignable_roles", v.assignableRoles}};
}

// All five fields are mandatory, so a flag that is left out is an error and is not read as a
// refusal.
void from_json(const Json& j, WorkspaceRosterMember::MemberCapabilities& value) {
    requireObject(j, "capabilities");
    WorkspaceRosterMember::MemberCapabilities v;
    v.canChangeRole = required<bool>(j, "can_change_role");
    v.canRemove = required<bool>(j, "can_remove");
    v.canSuspend = required<bool>(j, "can_suspend");
    v.isLastOwner = required<bool>(j, "is_last_owner");
    v.assignableRoles = required<std::vector<WorkspaceRole>>(j, "assignable_roles");
    value = std::move(v);
}

void to_json(Json& j, const WorkspaceRosterMember& v) {
    j = Json::object();
    j["membership_id"] = v.membershipID;
    j["user_id"] = v.userID;
    j["display_name"] = v.displayName;
    putOptional(j, "email", v.email);
    putOptional(j, "avatar_url", v.avatarURL);
    j["role"] = v.role;
    j["membership_status"] = v.status;
    // Written in whole seconds, so a fraction that was accepted on reading does not survive a
    // round trip.
    if (v.joinedAt)
        j["joined_at"] = ISO8601Parsing::string(*v.joinedAt);
    j["membership_version"] = v.membershipVersion;
    j["capabilities"] = v.capabilities;
}

void from_json(const Json& j, WorkspaceRosterMember& value) {
    requireObject(j, "member");
    WorkspaceRosterMember v;
    v.membershipID = required<TenantID<MembershipScope>>(j, "membership_id");
    v.userID = required<TenantID<UserScope>>(j, "user_id");
    v.displayName = required<std::string>(j, "display_name");
    v.email = optional<std::string>(j, "email");
    v.avatarURL = optional<std::string>(j, "avatar_url");
    v.role = required<WorkspaceRole>(j, "role");
    v.status = required<WorkspaceMembershipStatus>(j, "membership_status");
    v.joinedAt = strictOptionalDate(j, "joined_at", "joined_at must be RFC3339.");
    v.membershipVersion = tenancy_detail::requiredInt64(j, "membership_version");
    // Versions start at 1. The request values such as MemberRoleChange begin with an
    // expectedVersion of 0, which thus never equals a decoded version.
    if (v.membershipVersion < 1)
        throw corruptedAt("membership_version", "membership_version must be at least 1.");
    v.capabilities = required<WorkspaceRosterMember::MemberCapabilities>(j, "capabilities");
    value = std::move(v);
}

void to_json(Json& j, const TeamAccessCapabilities& v) {
    j = Json{{"can_view_roster", v.canViewRoster},
             {"can_view_invitations", v.canViewInvitations},
             {"can_invite", v.canInvite},
             {"can_resend_invitation", v.canResendInvitation},
             {"can_revoke_invitation", v.canRevokeInvitation},
             {"can_change_roles", v.canChangeRoles},
             {"can_remove_members", v.canRemoveMembers},
             {"can_suspend_members", v.canSuspendMembers},
             {"invitable_roles", v.invitableRoles},
             {"assignable_roles", v.assignableRoles},
             {"max_batch_size", v.maximumBatchSize}};
}

void from_json(const Json& j, TeamAccessCapabilities& value) {
    requireObject(j, "capabilities");
    TeamAccessCapabilities v;
    v.canViewRoster = required<bool>(j, "can_view_roster");
    v.canViewInvitations = required<bool>(j, "can_view_invitations");
    v.canInvite = required<bool>(j, "can_invite");
    v.canResendInvitation = required<bool>(j, "can_resend_invitation");
    v.canRevokeInvitation = required<bool>(j, "can_revoke_invitation");
    v.canChangeRoles = required<bool>(j, "can_change_roles");
    v.canRemoveMembers = required<bool>(j, "can_remove_members");
    v.canSuspendMembers = required<bool>(j, "can_suspend_members");
    v.invitableRoles = required<std::vector<WorkspaceRole>>(j, "invitable_roles");
    // Only the list for invitations is held to this rule; assignable_roles may contain owner. A
    // single owner entry rejects the whole capabilities object and is not filtered out.
    if (std::find(v.invitableRoles.begin(), v.invitableRoles.end(), WorkspaceRole::owner) !=
        v.invitableRoles.end())
        throw corruptedAt("invitable_roles", "owner is not an invitable role.");
    v.assignableRoles = required<std::vector<WorkspaceRole>>(j, "assignable_roles");
    v.maximumBatchSize = tenancy_detail::requiredInt64(j, "max_batch_size");
    // Values outside the range are refused, not clamped: 1 and 20 pass, 0 and 21 throw. The upper
    // bound equals InvitationBatch::hardMaximum and the field's default, so the three have to
    // change together.
    if (v.maximumBatchSize < 1 || v.maximumBatchSize > 20)
        throw corruptedAt("max_batch_size", "max_batch_size must be between 1 and 20.");
    value = std::move(v);
}

void to_json(Json& j, const MemberPage& v) {
    encodePage(j, v, v.members);
}
void from_json(const Json& j, MemberPage& value) {
    value = decodePage(j, &MemberPage::members);
}
void to_json(Json& j, const InvitationPage& v) {
    encodePage(j, v, v.invitations);
}
void from_json(const Json& j, InvitationPage& value) {
    value = decodePage(j, &InvitationPage::invitations);
}

void to_json(Json& j, const InvitationInput& v) {
    j = Json{{"email", v.email}, {"role", v.role}};
}
void from_json(const Json& j, InvitationInput& value) {
    requireObject(j, "invitation input");
    // Both fields are read before the assignment, the email first. The address is taken as it
    // stands; normalizing it is left to whoever builds the input.
    value = {required<std::string>(j, "email"), required<WorkspaceRole>(j, "role")};
}

void to_json(Json& j, const InvitationReceipt& v) {
    j = Json::object();
    j["client_index"] = v.clientIndex;
    putOptional(j, "receipt_id", v.receiptID);
    j["state"] = v.state;
}
void from_json(const Json& j, InvitationReceipt& value) {
    requireObject(j, "receipt");
    InvitationReceipt v;
    // A missing index counts as 0, the first input, whereas a missing state fails the receipt.
    v.clientIndex = tenancy_detail::optionalInt64(j, "client_index").value_or(0);
    v.receiptID = optional<std::string>(j, "receipt_id");
    v.state = requiredRecord<InvitationReceipt::State>(j, "state");
    value = std::move(v);
}

// Receipts are tied to their inputs by clientIndex. Their number is not compared with the request
// here, since the decoder does not know the request.
void from_json(const Json& j, InvitationCreateResponse& value) {
    requireObject(j, "create response");
    InvitationCreateResponse v;
    v.requestID = requiredRequestID(j);
    v.receipts = requiredRecord<std::vector<InvitationReceipt>>(j, "receipts");
    v.replayed = required<bool>(j, "replayed");
    value = std::move(v);
}

void to_json(Json& j, const InvitationMutationResult& v) {
    j = Json{{"request_id", v.requestID}, {"invitation", v.invitation}, {"replayed", v.replayed}};
}
void from_json(const Json& j, InvitationMutationResult& value) {
    value = decodeMutationResult(j, "invitation", &InvitationMutationResult::invitation);
}

void to_json(Json& j, const MemberMutationResult& v) {
    j = Json{{"request_id", v.requestID}, {"member", v.member}, {"replayed", v.replayed}};
}
void from_json(const Json& j, MemberMutationResult& value) {
    value = decodeMutationResult(j, "member", &MemberMutationResult::member);
}

// Mirrors the nested wire form: the invitation's details go under "preview", the request ID and
// account_matches beside it at the top level, where the decoder looks first. handoffExpiresAt is
// left out.
void to_json(Json& j, const InvitationPreview& v) {
    j = Json::object();
    putOptional(j, "request_id", v.requestID);
    Json preview = Json::object();
    preview["workspace_name"] = v.workspaceName;
    putOptional(preview, "inviter_display_name", v.inviterDisplayName);
    preview["role"] = std::string(enumName(v.role));
    preview["recipient_email_masked"] = v.recipientEmailMasked;
    if (v.inviteExpiresAt)
        preview["invite_expires_at"] = ISO8601Parsing::string(*v.inviteExpiresAt);
    j["preview"] = std::move(preview);
    putOptional(j, "account_matches", v.accountMatches);
}

// handoffExpiresAt stays none after decoding, so code that needs it has to set it afterwards.
void from_json(const Json& j, InvitationPreview& value) {
    requireObject(j, "preview answer");
    InvitationPreview v;
    v.requestID = requiredRequestID(j);
    const auto& preview = requireObject(requiredValue(j, "preview"), "preview");
    v.workspaceName = required<std::string>(preview, "workspace_name");
    v.inviterDisplayName = optional<std::string>(preview, "inviter_display_name");
    v.role = required<WorkspaceRole>(preview, "role");
    v.recipientEmailMasked = required<std::string>(preview, "recipient_email_masked");
    v.inviteExpiresAt =
        strictOptionalDate(preview, "invite_expires_at", "invite_expires_at must be RFC3339.");
    // Deployed functions disagree on where this flag lies: the top level wins, the nested
    // object is read when the top level has none.
    v.accountMatches = optional<bool>(j, "account_matches");
    // Tests whether a flag was found, not whether it is true: a top-level false stands even if the
    // nested flag says true. When both are missing, required throws, so a decoded preview always
    // has a value here.
    if (!v.accountMatches)
        v.accountMatches = required<bool>(preview, "account_matches");
    value = std::move(v);
}

}  // namespace velnor

// nlohmann's JSON library converts through adl_serializer, and this specialization fixes how a
// state is written: by its name in enumNames, so alreadyPending becomes "already_pending". It must
// stand outside velnor because it belongs to a template of the library's namespace.
void nlohmann::adl_serializer<velnor::InvitationReceipt::State, void>::to_json(
    velnor::Json& j, velnor::InvitationReceipt::State value) {
    j = std::string(velnor::enumName(value));
}
void nlohmann::adl_serializer<velnor::InvitationReceipt::State, void>::from_json(
    const velnor::Json& j, velnor::InvitationReceipt::State& value) {
    // Checked before get_ref, which would otherwise throw the library's own type error instead of
    // a DecodingError.
    if (!j.is_string())
        throw velnor::DecodingError("expected a string");
    auto parsed =
        velnor::enumFromName<velnor::InvitationReceipt::State>(j.get_ref<const std::string&>());
    // State has no unknown member to fall back on, unlike WorkspaceRole, so a new server state
    // fails the receipt and with it the whole create response until it is added to the enum and to
    // enumNames.
    if (!parsed)
        throw velnor::tenancy_detail::DataCorruptedError("Unknown invitation receipt state.");
    value = *parsed;
}
