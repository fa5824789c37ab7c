#pragma once

// The organisation as compiled into the core: generated at build time from
// resources/agents/roster.json by agent_org_roster_table.cmake. Read through AgentOrgCatalog.

#include <array>
#include <cstddef>
#include <string_view>

#include "core/models/workspace_member.h"

namespace velnor {

using AgentPresence = WorkspaceMember::Presence;

// One agent in roster order: each department's lead comes first, then its reports.
struct AgentOrgRosterRow {
    std::size_t department;  // index into departmentNames
    std::string_view name;
    std::string_view role;
    std::string_view charter;
    AgentPresence presence;
    std::string_view grantSet;  // "web", "drive", "calendar", "email" or empty
};

struct AgentOrgAlias {
    std::string_view templateAgentName;
    std::string_view rosterName;
};

namespace agent_org_roster_table {

inline constexpr std::size_t departmentCount = 13;
inline constexpr std::size_t memberCount = 363;
inline constexpr std::size_t aliasCount = 54;

extern const std::array<std::string_view, departmentCount> departmentNames;
extern const std::array<AgentOrgRosterRow, memberCount> rows;
extern const std::array<AgentOrgAlias, aliasCount> templateAgentAliases;

}  // namespace agent_org_roster_table

}  // namespace velnor
