#pragma once

// Adding a task to the workspace's board from a conversation: the validated draft, the attempt
// that carries one idempotency key through its retries, and the outcome with the sentence the
// editor shows. Pure values; the store creates the task.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/services/release/feature_state.h"

namespace velnor {

struct BoardTaskDraft {
    inline static constexpr std::size_t kMaximumTitleLength = 100'000;  // characters
    std::string title;

    // Trims the title; none for an empty title, one with a control character (a tab or a line
    // break among them) or one longer than the maximum.
    static std::optional<BoardTaskDraft> make(std::string_view title);
    bool operator==(const BoardTaskDraft&) const = default;
};

struct BoardTaskAttempt {
    BoardTaskDraft draft;
    std::string target;          // the board column the task goes to
    std::string idempotencyKey;  // 32 lower-case hexadecimal characters

    static std::string makeIdempotencyKey();
    bool operator==(const BoardTaskAttempt&) const = default;
};

struct BoardTaskOutcome {
    enum class Kind { created, alreadyCreated, denied, unavailable, offline, failed };
    Kind kind = Kind::created;
    std::string taskID;               // created, alreadyCreated, offline
    std::int64_t pendingChanges = 0;  // offline
    DenialReason denial;              // denied
    AvailabilityReason reason = AvailabilityReason::notLaunched;  // unavailable
    UserFacingError error;                                        // failed
    std::optional<RetryDescriptor> retry;                         // failed

    // The sentence the editor shows, and its symbol.
    std::string accessibilitySummary() const;
    std::string systemImage() const;
    // created, alreadyCreated and offline close the editor.
    bool closesEditor() const {
        return kind == Kind::created || kind == Kind::alreadyCreated || kind == Kind::offline;
    }
    bool operator==(const BoardTaskOutcome&) const = default;
};

// Why a board task cannot be added when the workspace has no board to add it to: one reason for
// the start card and the editor alike.
inline constexpr AvailabilityReason kNoBoardTargetReason = AvailabilityReason::notLaunched;

}  // namespace velnor
