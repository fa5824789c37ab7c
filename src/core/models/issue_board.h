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

// Built memberwise from every field: a task has no default priority or owner.
struct IssueTask {
    enum class Priority { high, medium, low };

    IssueTask(std::string id, std::string title, Priority priority, std::string dueLabel,
              WorkspaceMember::AvatarStyle ownerAvatar)
        : id(std::move(id)),
          title(std::move(title)),
          priority(priority),
          dueLabel(std::move(dueLabel)),
          ownerAvatar(ownerAvatar) {}

    std::string id;
    std::string title;
    Priority priority;
    std::string dueLabel;  // shown as is, never parsed
    WorkspaceMember::AvatarStyle ownerAvatar;

    bool operator==(const IssueTask&) const = default;
};

// The stored names are also the labels the board shows.
constexpr auto enumNames(IssueTask::Priority) {
    using P = IssueTask::Priority;
    return std::array{std::pair{P::high, "High"}, std::pair{P::medium, "Medium"},
                      std::pair{P::low, "Low"}};
}

struct IssueColumn {
    IssueColumn(std::string id, std::string title, std::vector<IssueTask> tasks)
        : id(std::move(id)), title(std::move(title)), tasks(std::move(tasks)) {}

    std::string id;
    std::string title;
    std::vector<IssueTask> tasks;  // top first

    bool operator==(const IssueColumn&) const = default;
};

// A Json object keeps its keys sorted; the ordered form writes them in the records' order.
void to_json(Json& j, const IssueTask& task);
void to_json(OrderedJson& j, const IssueTask& task);
IssueTask decodeIssueTask(const Json& j);
void to_json(Json& j, const IssueColumn& column);
void to_json(OrderedJson& j, const IssueColumn& column);

}  // namespace velnor

// Neither record has a value to decode into: both are read whole.
template <>
struct nlohmann::adl_serializer<velnor::IssueTask> {
    template <typename J>
    static void to_json(J& j, const velnor::IssueTask& task) {
        velnor::to_json(j, task);
    }
    static velnor::IssueTask from_json(const velnor::Json& j) { return velnor::decodeIssueTask(j); }
};

template <>
struct nlohmann::adl_serializer<velnor::IssueColumn> {
    template <typename J>
    static void to_json(J& j, const velnor::IssueColumn& column) {
        velnor::to_json(j, column);
    }
    static velnor::IssueColumn from_json(const velnor::Json& j);
};
