#pragma once

// One journal file per coding task: where the task stands, which process ran it, every redacted
// event and which of them still wait for delivery. A task never moves backwards: every change of
// state is checked against a fixed table before it is written.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/platform/concurrency/clock.h"
#include "local_execution/security/local_execution_error.h"
#include "local_execution/security/output_redactor.h"

namespace velnor {

enum class JournalState {
    idle,
    claimed,
    preflight,
    running,
    awaitingInput,
    cancelRequested,
    succeeded,
    failed,
    cancelled,
    timedOut,
    ambiguous,
};

constexpr auto enumNames(JournalState) {
    using S = JournalState;
    return std::array{std::pair{S::idle, "idle"},
                      std::pair{S::claimed, "claimed"},
                      std::pair{S::preflight, "preflight"},
                      std::pair{S::running, "running"},
                      std::pair{S::awaitingInput, "awaitingInput"},
                      std::pair{S::cancelRequested, "cancelRequested"},
                      std::pair{S::succeeded, "succeeded"},
                      std::pair{S::failed, "failed"},
                      std::pair{S::cancelled, "cancelled"},
                      std::pair{S::timedOut, "timedOut"},
                      std::pair{S::ambiguous, "ambiguous"}};
}

bool isTerminal(JournalState state);

struct JournalProcessIdentity {
    std::int32_t pid = 0;
    Timestamp startedAt{};
    std::string executable;

    bool operator==(const JournalProcessIdentity&) const = default;
};

struct JournalRecord {
    std::string taskId;
    std::string workspaceId;
    std::int64_t revision = 0;
    std::int64_t generation = 0;
    JournalState state = JournalState::claimed;
    std::optional<JournalProcessIdentity> process;
    std::vector<SafeEvent> events;
    std::vector<SafeEvent> outbox;
    std::vector<std::string> receipts;
    std::optional<std::string> resultDigest;
    Timestamp updatedAt{};

    bool isTerminal() const { return velnor::isTerminal(state); }
    bool operator==(const JournalRecord&) const = default;
};

enum class TaskJournalErrorKind { corrupt, illegalTransition, notFound, workspacePathRejected };
constexpr auto enumNames(TaskJournalErrorKind) {
    using K = TaskJournalErrorKind;
    return std::array{std::pair{K::corrupt, "corrupt"},
                      std::pair{K::illegalTransition, "illegalTransition"},
                      std::pair{K::notFound, "notFound"},
                      std::pair{K::workspacePathRejected, "workspacePathRejected"}};
}
using TaskJournalError = CodedError<TaskJournalErrorKind>;

// The file format, shared with the fuzz target: strict, unknown keys ignored. Throws
// DecodingError.
std::string encodeJournalRecord(const JournalRecord& record);
JournalRecord decodeJournalRecord(std::string_view json);

// Not thread-safe: its one caller, the broker, handles one task at a time.
class TaskJournal {
  public:
    // Creates `directory` (0700) with its parents; throws FileError when it cannot.
    TaskJournal(std::filesystem::path directory, const Clock& clock);

    const std::filesystem::path& directory() const { return directory_; }

    // The stored record, or a new `claimed` one written now. A bad file is quarantined first.
    JournalRecord open(std::string_view taskId, std::string_view workspaceId, std::int64_t revision,
                       std::int64_t generation);
    JournalRecord load(std::string_view taskId);
    JournalRecord transition(std::string_view taskId, JournalState target);
    // An event whose ID is already journalled is ignored.
    void enqueue(std::string_view taskId, const SafeEvent& event);
    void attachProcess(std::string_view taskId, const JournalProcessIdentity& identity);
    void acknowledge(std::string_view taskId, std::string_view eventId);
    // Stores opaque bytes under a content-derived name; returns their full SHA-256 in hex.
    std::string storeArtifact(std::string_view taskId, std::string_view bytes,
                              std::string_view className);
    // Removes journals unchanged for more than `olderThanSeconds` whose task is over and whose
    // events have all been delivered; a running task or an undelivered event is never lost.
    std::vector<std::filesystem::path> expire(double olderThanSeconds, Timestamp now);

    static bool legal(JournalState from, JournalState to);

  private:
    std::filesystem::path fileFor(std::string_view taskId) const;
    // The record as the file holds now: every operation reads it again, so a change made behind
    // this journal's back is never overwritten.
    JournalRecord read(std::string_view taskId);
    void persist(const JournalRecord& record);

    std::filesystem::path directory_;
    const Clock& clock_;
};

}  // namespace velnor
