#include "core/models/workspace_authorization.h"

namespace velnor {

std::size_t WorkspaceAuthorization::hashValue() const {
    Hasher h;
    h.combine(provider).combine(agentName).combine(explanation).combine(resourceName).combine(status);
    return h.value();
}

void to_json(Json& j, const WorkspaceAuthorization& a) {
    j = Json::object();
    j["provider"] = a.provider;
    j["agentName"] = a.agentName;
    j["explanation"] = a.explanation;
    j["resourceName"] = a.resourceName;
    j["status"] = a.status;
}

void from_json(const Json& j, WorkspaceAuthorization& a) {
    requireObject(j, "authorization");
    a.provider = required<std::string>(j, "provider");
    a.agentName = required<std::string>(j, "agentName");
    a.explanation = required<std::string>(j, "explanation");
    a.resourceName = required<std::string>(j, "resourceName");
    a.status = required<WorkspaceAuthorization::Status>(j, "status");
}

}  // namespace velnor
