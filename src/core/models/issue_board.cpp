#include "core/models/issue_board.h"

#include "core/models/issue_board_hash.h"
#include "core/models/issue_board_operations.h"

namespace velnor {

namespace {

// Every key, in the records' own order: id, title, priority, dueLabel, ownerAvatar; a column's
// id, title, tasks.
template <typename J>
void writeTask(J& j, const IssueTask& task) {
    j = J::object();
    j["id"] = task.id;
    j["title"] = task.title;
    j["priority"] = task.priority;
    j["dueLabel"] = task.dueLabel;
    j["ownerAvatar"] = task.ownerAvatar;
}

template <typename J>
void writeColumn(J& j, const IssueColumn& column) {
    j = J::object();
    j["id"] = column.id;
    j["title"] = column.title;
    j["tasks"] = column.tasks;
}

}  // namespace

void to_json(Json& j, const IssueTask& task) {
    writeTask(j, task);
}

void to_json(OrderedJson& j, const IssueTask& task) {
    writeTask(j, task);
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
    writeColumn(j, column);
}

void to_json(OrderedJson& j, const IssueColumn& column) {
    writeColumn(j, column);
}

// Through the board's decoder, so a bad task is named by its position and ID.
void from_json(const Json& j, IssueColumn& column) {
    column = decodeIssueColumn(j, 0);
}

}  // namespace velnor

// The enumerations take part by their stored names.
std::size_t std::hash<velnor::IssueTask>::operator()(const velnor::IssueTask& task) const noexcept {
    return velnor::Hasher()
        .combine(task.id)
        .combine(task.title)
        .combine(task.priority)
        .combine(task.dueLabel)
        .combine(task.ownerAvatar)
        .value();
}

std::size_t std::hash<velnor::IssueColumn>::operator()(
    const velnor::IssueColumn& column) const noexcept {
    velnor::Hasher hasher;
    hasher.combine(column.id).combine(column.title).combine(column.tasks.size());
    for (const auto& task : column.tasks)
        hasher.combine(std::hash<velnor::IssueTask>{}(task));
    return hasher.value();
}
