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

class AgentIdentityRegistry {
  public:
    AgentIdentityRegistry() = default;
    explicit AgentIdentityRegistry(std::vector<AgentIdentity> identities);

    const std::vector<AgentIdentity>& identities() const { return identities_; }

    // Primary and alternate ids alike; the first identity to claim an id keeps it.
    const AgentIdentity* identity(const Uuid& id) const;
    // Trimmed and lower-cased, then matched against every addressable name.
    const AgentIdentity* identity(std::string_view name) const;
    // Exact, case-sensitive department name; empty for an unknown one.
    const std::vector<AgentIdentity>& identities(std::string_view department) const;
    // Department names in code-point order.
    std::vector<std::string> departments() const;
    const AgentIdentity* coordinator() const;
    std::vector<AgentIdentity> selectable() const;
    // The agents above `from`, nearest first; stops at a cycle or an unknown target.
    std::vector<AgentIdentity> escalationChain(const AgentIdentity& from) const;

  private:
    std::vector<AgentIdentity> identities_;
    // Indexes hold positions into identities_, so copies of the registry stay valid.
    std::unordered_map<Uuid, std::size_t> byID_;
    std::unordered_map<std::string, std::size_t> byLoweredName_;
    std::map<std::string, std::vector<AgentIdentity>, std::less<>> byDepartment_;
};

// The display name, then the roster name unless the two differ only in letter case.
std::vector<std::string> addressableNames(const AgentIdentity& identity);

}  // namespace velnor
