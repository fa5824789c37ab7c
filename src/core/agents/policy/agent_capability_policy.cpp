#include "core/agents/policy/agent_capability_policy.h"

#include <algorithm>

#include "core/agents/policy/policy_json.h"
#include "core/models/composio_tool_map.h"

namespace velnor {

namespace {
std::set<std::string> intersection(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::set<std::string> out;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
    return out;
}
}  // namespace

AgentCapabilityAuthority AgentCapabilityAuthority::none(const Uuid& workspaceID,
                                                        Timestamp expiresAt) {
    return {workspaceID, {}, {}, expiresAt};
}

AgentCapabilityAuthority AgentCapabilityAuthority::narrowed(
    const std::set<std::string>& toCapabilities,
    const std::optional<std::set<std::string>>& approvals,
    std::optional<Timestamp> expiringAt) const {
    AgentCapabilityAuthority out;
    out.workspaceID = workspaceID;
    out.grantedCapabilities = intersection(toCapabilities, grantedCapabilities);
    out.recordedApprovals =
        approvals ? intersection(*approvals, recordedApprovals) : recordedApprovals;
    out.expiresAt = std::min(expiringAt.value_or(expiresAt), expiresAt);
    return out;
}

bool AgentCapabilityAuthority::encompasses(const AgentCapabilityAuthority& other) const {
    return other.workspaceID == workspaceID &&
           std::includes(grantedCapabilities.begin(), grantedCapabilities.end(),
                         other.grantedCapabilities.begin(), other.grantedCapabilities.end()) &&
           std::includes(recordedApprovals.begin(), recordedApprovals.end(),
                         other.recordedApprovals.begin(), other.recordedApprovals.end()) &&
           other.expiresAt <= expiresAt;
}

OrderedJson toJson(const AgentCapabilityAuthority& authority) {
    OrderedJson j = OrderedJson::object();
    j["workspaceID"] = policy_json::uuidJson(authority.workspaceID);
    j["grantedCapabilities"] = policy_json::stringSetJson(authority.grantedCapabilities);
    j["recordedApprovals"] = policy_json::stringSetJson(authority.recordedApprovals);
    j["expiresAt"] = policy_json::dateText(authority.expiresAt);
    return j;
}

void decodeJsonValue(const JsonValue& v, AgentCapabilityAuthority& out) {
    requireObject(v, "authority");
    out.workspaceID = required<Uuid>(v, "workspaceID");
    out.grantedCapabilities = policy_json::requiredStringSet(v, "grantedCapabilities");
    out.recordedApprovals = policy_json::requiredStringSet(v, "recordedApprovals");
    out.expiresAt = policy_json::requiredDate(v, "expiresAt");
}

std::string AgentCapabilityRefusal::explanation() const {
    switch (kind) {
        case Kind::notRequestedByRole:
            return "this agent's role does not declare that capability";
        case Kind::notGrantedByWorkspace:
            return "the workspace has not granted that connector capability";
        case Kind::authorityExpired:
            return "the authority for this task has expired";
        case Kind::requiresApproval:
            return "'" + action + "' requires a recorded human approval";
        case Kind::malformedCapabilityID:
            return "the capability id is not of the form 'connector.action'";
    }
    return {};
}

const std::set<std::string, std::less<>>& AgentCapabilityPolicy::readOnlyCapabilities() {
    static const std::set<std::string, std::less<>> set{"search.web", "search.fetch_url",
                                                        "drive.read", "calendar.list_events",
                                                        "calendar.free_slots"};
    return set;
}

const std::set<std::string, std::less<>>& AgentCapabilityPolicy::webCapabilities() {
    static const std::set<std::string, std::less<>> set{"search.web",     "search.fetch_url",
                                                        "search.map",     "search.crawl",
                                                        "search.extract", "search.monitor"};
    return set;
}

bool AgentCapabilityPolicy::isWellFormedCapabilityID(std::string_view id) {
    const auto dot = id.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == id.size() ||
        id.find('.', dot + 1) != std::string_view::npos)
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    });
}

bool AgentCapabilityPolicy::requiresApproval(std::string_view id) {
    return !readOnlyCapabilities().contains(id);
}

AgentCapabilityResolution AgentCapabilityPolicy::resolve(const AgentIdentity& identity,
                                                         const AgentCapabilityAuthority& authority,
                                                         Timestamp now) {
    using Kind = AgentCapabilityRefusal::Kind;
    const bool active = authority.isActive(now);
    AgentCapabilityResolution out;
    for (const auto& id : identity.requestedCapabilities) {
        if (!isWellFormedCapabilityID(id))
            out.refusals[id] = {Kind::malformedCapabilityID, {}};
        else if (!active)
            out.refusals[id] = {Kind::authorityExpired, {}};
        else if (!authority.grantedCapabilities.contains(id))
            out.refusals[id] = {Kind::notGrantedByWorkspace, {}};
        else if (readOnlyCapabilities().contains(id) || authority.recordedApprovals.contains(id))
            out.effectiveCapabilities.insert(id);
        else
            out.refusals[id] = AgentCapabilityRefusal::requiresApprovalOf(id);
    }
    const auto& requested = identity.requestedCapabilities;
    for (const auto& id : authority.grantedCapabilities)
        if (std::find(requested.begin(), requested.end(), id) == requested.end())
            out.refusals[id] = {Kind::notRequestedByRole, {}};
    for (const auto& name : identity.optionalToolNames) {
        if (const auto capability = ComposioToolMap::capabilityID(name)) {
            if (out.effectiveCapabilities.contains(*capability))
                out.effectiveToolNames.insert(name);
        } else if (name != "connect_google" && name != "generate_briefing") {
            out.effectiveToolNames.insert(name);
        }
    }
    return out;
}

// ---- hashing ----------------------------------------------------------------------------------

std::size_t AgentCapabilityRefusal::hashValue() const {
    return Hasher().combine(kind).combine(action).value();
}

}  // namespace velnor
