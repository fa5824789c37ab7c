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
    : identities_(std::move(identities)) {
    for (std::size_t i = 0; i < identities_.size(); ++i) {
        const auto& identity = identities_[i];
        for (const auto& id : identity.resolvableIDs())
            byID_.emplace(id, i);
        for (const auto& name : velnor::addressableNames(identity))
            byLoweredName_.emplace(text::lowercased(name), i);
        byDepartment_[identity.department].push_back(identity);
    }
}

const AgentIdentity* AgentIdentityRegistry::identity(const Uuid& id) const {
    const auto it = byID_.find(id);
    return it == byID_.end() ? nullptr : &identities_[it->second];
}

const AgentIdentity* AgentIdentityRegistry::identity(std::string_view name) const {
    const auto it = byLoweredName_.find(text::lowercased(text::trimmed(name)));
    return it == byLoweredName_.end() ? nullptr : &identities_[it->second];
}

const std::vector<AgentIdentity>& AgentIdentityRegistry::identities(
    std::string_view department) const {
    static const std::vector<AgentIdentity> none;
    const auto it = byDepartment_.find(department);
    return it == byDepartment_.end() ? none : it->second;
}

std::vector<std::string> AgentIdentityRegistry::departments() const {
    std::vector<std::string> out;
    // std::map over std::string orders by unsigned bytes, which is code-point order for UTF-8.
    for (const auto& [name, _] : byDepartment_)
        out.push_back(name);
    return out;
}

const AgentIdentity* AgentIdentityRegistry::coordinator() const {
    for (const auto& identity : identities_)
        if (identity.isCoordinator())
            return &identity;
    return nullptr;
}

std::vector<AgentIdentity> AgentIdentityRegistry::selectable() const {
    std::vector<AgentIdentity> out;
    for (const auto& identity : identities_)
        if (isSelectable(identity.lifecycle))
            out.push_back(identity);
    return out;
}

std::vector<AgentIdentity> AgentIdentityRegistry::escalationChain(const AgentIdentity& from) const {
    std::vector<AgentIdentity> chain;
    std::unordered_set<Uuid> seen{from.id};
    const AgentIdentity* current = &from;
    while (chain.size() <= identities_.size()) {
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
