#pragma once

// The built-in tools an agent may be offered: each one's declaration for the model and whether
// running it acts outside the workspace on the user's behalf. Also the capability rule that decides
// whether an agent's grants allow a tool at all.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/providers/common/agent_messaging.h"

namespace velnor {

class ToolCatalog {
  public:
    struct Entry {
        ToolSpec spec;
        bool sideEffectful = false;
        bool operator==(const Entry&) const = default;
    };

    // The twelve built-in tools, keyed by name; built once, never changed.
    static const std::map<std::string, Entry, std::less<>>& entries();

    // The declarations of the names the catalogue holds, ascending by name; others are skipped.
    static std::vector<ToolSpec> specs(const std::set<std::string>& names);

    // A tool the catalogue does not know is treated as acting outside the workspace.
    static bool isSideEffectful(std::string_view name);
};

// The capability a tool needs (the connector map, without overrides), if any.
std::optional<std::string> requiredCapability(std::string_view toolName);

// A tool is granted when it needs no capability or its capability is among the grants.
bool isToolGranted(std::string_view toolName, const std::set<std::string>& grantedCapabilities);

}  // namespace velnor
