#pragma once

// The issue board: columns of task cards, in display order. One JSON form for the local state and
// the board snapshots; decoding is strict (every key required, enumerations matched exactly).

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/models/workspace_member.h"
#include "core/platform/json/json_support.h"

namespace velnor {

struct IssueTask {
    enum class Priority { high, medium, low };

    std::string id;
    std::string title;
    Priority priority = Priority::medium;
    std::string dueLabel;  // shown as is, never parsed
    WorkspaceMember::AvatarStyle ownerAvatar = WorkspaceMember::AvatarStyle::neutral;

    bool operator==(const IssueTask&) const = default;
};

// The stored names are also the labels the board shows.
constexpr auto enumNames(IssueTask::Priority) {
    using P = IssueTask::Priority;
    return std::array{std::pair{P::high, "High"}, std::pair{P::medium, "Medium"},
                      std::pair{P::low, "Low"}};
}

struct IssueColumn {
    std::string id;
    std::string title;
    std::vector<IssueTask> tasks;  // top first

    bool operator==(const IssueColumn&) const = default;
};

// A Json object keeps its keys sorted; the ordered form writes them in the records' order.
void to_json(Json& j, const IssueTask& task);
void to_json(OrderedJson& j, const IssueTask& task);
void from_json(const Json& j, IssueTask& task);
void to_json(Json& j, const IssueColumn& column);
void to_json(OrderedJson& j, const IssueColumn& column);
void from_json(const Json& j, IssueColumn& column);

}  // namespace velnor
