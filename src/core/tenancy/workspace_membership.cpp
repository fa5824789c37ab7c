/*
 * Reads and writes a membership in two shapes, with its workspace and without. The five fields
 * common to both go through one pair of helpers, so the shapes cannot drift apart. Each encoder is
 * a template that serves both JSON types behind thin overloads.
 */
#include "core/tenancy/workspace_membership.h"

#include "core/tenancy/tenancy_json.h"

namespace velnor {
namespace {

constexpr const char* kMembershipVersionMessage = "membership_version must be at least 1.";

// Works for either record because their fields have the same names. It adds to `j`, so the caller
// must have made it an object first.
template <typename J, typename Record>
void encodeGrantFields(J& j, const Record& v) {
    j["membership_id"] = v.membershipID;
    j["user_id"] = v.userID;
    j["role"] = v.role;
    // The key is longer than the field name, which sets it apart from the nested workspace's own
    // status.
    j["membership_status"] = v.status;
    j["membership_version"] = v.membershipVersion;
}

// Fills `v` field by field and may throw in between, so callers pass a local and move it out on
// success.
template <typename Record>
void decodeGrantFields(const Json& j, Record& v) {
    v.membershipID = required<TenantID<MembershipScope>>(j, "membership_id");
    v.userID = required<TenantID<UserScope>>(j, "user_id");
    v.role = required<WorkspaceRole>(j, "role");
    v.status = required<WorkspaceMembershipStatus>(j, "membership_status");
    v.membershipVersion =
        tenancy_detail::requiredVersion(j, "membership_version", kMembershipVersionMessage);
}

template <typename J>
void encode(J& j, const WorkspaceMembership& v) {
    j = J::object();
    // Written first, which decides the key order in a JSON type that keeps insertion order.
    j["workspace"] = v.workspace;
    encodeGrantFields(j, v);
}

template <typename J>
void encode(J& j, const MembershipGrant& v) {
    j = J::object();
    encodeGrantFields(j, v);
}

}  // namespace

void to_json(Json& j, const WorkspaceMembership& value) {
    encode(j, value);
}
void to_json(OrderedJson& j, const WorkspaceMembership& value) {
    encode(j, value);
}

void from_json(const Json& j, WorkspaceMembership& value) {
    requireObject(j, "membership");
    WorkspaceMembership decoded;
    decoded.workspace = required<WorkspaceSummary>(j, "workspace");
    decodeGrantFields(j, decoded);
    value = std::move(decoded);
}

void to_json(Json& j, const MembershipGrant& value) {
    encode(j, value);
}
void to_json(OrderedJson& j, const MembershipGrant& value) {
    encode(j, value);
}

void from_json(const Json& j, MembershipGrant& value) {
    requireObject(j, "membership");
    MembershipGrant decoded;
    decodeGrantFields(j, decoded);
    value = std::move(decoded);
}

}  // namespace velnor
