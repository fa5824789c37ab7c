/*
 * Converts an active workspace context to and from JSON and derives a membership list entry from
 * it. Both writers go through one template, so plain and ordered JSON carry the same fields; the
 * reader uses the same key names and throws on input that breaks the contract.
 */
#include "core/tenancy/active_workspace_context.h"

#include "core/tenancy/tenancy_json.h"
#include "core/tenancy/v1_request_id.h"

namespace velnor {
namespace {

template <typename J>
void encode(J& j, const ActiveWorkspaceContext& v) {
    // Starts from an empty object, so nothing the target held before survives. In ordered JSON the
    // fields appear in the order assigned here.
    j = J::object();
    j["request_id"] = v.requestID;
    j["workspace"] = v.workspace;
    j["membership"] = v.membership;
    putOptional(j, "active_workspace_id", v.activeWorkspaceID);
    putOptional(j, "replayed", v.replayed);
    putOptional(j, "already_member", v.alreadyMember);
}

}  // namespace

WorkspaceMembership ActiveWorkspaceContext::membershipEntry() const {
    // Filled by position, so the order must follow the members of WorkspaceMembership.
    return WorkspaceMembership{workspace,         membership.membershipID,
                               membership.userID, membership.role,
                               membership.status, membership.membershipVersion};
}

void to_json(Json& j, const ActiveWorkspaceContext& value) {
    encode(j, value);
}
void to_json(OrderedJson& j, const ActiveWorkspaceContext& value) {
    encode(j, value);
}

void from_json(const Json& j, ActiveWorkspaceContext& value) {
    requireObject(j, "active workspace context");
    // Decodes into a local and assigns at the end, so a throw midway leaves the caller's value as
    // it was.
    ActiveWorkspaceContext decoded;
    decoded.requestID = required<std::string>(j, "request_id");
    if (!V1RequestID::isValid(decoded.requestID))
        throw tenancy_detail::errorAt("request_id",
                                      "request_id does not match the v1 wire contract.");
    decoded.workspace = required<WorkspaceSummary>(j, "workspace");
    decoded.membership = required<MembershipGrant>(j, "membership");
    decoded.activeWorkspaceID = optional<TenantID<WorkspaceScope>>(j, "active_workspace_id");
    decoded.replayed = optional<bool>(j, "replayed");
    decoded.alreadyMember = optional<bool>(j, "already_member");
    value = std::move(decoded);
}

}  // namespace velnor
