#include "core/agents/first_party_agent_catalog.h"

#include <cstdio>
#include <cstdlib>

#include "core/agents/agent_kind.h"

namespace velnor {

namespace {
template <typename T>
T validOrDie(std::optional<T> value, std::string_view literal) {
    if (!value) {
        std::fprintf(stderr, "velnor: invalid first-party catalogue literal %.*s\n",
                     static_cast<int>(literal.size()), literal.data());
        std::abort();
    }
    return *value;
}
}  // namespace

const std::vector<FirstPartyCatalogAgent>& FirstPartyAgentCatalog::all() {
    static const std::vector<FirstPartyCatalogAgent> agents = [] {
        std::vector<FirstPartyCatalogAgent> out;
        const std::pair<AgentKind, std::string_view> keys[] = {
            {AgentKind::velnor, "velnor.first_party.coordinator"},
            {AgentKind::research, "velnor.first_party.research"},
            {AgentKind::delivery, "velnor.first_party.delivery"},
            {AgentKind::qa, "velnor.first_party.qa"},
            {AgentKind::risk, "velnor.first_party.risk"},
        };
        for (const auto& [kind, key] : keys)
            out.push_back({validOrDie(CatalogAgentKey::make(key), key),
                           validOrDie(AgentManifestVersion::make(seededManifestVersion),
                                      seededManifestVersion),
                           seedID(kind), std::string(rawValue(kind)),
                           std::string(displayName(kind))});
        return out;
    }();
    return agents;
}

FirstPartyCatalogResolution FirstPartyAgentCatalog::resolve(const Uuid& runtimeAgentID) {
    for (const auto& agent : all())
        if (agent.legacyRuntimeAgentID == runtimeAgentID)
            return {agent};
    return {};
}

FirstPartyCatalogResolution FirstPartyAgentCatalog::resolve(const CatalogAgentKey& agentKey) {
    for (const auto& agent : all())
        if (agent.agentKey == agentKey)
            return {agent};
    return {};
}

}  // namespace velnor
