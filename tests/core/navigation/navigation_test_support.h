#pragma once

// Values shared by the secondary-pane reducer tests.

#include "core/navigation/secondary_navigation_identifiers.h"

namespace velnor::navigation_test {

inline TenantID<WorkspaceScope> workspace(int n) {
    Uuid::Bytes bytes{};
    bytes[15] = static_cast<std::uint8_t>(n);
    bytes[0] = 0x57;
    return TenantID<WorkspaceScope>(Uuid(bytes));
}

inline AgentInstallationID agent(int n) {
    Uuid::Bytes bytes{};
    bytes[15] = static_cast<std::uint8_t>(n);
    bytes[0] = 0xA6;
    return AgentInstallationID(Uuid(bytes));
}

inline SecondaryNavigationTenant tenant(int workspaceNumber = 1, std::uint64_t mount = 1) {
    return {workspace(workspaceNumber), mount};
}

inline ConnectorID connector(std::string_view name) {
    return *ConnectorID::parse(name);
}
inline SecondaryFocusControlID control(std::string_view name) {
    return SecondaryFocusControlID::literal(name);
}
inline ExtensionSelection plugin(std::string_view id, std::string_view version = "1.0.0") {
    return ExtensionSelection::plugin(*PluginID::parse(id), *SemanticVersion::parse(version));
}
inline ExtensionSelection skill(std::string_view id, std::string_view version = "1.0.0") {
    return ExtensionSelection::skill(*SkillID::parse(id), *SemanticVersion::parse(version));
}

}  // namespace velnor::navigation_test
