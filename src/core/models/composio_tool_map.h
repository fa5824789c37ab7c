#pragma once

// Which connector capability a built-in tool needs.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velnor {

class ComposioToolMap {
  public:
    static const std::map<std::string, std::string, std::less<>>& defaults();
    // The override map is consulted first, then the defaults.
    static std::optional<std::string> capabilityID(
        std::string_view toolName,
        const std::map<std::string, std::string, std::less<>>& overrides = {});
    // Tools served through a connector: "connect_google", "generate_briefing" and every default.
    static bool isConnectorBacked(std::string_view toolName);
};

}  // namespace velnor
