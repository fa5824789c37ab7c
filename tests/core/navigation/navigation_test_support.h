#pragma once

// Values shared by the secondary-pane reducer tests.

#include <gtest/gtest.h>

#include <initializer_list>
#include <unordered_set>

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
    return *SecondaryFocusControlID::parse(name);
}
inline ExtensionSelection plugin(std::string_view id, std::string_view version = "1.0.0") {
    return ExtensionSelection::plugin(*PluginID::parse(id), *SemanticVersion::parse(version));
}
inline ExtensionSelection skill(std::string_view id, std::string_view version = "1.0.0") {
    return ExtensionSelection::skill(*SkillID::parse(id), *SemanticVersion::parse(version));
}

// The pane's value types are keys: equal values hash alike, and values that differ, even in one
// member, hash apart (equality alone would hide a member the hash leaves out). Answers how many
// of `values` differ.
template <typename T>
std::size_t distinct(std::initializer_list<T> values) {
    const std::hash<T> hash;
    std::unordered_set<T> set;
    for (const auto& v : values) {
        EXPECT_EQ(hash(v), hash(T(v)));
        for (const auto& w : values) {
            if (!(v == w)) {
                EXPECT_NE(hash(v), hash(w)) << "two different values hash alike";
            }
        }
        set.insert(v);
    }
    return set.size();
}

}  // namespace velnor::navigation_test
