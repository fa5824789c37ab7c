#pragma once

// Example content that screens show where the data mode allows fixtures (QA runs, local
// development, unit tests): an issue board, an agent catalogue and a list of shared files. In
// production and staging every accessor hands out an empty list.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/models/environment_policy.h"
#include "core/models/hashing.h"
#include "core/models/issue_board.h"
#include "core/models/workspace_member.h"

namespace velnor {

struct AgentCatalogEntry {
    enum class Category { all, research, engineering, operations, creative };

    std::string id;
    std::string name;
    std::string blurb;
    Category category = Category::all;
    std::vector<std::string> toolIcons;
    bool isAdded = false;

    bool operator==(const AgentCatalogEntry&) const = default;
    std::size_t hashValue() const;
};

constexpr auto enumNames(AgentCatalogEntry::Category) {
    using C = AgentCatalogEntry::Category;
    return std::array{std::pair{C::all, "All"}, std::pair{C::research, "Research"},
                      std::pair{C::engineering, "Engineering"},
                      std::pair{C::operations, "Operations"}, std::pair{C::creative, "Creative"}};
}

inline std::size_t AgentCatalogEntry::hashValue() const {
    return Hasher()
        .combine(id)
        .combine(name)
        .combine(blurb)
        .combine(category)
        .combine(toolIcons)
        .combine(isAdded)
        .value();
}

struct WorkspaceFileRow {
    std::string id;
    std::string name;
    std::string kindLabel;
    std::string sizeLabel;
    std::string sharedByName;
    WorkspaceMember::AvatarStyle sharedByAvatar = WorkspaceMember::AvatarStyle::neutral;
    std::string dateLabel;
    std::string systemImageName;

    bool operator==(const WorkspaceFileRow&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(id)
            .combine(name)
            .combine(kindLabel)
            .combine(sizeLabel)
            .combine(sharedByName)
            .combine(sharedByAvatar)
            .combine(dateLabel)
            .combine(systemImageName)
            .value();
    }
};

struct WorkspaceFixtures {
    WorkspaceFixtures() = delete;
    static bool areAllowed(const EnvironmentPolicy& policy) {
        return policy.allowsFixtureContent();
    }
};

struct IssueBoardDemo {
    IssueBoardDemo() = delete;
    static const std::vector<IssueColumn>& columns(const EnvironmentPolicy& policy);
};

struct AgentCatalogDemo {
    AgentCatalogDemo() = delete;
    static const std::vector<AgentCatalogEntry>& entries(const EnvironmentPolicy& policy);
};

struct WorkspaceFilesDemo {
    WorkspaceFilesDemo() = delete;
    static const std::vector<WorkspaceFileRow>& rows(const EnvironmentPolicy& policy);
};

// The demo people's full names by their role, shared by the fixture workspace and the file rows.
std::string_view demoCastName(std::string_view role);

}  // namespace velnor
