#pragma once

// The built-in skills of the workspace and the tool each one runs through.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velnor {

enum class SkillCategory {
    messaging,
    coordination,
    knowledge,
    scheduling,
    analysis,
    customer,
    engineering
};
// Stored by its display title.
constexpr auto enumNames(SkillCategory) {
    return std::array{std::pair{SkillCategory::messaging, "Channel & messaging"},
                      std::pair{SkillCategory::coordination, "Tasks & coordination"},
                      std::pair{SkillCategory::knowledge, "Files & knowledge"},
                      std::pair{SkillCategory::scheduling, "Calendar & scheduling"},
                      std::pair{SkillCategory::analysis, "Data & reporting"},
                      std::pair{SkillCategory::customer, "Outreach & customer"},
                      std::pair{SkillCategory::engineering, "Engineering & ops"}};
}

inline constexpr std::array allSkillCategories{
    SkillCategory::messaging,  SkillCategory::coordination, SkillCategory::knowledge,
    SkillCategory::scheduling, SkillCategory::analysis,     SkillCategory::customer,
    SkillCategory::engineering};
// Exactly one of the seven titles, as written; nothing for any other text.
std::optional<SkillCategory> skillCategoryFromRawValue(std::string_view title);
std::string_view rawValue(SkillCategory category);

struct WorkspaceSkill {
    std::string id;
    std::string name;
    std::string systemImage;
    std::string blurb;
    SkillCategory category;
    bool operator==(const WorkspaceSkill&) const = default;
};

class SkillCatalog {
  public:
    // The 50 built-in skills, grouped by category in display order.
    static const std::vector<WorkspaceSkill>& all();
    // Exact, case-sensitive identifier lookup.
    static const WorkspaceSkill* skill(std::string_view id);
    // The skills for `ids` in the given order; unknown identifiers are skipped, repeats kept.
    static std::vector<WorkspaceSkill> skills(const std::vector<std::string>& ids);
};

// The built-in tool a skill runs through, if any.
class SkillToolBinding {
  public:
    static std::optional<std::string> toolName(std::string_view skillID);
};

}  // namespace velnor
