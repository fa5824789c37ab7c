#pragma once

// Synthetic contact cards for agents: a handle, a fictional North American number in the
// 555-0100..0199 range reserved for fiction, and an address at the agents host.

#include <string>
#include <string_view>

#include "core/models/hashing.h"

namespace velnor {

struct AgentContact {
    std::string phone;
    std::string iMessage;
    std::string email;
    bool operator==(const AgentContact&) const = default;
    std::size_t hashValue() const {
        return Hasher().combine(phone).combine(iMessage).combine(email).value();
    }
};

class AgentContactDirectory {
  public:
    static constexpr std::string_view agentsHost = "agents.velnor.app";
    static AgentContact contact(std::string_view agentName);
    // Lower-cased, every non-letter/number character a dash, runs collapsed; "agent" when empty.
    static std::string handle(std::string_view agentName);
    static std::string phone(std::string_view agentName);
};

}  // namespace velnor
