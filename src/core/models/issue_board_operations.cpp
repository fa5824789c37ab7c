#include "core/models/issue_board_operations.h"

#include <algorithm>

namespace velnor {

namespace {

std::string reasonOf(const std::exception& error) {
    if (const auto* decoding = dynamic_cast<const DecodingError*>(&error))
        return decoding->detail();
    return error.what();
}

std::string where(std::size_t columnIndex, const std::string& columnID,
                  const std::optional<std::size_t>& taskIndex, const std::string& taskID,
                  const std::string& reason) {
    std::string text = "column " + std::to_string(columnIndex);
    if (!columnID.empty())
        text += " (\"" + columnID + "\")";
    if (taskIndex) {
        text += ", task " + std::to_string(*taskIndex);
        if (!taskID.empty())
            text += " (\"" + taskID + "\")";
    }
    return text + ": " + reason;
}

}  // namespace

IssueBoardDecodingError::IssueBoardDecodingError(std::size_t columnIndex, std::string columnID,
                                                 std::optional<std::size_t> taskIndex,
                                                 std::string taskID, const std::string& reason)
    : DecodingError(where(columnIndex, columnID, taskIndex, taskID, reason)),
      columnIndex_(columnIndex),
      columnID_(std::move(columnID)),
      taskIndex_(taskIndex),
      taskID_(std::move(taskID)) {}

IssueColumn decodeIssueColumn(const Json& j, std::size_t index) {
    std::string columnID;
    if (j.is_object())
        if (const auto id = j.find("id"); id != j.end() && id->is_string())
            columnID = id->get<std::string>();
    IssueColumn column;
    try {
        requireObject(j, "issue column");
        column.id = required<std::string>(j, "id");
        column.title = required<std::string>(j, "title");
        const auto& tasks = requiredValue(j, "tasks");
        if (!tasks.is_array())
            throw DecodingError("tasks: expected an array");
        column.tasks.reserve(tasks.size());
        for (std::size_t t = 0; t < tasks.size(); ++t) {
            try {
                column.tasks.push_back(tasks[t].get<IssueTask>());
            } catch (const std::exception& error) {
                std::string taskID;
                if (tasks[t].is_object())
                    if (const auto id = tasks[t].find("id");
                        id != tasks[t].end() && id->is_string())
                        taskID = id->get<std::string>();
                throw IssueBoardDecodingError(index, columnID, t, std::move(taskID),
                                              reasonOf(error));
            }
        }
    } catch (const IssueBoardDecodingError&) {
        throw;
    } catch (const std::exception& error) {
        throw IssueBoardDecodingError(index, columnID, std::nullopt, {}, reasonOf(error));
    }
    return column;
}

std::vector<IssueColumn> decodeIssueBoard(const Json& columns) {
    if (!columns.is_array())
        throw DecodingError("a board is an array of columns");
    std::vector<IssueColumn> decoded;
    decoded.reserve(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c)
        decoded.push_back(decodeIssueColumn(columns[c], c));
    return decoded;
}

std::vector<IssueColumn> decodeIssueBoard(const std::vector<Json>& columns) {
    std::vector<IssueColumn> decoded;
    decoded.reserve(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c)
        decoded.push_back(decodeIssueColumn(columns[c], c));
    return decoded;
}

std::vector<IssueColumn> readableIssueBoard(const std::vector<Json>& columns,
                                            std::vector<IssueBoardDecodingError>& problems) {
    std::vector<IssueColumn> readable;
    readable.reserve(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const Json& json = columns[c];
        try {
            readable.push_back(decodeIssueColumn(json, c));
            continue;
        } catch (const IssueBoardDecodingError& error) {
            problems.push_back(error);
            if (!error.taskIndex())
                continue;  // the column itself is unreadable
        }
        // The column reads but some of its tasks do not: keep the others.
        IssueColumn column{
            json.at("id").get<std::string>(), json.at("title").get<std::string>(), {}};
        const auto& tasks = json.at("tasks");
        for (std::size_t t = 0; t < tasks.size(); ++t) {
            try {
                column.tasks.push_back(tasks[t].get<IssueTask>());
            } catch (const std::exception&) {
                // Reported above for the first one; the rest are left out alike.
            }
        }
        readable.push_back(std::move(column));
    }
    return readable;
}

std::optional<IssueTaskMove> moveIssueTask(std::vector<IssueColumn>& columns,
                                           std::string_view taskID, std::string_view columnID,
                                           std::size_t index) {
    const auto destination = std::ranges::find(columns, columnID, &IssueColumn::id);
    if (destination == columns.end())
        return std::nullopt;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        auto& tasks = columns[c].tasks;
        const auto found = std::ranges::find(tasks, taskID, &IssueTask::id);
        if (found == tasks.end())
            continue;
        const auto from = static_cast<std::size_t>(found - tasks.begin());
        const auto to = static_cast<std::size_t>(destination - columns.begin());
        if (c == to) {
            if (index > from)
                --index;
            index = std::min(index, tasks.size() - 1);
            if (index == from)
                return std::nullopt;
        }
        IssueTask task = std::move(*found);
        tasks.erase(found);
        auto& target = columns[to].tasks;
        index = std::min(index, target.size());
        target.insert(target.begin() + static_cast<std::ptrdiff_t>(index), std::move(task));
        return IssueTaskMove{c, to};
    }
    return std::nullopt;
}

}  // namespace velnor
