/*
 * Decodes the JSON of an issue board into columns and moves tasks inside the decoded board. The
 * strict and the lenient readers both go through decodeIssueColumn, which turns a failure into an
 * error carrying the column position and, for a task, the task position. The lenient reader then
 * uses the presence of a task position to choose between dropping the whole column and dropping
 * single tasks. Moving is split in two: planIssueTaskMove only computes positions, and
 * moveIssueTask applies them to the same vector.
 */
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

// The base class is initialized before the members, so where() still sees both IDs before they are
// moved into their fields.
IssueBoardDecodingError::IssueBoardDecodingError(std::size_t columnIndex, std::string columnID,
                                                 std::optional<std::size_t> taskIndex,
                                                 std::string taskID, const std::string& reason)
    : DecodingError(where(columnIndex, columnID, taskIndex, taskID, reason)),
      columnIndex_(columnIndex),
      columnID_(std::move(columnID)),
      taskIndex_(taskIndex),
      taskID_(std::move(taskID)) {}

IssueColumn decodeIssueColumn(const Json& j, std::size_t index) {
    // The ID is picked up leniently ahead of the real decoding, so that a later failure can name
    // the column. A missing or non-string ID stays empty here and is reported by the required read
    // below.
    std::string columnID;
    if (j.is_object())
        if (const auto id = j.find("id"); id != j.end() && id->is_string())
            columnID = id->get<std::string>();
    try {
        requireObject(j, "issue column");
        // Braced initializers run left to right, so a column lacking both keys is reported for
        // "id".
        IssueColumn column{required<std::string>(j, "id"), required<std::string>(j, "title"), {}};
        const auto& tasks = requiredValue(j, "tasks");
        if (!tasks.is_array())
            throw DecodingError("tasks: expected an array");
        column.tasks.reserve(tasks.size());
        for (std::size_t t = 0; t < tasks.size(); ++t) {
            try {
                column.tasks.push_back(decodeIssueTask(tasks[t]));
            } catch (const std::exception& error) {
                std::string taskID;
                if (tasks[t].is_object())
                    if (const auto id = tasks[t].find("id");
                        id != tasks[t].end() && id->is_string())
                        taskID = id->get<std::string>();
                // The loop ends at the first bad task; this error leaves through the outer
                // handlers below.
                throw IssueBoardDecodingError(index, columnID, t, std::move(taskID),
                                              reasonOf(error));
            }
        }
        return column;
    } catch (const IssueBoardDecodingError&) {
        // This handler must stand before the general one, which would also match and wrap the
        // task's error again, losing its task position.
        throw;
    } catch (const std::exception& error) {
        // No task position means that the column itself failed; readableIssueBoard relies on this
        // to skip it entirely.
        throw IssueBoardDecodingError(index, columnID, std::nullopt, {}, reasonOf(error));
    }
}

std::vector<IssueColumn> decodeIssueBoard(const Json& columns) {
    // With no column to name, this is a plain DecodingError, which a handler for
    // IssueBoardDecodingError does not catch.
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
        // A task error is thrown only after "id" and "title" were read and "tasks" was found to be
        // an array, so these lookups repeat reads that have already succeeded.
        const auto& tasks = json.at("tasks");
        // Kept tasks close up: of A, a bad one and C, the result holds C at position 1, while its
        // JSON position is 2.
        for (std::size_t t = 0; t < tasks.size(); ++t) {
            try {
                column.tasks.push_back(tasks[t].get<IssueTask>());
            } catch (const std::exception&) {
                // Reported above for the first one; the rest are left out alike.
            }
        }
        // The column is kept even when none of its tasks could be read.
        readable.push_back(std::move(column));
    }
    return readable;
}

std::optional<IssueTaskMove> planIssueTaskMove(const std::vector<IssueColumn>& columns,
                                               std::string_view taskID, std::string_view columnID,
                                               std::int64_t index) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const auto& tasks = columns[c].tasks;
        // The first column holding the task settles the result; later columns with the same task
        // ID are not looked at.
        const auto found = std::ranges::find(tasks, taskID, &IssueTask::id);
        if (found == tasks.end())
            continue;
        const auto destination = std::ranges::find(columns, columnID, &IssueColumn::id);
        if (destination == columns.end())
            return std::nullopt;
        const auto from = static_cast<std::size_t>(found - tasks.begin());
        const auto to = static_cast<std::size_t>(destination - columns.begin());
        const bool same = c == to;
        // The index names a place before the task is taken out: below it, one place less.
        const std::int64_t adjust = same && static_cast<std::int64_t>(from) < index ? 1 : 0;
        // Room is the last valid insertion position once the task is out. In A, B, C, moving A to
        // index 2 gives adjust 1, room 2 and target 1, hence B, A, C; moving A to index 1 gives
        // target 0, its own place, so no move.
        const auto room = static_cast<std::int64_t>(destination->tasks.size()) - (same ? 1 : 0);
        // Signed arithmetic lets a negative index reach the clamp and become 0. The subtraction
        // cannot overflow, as adjust is 1 only when index is greater than the task's position.
        const auto target = std::max<std::int64_t>(std::min(room, index - adjust), 0);
        if (same && target == static_cast<std::int64_t>(from))
            return std::nullopt;
        return IssueTaskMove{c, from, to, static_cast<std::size_t>(target)};
    }
    return std::nullopt;
}

std::optional<IssueTaskMove> moveIssueTask(std::vector<IssueColumn>& columns,
                                           std::string_view taskID, std::string_view columnID,
                                           std::int64_t index) {
    // The two views are read only while planning, so they may point into strings of the board
    // itself.
    const auto move = planIssueTaskMove(columns, taskID, columnID, index);
    if (!move)
        return std::nullopt;
    auto& source = columns[move->fromColumn].tasks;
    auto task = std::move(source[move->fromIndex]);
    // Erasing has to come before inserting, because toIndex counts positions without the task.
    // Within one column, source and target are the same vector, so the insertion iterator is taken
    // only after the erase.
    source.erase(source.begin() + static_cast<std::ptrdiff_t>(move->fromIndex));
    auto& target = columns[move->toColumn].tasks;
    target.insert(target.begin() + static_cast<std::ptrdiff_t>(move->toIndex), std::move(task));
    return move;
}

}  // namespace velnor
