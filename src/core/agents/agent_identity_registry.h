#pragma once

// Lookups over a list of identities by id, by addressable name and by department, and the
// escalation chain of an agent.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/agents/agent_identity.h"

namespace velnor {

// A plain value: the identities in their order and three indexes over them, each holding copies
// of the identities, so a copy of the registry is whole on its own.
struct AgentIdentityRegistry {
    explicit AgentIdentityRegistry(std::vector<AgentIdentity> identities);

    std::vector<AgentIdentity> identities;
    // Every primary and alternate id; the first identity to claim an id keeps it.
    std::unordered_map<Uuid, AgentIdentity> byID;
    // Every addressable name, lower-cased; the first identity to claim a name keeps it.
    std::unordered_map<std::string, AgentIdentity> byLoweredName;
    // Department name to its identities, in list order.
    std::map<std::string, std::vector<AgentIdentity>, std::less<>> byDepartment;

    const AgentIdentity* identity(const Uuid& id) const;
    // Trimmed and lower-cased, then looked up among the lower-cased names.
    const AgentIdentity* identity(std::string_view name) const;
    // Exact, case-sensitive department name; empty for an unknown one.
    const std::vector<AgentIdentity>& identitiesInDepartment(std::string_view department) const;
    // Department names in code-point order.
    std::vector<std::string> departments() const;
    const AgentIdentity* coordinator() const;
    std::vector<AgentIdentity> selectable() const;
    // The agents above `from`, nearest first; stops at a cycle or an unknown target.
    std::vector<AgentIdentity> escalationChain(const AgentIdentity& from) const;
};

// The display name, then the roster name unless the two differ only in letter case.
std::vector<std::string> addressableNames(const AgentIdentity& identity);

}  // namespace velnor
