#pragma once

// Hashing of board records, by value over every field in order (the enumerations by their stored
// names), so tasks and columns can be keys of unordered containers.

#include <cstddef>
#include <functional>

#include "core/models/hashing.h"
#include "core/models/issue_board.h"

template <>
struct std::hash<velnor::IssueTask> {
    std::size_t operator()(const velnor::IssueTask& task) const noexcept;
};

template <>
struct std::hash<velnor::IssueColumn> {
    std::size_t operator()(const velnor::IssueColumn& column) const noexcept;
};
