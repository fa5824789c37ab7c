#include "core/agents/agent_identity_registry.h"

#include <unordered_set>

#include "core/platform/text/text.h"

namespace velnor {

std::vector<std::string> addressableNames(const AgentIdentity& identity) {
    if (text::caseFolded(identity.rosterName) == text::caseFolded(identity.canonicalDisplayName))
        return {identity.canonicalDisplayName};
    return {identity.canonicalDisplayName, identity.rosterName};
}

std::vector<std::string> AgentIdentity::addressableNames() const {
    return velnor::addressableNames(*this);
}

AgentIdentityRegistry::AgentIdentityRegistry(std::vector<AgentIdentity> identities)
    : identities(std::move(identities)) {
    for (const auto& identity : this->identities) {
        for (const auto& id : identity.resolvableIDs())
            byID.try_emplace(id, identity);
        for (const auto& name : velnor::addressableNames(identity))
            byLoweredName.try_emplace(text::lowercased(name), identity);
        byDepartment[identity.department].push_back(identity);
    }
}

const AgentIdentity* AgentIdentityRegistry::identity(const Uuid& id) const {
    const auto it = byID.find(id);
    return it == byID.end() ? nullptr : &it->second;
}

const AgentIdentity* AgentIdentityRegistry::identity(std::string_view name) const {
    const auto it = byLoweredName.find(text::lowercased(text::trimmed(name)));
    return it == byLoweredName.end() ? nullptr : &it->second;
}

const std::vector<AgentIdentity>& AgentIdentityRegistry::identitiesInDepartment(
    std::string_view department) const {
    static const std::vector<AgentIdentity> none;
    const auto it = byDepartment.find(department);
    return it == byDepartment.end() ? none : it->second;
}

std::vector<std::string> AgentIdentityRegistry::departments() const {
    std::vector<std::string> out;
    // std::map over std::string orders by unsigned bytes, which is code-point order for UTF-8.
    for (const auto& [name, _] : byDepartment)
        out.push_back(name);
    return out;
}

const AgentIdentity* AgentIdentityRegistry::coordinator() const {
    for (const auto& identity : identities)
        if (identity.isCoordinator())
            return &identity;
    return nullptr;
}

std::vector<AgentIdentity> AgentIdentityRegistry::selectable() const {
    std::vector<AgentIdentity> out;
    for (const auto& identity : identities)
        if (isSelectable(identity.lifecycle))
            out.push_back(identity);
    return out;
}

std::vector<AgentIdentity> AgentIdentityRegistry::escalationChain(const AgentIdentity& from) const {
    std::vector<AgentIdentity> chain;
    std::unordered_set<Uuid> seen{from.id};
    const AgentIdentity* current = &from;
    while (chain.size() <= identities.size()) {
        if (!current->escalatesTo)
            break;
        const AgentIdentity* next = identity(*current->escalatesTo);
        if (!next || !seen.insert(next->id).second)
            break;
        chain.push_back(*next);
        current = next;
    }
    return chain;
}

}  // namespace velnor
