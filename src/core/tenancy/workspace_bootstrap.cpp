/*
 * Reads and writes the bootstrap document and its feature flags as JSON, and finds the active
 * memberships in it. Both decoders fill a local value and move it out only at the end, so a
 * failure leaves the caller's object as it was. Writing goes through one template per type, shared
 * by the two JSON flavours. A bad membership fails the whole document, while bad feature flags
 * only empty their set.
 */
#include "core/tenancy/workspace_bootstrap.h"

#include "core/tenancy/iso8601_parsing.h"
#include "core/tenancy/tenancy_json.h"

namespace velnor {
namespace {

template <typename J>
void encode(J& j, const WorkspaceFeatureFlags& v) {
    // Set first so that a value without flags is written as {} and not as null.
    j = J::object();
    for (const auto& [key, flag] : v.values)
        j[key] = flag;
}

// With OrderedJson the order of the assignments is the key order of the output, so moving a line
// changes the text.
template <typename J>
void encode(J& j, const WorkspaceBootstrap& v) {
    j = J::object();
    j["version"] = v.version;
    if (v.serverTime)
        j["server_time"] = ISO8601Parsing::string(*v.serverTime);
    putOptional(j, "profile", v.profile);
    // Makes an empty list come out as [] instead of null.
    j["memberships"] = J::array();
    for (const auto& membership : v.memberships)
        j["memberships"].push_back(J(membership));
    putOptional(j, "active_workspace_id", v.activeWorkspaceID);
    putOptional(j, "recommended_workspace_id", v.recommendedWorkspaceID);
    j["pending_invitation_count"] = v.pendingInvitationCount;
    j["features"] = v.features;
}

// A missing or null list is read as empty; a value of another type fails.
std::vector<WorkspaceMembership> decodeMemberships(const Json& j) {
    std::vector<WorkspaceMembership> memberships;
    const auto it = j.find("memberships");
    if (it == j.end() || it->is_null())
        return memberships;
    if (!it->is_array())
        throw tenancy_detail::errorAt("memberships", "expected an array");
    for (std::size_t i = 0; i < it->size(); ++i) {
        try {
            memberships.push_back((*it)[i].get<WorkspaceMembership>());
        } catch (const DecodingError& e) {
            // The index goes into the path, so a failure in the third entry starts with
            // "memberships[2]: ". Subclasses of DecodingError leave here as the plain base type.
            throw tenancy_detail::errorAt("memberships[" + std::to_string(i) + "]", e.detail());
        }
    }
    return memberships;
}

}  // namespace

std::vector<WorkspaceMembership> WorkspaceBootstrap::activeMemberships() const {
    std::vector<WorkspaceMembership> active;
    for (const auto& membership : memberships)
        if (membership.isActive())
            active.push_back(membership);
    return active;
}

std::optional<WorkspaceMembership> WorkspaceBootstrap::activeMembership(
    const std::optional<TenantID<WorkspaceScope>>& workspaceID) const {
    if (!workspaceID)
        return std::nullopt;
    // The first match in list order is returned as a copy, so if a workspace ID is repeated, later
    // active entries for it are not seen.
    for (const auto& membership : memberships)
        if (membership.isActive() && membership.workspace.id == *workspaceID)
            return membership;
    return std::nullopt;
}

void to_json(Json& j, const WorkspaceFeatureFlags& value) {
    encode(j, value);
}
void to_json(OrderedJson& j, const WorkspaceFeatureFlags& value) {
    encode(j, value);
}

void from_json(const Json& j, WorkspaceFeatureFlags& value) {
    requireObject(j, "features");
    WorkspaceFeatureFlags decoded;
    for (const auto& [key, flag] : j.items()) {
        if (!flag.is_boolean())
            throw tenancy_detail::errorAt(key, "expected a boolean");
        decoded.values.emplace(key, flag.get<bool>());
    }
    value = std::move(decoded);
}

void to_json(Json& j, const WorkspaceBootstrap& value) {
    encode(j, value);
}
void to_json(OrderedJson& j, const WorkspaceBootstrap& value) {
    encode(j, value);
}

void from_json(const Json& j, WorkspaceBootstrap& value) {
    requireObject(j, "bootstrap");
    WorkspaceBootstrap decoded;
    // Missing or null gives 1; an integer that is present, even 0, is kept.
    decoded.version = tenancy_detail::optionalInt64(j, "version").value_or(1);
    // A server time that is not a date is dropped; one that is not text fails the document.
    if (const auto text = optional<std::string>(j, "server_time"))
        decoded.serverTime = ISO8601Parsing::date(*text);
    decoded.profile = optional<WorkspaceProfile>(j, "profile");
    decoded.memberships = decodeMemberships(j);
    decoded.activeWorkspaceID = optional<TenantID<WorkspaceScope>>(j, "active_workspace_id");
    decoded.recommendedWorkspaceID =
        optional<TenantID<WorkspaceScope>>(j, "recommended_workspace_id");
    decoded.pendingInvitationCount =
        tenancy_detail::optionalInt64(j, "pending_invitation_count").value_or(0);
    // Feature flags are advisory: an unreadable set is dropped as a whole, never half-kept.
    if (const auto it = j.find("features"); it != j.end()) {
        // For {"a": true, "b": 1} the second flag throws and the set ends empty, although "a" was
        // readable.
        try {
            decoded.features = it->get<WorkspaceFeatureFlags>();
        } catch (const DecodingError&) {
            decoded.features = {};
        }
    }
    value = std::move(decoded);
}

}  // namespace velnor
