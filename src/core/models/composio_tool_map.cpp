#include "core/models/composio_tool_map.h"

namespace velnor {

const std::map<std::string, std::string, std::less<>>& ComposioToolMap::defaults() {
    static const std::map<std::string, std::string, std::less<>> map{
        {"web_search", "search.web"},
        {"fetch_url", "search.fetch_url"},
        {"drive_read", "drive.read"},
        {"create_schedule", "calendar.create_event"},
        {"send_email", "email.send"},
        {"calendar_check", "calendar.list_events"},
        {"calendar_free_slots", "calendar.free_slots"},
    };
    return map;
}

std::optional<std::string> ComposioToolMap::capabilityID(
    std::string_view toolName, const std::map<std::string, std::string, std::less<>>& overrides) {
    if (auto it = overrides.find(toolName); it != overrides.end())
        return it->second;
    if (auto it = defaults().find(toolName); it != defaults().end())
        return it->second;
    return std::nullopt;
}

bool ComposioToolMap::isConnectorBacked(std::string_view toolName) {
    return toolName == "connect_google" || toolName == "generate_briefing" ||
           defaults().count(toolName) > 0;
}

}  // namespace velnor
