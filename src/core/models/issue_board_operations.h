#pragma once

// What is done with a whole issue board: decoding its JSON form with an error that says where it
// failed, reading what can be read of a saved board, and moving a task by the board's rule.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/issue_board.h"

namespace velnor {

// A board that did not decode, naming where: the column (its position, and its ID when that was
// read) and, for a bad task, the task's position and ID. `detail()` says which key failed.
class IssueBoardDecodingError : public DecodingError {
  public:
    IssueBoardDecodingError(std::size_t columnIndex, std::string columnID,
                            std::optional<std::size_t> taskIndex, std::string taskID,
                            const std::string& reason);
    std::size_t columnIndex() const { return columnIndex_; }
    const std::string& columnID() const { return columnID_; }
    const std::optional<std::size_t>& taskIndex() const { return taskIndex_; }
    const std::string& taskID() const { return taskID_; }

  private:
    std::size_t columnIndex_;
    std::string columnID_;
    std::optional<std::size_t> taskIndex_;
    std::string taskID_;
};

// One column; throws IssueBoardDecodingError naming position `index`.
IssueColumn decodeIssueColumn(const Json& column, std::size_t index);
// The board's JSON form (an array of columns) decoded whole or not at all: any bad column or task
// throws IssueBoardDecodingError and nothing half-built is returned.
std::vector<IssueColumn> decodeIssueBoard(const Json& columns);
std::vector<IssueColumn> decodeIssueBoard(const std::vector<Json>& columns);

// What a saved board still holds when parts of it do not decode: every readable column with its
// readable tasks, in order; each part left out is reported in `problems`.
std::vector<IssueColumn> readableIssueBoard(const std::vector<Json>& columns,
                                            std::vector<IssueBoardDecodingError>& problems);

// Where the first task with `taskID` (in board order) goes when it is moved into the first column
// with `columnID` at `index`, a position among that column's cards as displayed, the moved card
// included: moving down within its own column counts one less, the index is clamped to the
// column (a negative one to the front), and landing on the card's own place is no move. None when
// the task or column is missing or nothing moves. `toIndex` counts the destination's tasks once
// the task is taken out.
struct IssueTaskMove {
    std::size_t fromColumn = 0;
    std::size_t fromIndex = 0;
    std::size_t toColumn = 0;
    std::size_t toIndex = 0;
};
std::optional<IssueTaskMove> planIssueTaskMove(const std::vector<IssueColumn>& columns,
                                               std::string_view taskID, std::string_view columnID,
                                               std::int64_t index);
// Plans the move and makes it.
std::optional<IssueTaskMove> moveIssueTask(std::vector<IssueColumn>& columns,
                                           std::string_view taskID, std::string_view columnID,
                                           std::int64_t index);

}  // namespace velnor
