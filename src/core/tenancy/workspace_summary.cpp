/*
 * Converts user profiles and workspace summaries to and from JSON. One encoding template per type
 * serves both JSON types, so a key changed there changes for both. Decoding fills a local and
 * moves it out last, so a failed read leaves the caller's value untouched.
 */
#include "core/tenancy/workspace_summary.h"

#include "core/tenancy/tenancy_json.h"

namespace velnor {
namespace {

template <typename J>
void encode(J& j, const WorkspaceProfile& v) {
    j = J::object();
    j["user_id"] = v.userID;
    j["display_name"] = v.displayName;
    // The one optional field of a profile; from_json reads it with optional to match, while a
    // missing name or user id is an error.
    putOptional(j, "avatar_url", v.avatarURL);
}

template <typename J>
void encode(J& j, const WorkspaceSummary& v) {
    j = J::object();
    j["id"] = v.id;
    j["name"] = v.name;
    j["slug"] = v.slug;
    j["status"] = v.status;
    j["version"] = v.version;
}

}  // namespace

void to_json(Json& j, const WorkspaceProfile& value) {
    encode(j, value);
}
void to_json(OrderedJson& j, const WorkspaceProfile& value) {
    encode(j, value);
}

void from_json(const Json& j, WorkspaceProfile& value) {
    requireObject(j, "profile");
    WorkspaceProfile decoded;
    decoded.userID = required<TenantID<UserScope>>(j, "user_id");
    decoded.displayName = required<std::string>(j, "display_name");
    decoded.avatarURL = optional<std::string>(j, "avatar_url");
    value = std::move(decoded);
}

void to_json(Json& j, const WorkspaceSummary& value) {
    encode(j, value);
}
void to_json(OrderedJson& j, const WorkspaceSummary& value) {
    encode(j, value);
}

void from_json(const Json& j, WorkspaceSummary& value) {
    requireObject(j, "workspace");
    WorkspaceSummary decoded;
    decoded.id = required<TenantID<WorkspaceScope>>(j, "id");
    decoded.name = required<std::string>(j, "name");
    decoded.slug = required<std::string>(j, "slug");
    decoded.status = required<WorkspaceStatus>(j, "status");
    // Goes through the version helper instead of plain required, with a message that states the
    // lower bound of 1.
    decoded.version =
        tenancy_detail::requiredVersion(j, "version", "workspace version must be at least 1.");
    value = std::move(decoded);
}

}  // namespace velnor
