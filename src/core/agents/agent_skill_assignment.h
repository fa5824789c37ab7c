#pragma once

// Each roster agent's skills: four base skills, then a window of its department's list that
// varies by name and is the same on every run.

#include <string>
#include <string_view>
#include <vector>

#include "core/models/environment_policy.h"
#include "core/models/skill_catalog.h"

namespace velnor {

class AgentSkillAssignment {
  public:
    static const std::vector<std::string>& coreSkillIDs();
    // The ordered skill list of a department, empty for a name the table does not know.
    static const std::vector<std::string>& departmentSkillIDs(std::string_view department);
    // The roster is the same in every environment, so the policy does not change the result.
    static std::vector<std::string> skillIDs(std::string_view agentName,
                                             const EnvironmentPolicy& policy);
    static std::vector<WorkspaceSkill> skills(std::string_view agentName,
                                              const EnvironmentPolicy& policy);
};

}  // namespace velnor
