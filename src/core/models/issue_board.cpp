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

// Every key in the records' order, each a plain required read.
IssueTask decodeIssueTask(const Json& j) {
    requireObject(j, "issue task");
    auto id = required<std::string>(j, "id");
    auto title = required<std::string>(j, "title");
    const auto priority = required<IssueTask::Priority>(j, "priority");
    auto dueLabel = required<std::string>(j, "dueLabel");
    const auto ownerAvatar = required<WorkspaceMember::AvatarStyle>(j, "ownerAvatar");
    return {std::move(id), std::move(title), priority, std::move(dueLabel), ownerAvatar};
}

void to_json(Json& j, const IssueColumn& column) {
    writeColumn(j, column);
}

void to_json(OrderedJson& j, const IssueColumn& column) {
    writeColumn(j, column);
}

}  // namespace velnor

// Through the board's decoder, so a bad task is named by its position and ID.
velnor::IssueColumn nlohmann::adl_serializer<velnor::IssueColumn>::from_json(const velnor::Json& j) {
    return velnor::decodeIssueColumn(j, 0);
}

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
