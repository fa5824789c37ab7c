#include <cstdint>
#include <string_view>

#include "core/models/issue_board_operations.h"
#include "core/services/channel_sync/storage_snapshot_sync.h"

// The board comes from the backend's snapshots and from the saved record. Whatever it holds, a bad
// board is a DecodingError (never a crash, never half a board), a good one encodes and decodes to
// itself, and a move on it keeps every task.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velnor;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        BoardDocument::decode(text);
    } catch (const DecodingError&) {
    }
    const auto parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded())
        return 0;
    std::vector<IssueColumn> board;
    try {
        board = decodeIssueBoard(parsed);
    } catch (const DecodingError&) {
        return 0;
    }
    if (decodeIssueBoard(Json(board)) != board)
        __builtin_trap();
    std::size_t before = 0;
    for (const auto& column : board)
        before += column.tasks.size();
    if (!board.empty() && !board.front().tasks.empty()) {
        const auto task = board.front().tasks.front().id;
        // Negative places too: they go to the front.
        (void)moveIssueTask(board, task, board.back().id, static_cast<std::int64_t>(size % 7) - 2);
    }
    std::size_t after = 0;
    for (const auto& column : board)
        after += column.tasks.size();
    if (after != before)
        __builtin_trap();
    return 0;
}
