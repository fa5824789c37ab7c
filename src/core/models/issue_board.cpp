#include "core/models/issue_board.h"

namespace velnor {

void to_json(Json& j, const IssueTask& task) {
    j = Json::object();
    j["id"] = task.id;
    j["title"] = task.title;
    j["priority"] = task.priority;
    j["dueLabel"] = task.dueLabel;
    j["ownerAvatar"] = task.ownerAvatar;
}

void from_json(const Json& j, IssueTask& task) {
    requireObject(j, "issue task");
    task.id = required<std::string>(j, "id");
    task.title = required<std::string>(j, "title");
    task.priority = required<IssueTask::Priority>(j, "priority");
    task.dueLabel = required<std::string>(j, "dueLabel");
    task.ownerAvatar = required<WorkspaceMember::AvatarStyle>(j, "ownerAvatar");
}

void to_json(Json& j, const IssueColumn& column) {
    j = Json::object();
    j["id"] = column.id;
    j["title"] = column.title;
    j["tasks"] = column.tasks;
}

void from_json(const Json& j, IssueColumn& column) {
    requireObject(j, "issue column");
    column.id = required<std::string>(j, "id");
    column.title = required<std::string>(j, "title");
    const auto& tasks = requiredValue(j, "tasks");
    if (!tasks.is_array())
        throw DecodingError("tasks: expected an array");
    std::vector<IssueTask> decoded;
    decoded.reserve(tasks.size());
    for (const auto& task : tasks)
        decoded.push_back(task.get<IssueTask>());
    column.tasks = std::move(decoded);
}

}  // namespace velnor
