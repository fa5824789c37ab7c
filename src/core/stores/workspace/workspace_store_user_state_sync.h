#pragma once

// The pieces of the store's user-state sync that live beside the store: a run others can wait
// for, the process-wide fence that keeps two stores of one user from pushing at once, and the
// fields of one connection. Main thread only, like the store.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/crypto/uuid.h"
#include "core/services/user_state/user_state_sync_repository.h"
#include "core/stores/workspace/workspace_store_background.h"
#include "core/stores/workspace/workspace_store_state.h"

namespace velnor {

// A pull or push run. Waiting is a callback on its end, never a blocking wait.
class UserStateSyncRun {
  public:
    bool isDone() const { return done_; }
    void whenDone(std::function<void()> next);
    void finish();
    void cancel();
    bool isCancelled() const { return cancelled_; }
    StoreTask worker;  // the repository call in flight

  private:
    bool done_ = false;
    bool cancelled_ = false;
    std::vector<std::function<void()>> waiters_;
};

// Waits for both runs (either may be null), then calls `next`.
void afterUserStateSyncRuns(std::shared_ptr<UserStateSyncRun> first,
                            std::shared_ptr<UserStateSyncRun> second, std::function<void()> next);

// One process-wide registry from a user's fence key to the push run serving that user.
class UserStateSyncProcessFence {
  public:
    static UserStateSyncProcessFence& shared();
    std::shared_ptr<UserStateSyncRun> currentTask(const std::string& key) const;
    // Replaces any entry of the key.
    void enter(const std::string& key, const Uuid& token, std::shared_ptr<UserStateSyncRun> run);
    // Only the entry made with `token` is removed.
    void clear(const Uuid& token, const std::string& key);

  private:
    struct Entry {
        Uuid token;
        std::shared_ptr<UserStateSyncRun> run;
    };
    std::map<std::string, Entry> entries_;
};

// A queued entry's JSON and its size check, made from its state when first read: by the writer's
// thread as it encodes the save, so the main thread, which queued it, does neither. The check's
// answer is read back on the main thread once the writer has reported (which orders the two).
// An entry the writer skipped for a newer one is never made: its check is learnt on the main
// thread from an entry queued beside it, measuring only what differs between the two.
class UserStateEntrySource final : public SharedJson::Source {
  public:
    explicit UserStateEntrySource(RemoteUserState state) : state_(std::move(state)) {}
    Json make() const override;
    // The size check's answer once the JSON is made; nothing before.
    std::optional<std::optional<UserStateSyncFailure>> payloadCheck() const;
    // The size check's answer: the writer's, else the one learnt from a neighbour, else the JSON
    // made now. Only once no writer can be making it: its record reported, or skipped.
    std::optional<UserStateSyncFailure> sizeFailure() const;
    // Whether the check's answer is known without making the JSON. Main thread.
    bool isChecked() const;
    // For an entry no writer made: its check learnt from `neighbour`'s, an entry queued just
    // before or after it whose check is known with its size. False when it says nothing (its
    // JSON was not measured). Main thread, once its record has reported.
    bool learnCheckFrom(const UserStateEntrySource& neighbour) const;

  private:
    // The encoded size the check found, the writer's or a learnt one.
    std::optional<std::size_t> knownSize() const;

    const RemoteUserState state_;  // shares its channel list with the store's
    // Set by whoever makes the JSON (the writer's thread) before `made_`.
    mutable std::optional<UserStateSyncFailure> payloadFailure_;
    mutable std::optional<std::size_t> encodedSize_;
    mutable std::atomic<bool> made_{false};
    // Learnt on the main thread, and only read there.
    mutable std::optional<std::optional<UserStateSyncFailure>> learntFailure_;
    mutable std::optional<std::size_t> learntSize_;
};

// The pending envelope's state as the engine made it or last read it, with its size check, so one
// generation is encoded and decoded once however often the queue looks at it. Only ever read for
// the generation it was made for; a restored or reset record drops it.
struct PendingUserStateMemo {
    std::uint64_t generation = 0;
    std::optional<RemoteUserState> state;  // nothing when the stored JSON does not decode
    std::optional<UserStateSyncFailure> payloadFailure;
    // While set, the entry is this store's own and its size check is the source's, unknown until
    // the writer has made it (`payloadFailure` says nothing meanwhile).
    std::shared_ptr<const UserStateEntrySource> source;
    // A step whose save is on its way writes the check's verdict with its own write of the
    // failure (or a later write made at once stands over it): its arrival writes nothing more.
    bool isVerdictAStepsWrite = false;
};

// A save the queue handed to the writer, kept by the save's generation until the writer reports
// it: a failure reported then is the queue's failure too.
struct UserStateSave {
    // The envelope an acknowledgement took out of the queue with this save.
    std::optional<PersistedUserStateSyncEnvelope> acknowledged;
    // The queue as the save left it: a later change or a reset makes its refusal moot.
    std::optional<std::uint64_t> lastGeneration;
    // The save state before an acknowledgement, put back when memory again equals the disk.
    bool hadUnsavedChanges = false;
    std::optional<WorkspacePersistenceFailure> priorPersistenceFailure;
    // The save's own generation: a refusal asks whether anything was handed over after it.
    std::uint64_t generation = 0;
    // A read that matched the backend while an acknowledgement's save was on its way, and what it
    // merged: had that save been refused at once, the read would have found the envelope back.
    // Merging to the envelope's own state, it would have confirmed it, so its record decides the
    // envelope in the acknowledgement's place; merging to another, it would have queued that.
    std::shared_ptr<const RemoteUserState> readMerge;
};

// One flag of the queue (the failure, the unsynced flag, the invalid-metadata block) as the steps
// whose saves the writer has not reported yet wrote it, in the order the steps were made. Each
// step's write stands once its record is written; a refused record puts the step's refused branch
// in its place, and a later step's write still stands over it, as that step came after it. A
// write made at once ends the list.
template <typename T>
class UnwrittenUserStateWrites {
  public:
    using Write = std::function<T(const T& before)>;

    bool empty() const { return writes_.empty(); }
    void clear() { writes_.clear(); }
    // A step's write with its save's record; `current` is the flag as it stands. While the
    // record is on its way the flag reads `onItsWay`, when given: what the step knows before its
    // report (a size check the writer makes as it encodes).
    void add(const T& current, std::uint64_t record, Write ifWritten, Write ifRefused,
             Write onItsWay = nullptr) {
        if (writes_.empty())
            before_ = current;
        if (!onItsWay)
            onItsWay = ifWritten;
        writes_.push_back({record, std::move(ifWritten), std::move(ifRefused), std::move(onItsWay),
                           std::nullopt});
    }
    // A write made at once that depends on the flag before it (clear a failure of one kind),
    // behind the writes on their way. Only while the list is not empty.
    void addMade(Write made) { writes_.push_back({0, made, made, made, true}); }
    // The writer reported every record up to `record`.
    void settle(std::uint64_t record, bool written) {
        for (auto& write : writes_)
            if (!write.written && write.record <= record)
                write.written = written;
        while (!writes_.empty() && writes_.front().written) {
            before_ = apply(writes_.front(), before_);
            writes_.erase(writes_.begin());
        }
    }
    // The flag with every write on its way taken as written, as far as it is known.
    T value() const {
        auto value = before_;
        for (const auto& write : writes_)
            value = apply(write, value);
        return value;
    }

  private:
    struct Entry {
        std::uint64_t record = 0;
        Write ifWritten;
        Write ifRefused;
        Write onItsWay;
        std::optional<bool> written;
    };
    static T apply(const Entry& write, const T& before) {
        if (!write.written)
            return write.onItsWay(before);
        return *write.written ? write.ifWritten(before) : write.ifRefused(before);
    }
    T before_{};
    std::vector<Entry> writes_;
};

struct UnwrittenUserStateFlags {
    UnwrittenUserStateWrites<std::optional<UserStateSyncFailure>> failure;
    UnwrittenUserStateWrites<bool> unsynced;
    UnwrittenUserStateWrites<bool> queueBlock;
};

enum class UserStateSaveOutcome { written, failed, removed };

// What a step's resume would have done had its save been on the device at once: read the row
// (the connection not yet write-ready, no pull under way), or start a drain (no run under way).
// A resume that would have found its pull or run already going owes nothing: that pull or run
// takes the step's queue up itself.
enum class UserStateResumeKind { pull, drain };
// What a conflict's merge saw as it was saved: the block its count sets counts as set then, so
// a later change or retry lifts it, and a later toast stands over its toast.
struct UserStateMergeMarks {
    std::uint64_t blockLifts = 0;
    std::uint64_t toasts = 0;
    std::uint64_t resumeAsks = 0;
};

// A conflict's merge as it was queued: its generation, and its entry while the writer makes it.
struct UserStateMergeEntry {
    std::uint64_t generation = 0;
    std::shared_ptr<const UserStateEntrySource> entry;
};

struct OwedUserStateResume {
    std::uint64_t epoch = 0;
    UserStateResumeKind kind = UserStateResumeKind::pull;
    // A resume that only waited for the record (a retry's), not one that followed its save: it
    // is made at the record's report even when the disk refuses it.
    bool evenIfRefused = false;
    // The step's queued entry, while its size check is the writer's: over the limit, the step
    // stops at its check and resumes nothing.
    std::shared_ptr<const UserStateEntrySource> entry;
};

struct UserStateSyncConnection {
    // A store that goes away ends its runs: their late answers never reach it, and another store
    // of the same user must not wait for them forever.
    ~UserStateSyncConnection() {
        if (pullTask)
            pullTask->finish();
        if (pushTask)
            pushTask->finish();
    }

    std::shared_ptr<UserStateSyncing> repository;
    std::optional<std::string> userID;
    bool isWriteReady = false;
    std::optional<std::int64_t> observedRevision;
    // The drain run waiting for the writer to report a record (or a later one), told whether it
    // was written; and that record's generation.
    std::function<void(bool)> afterWrite;
    std::uint64_t afterWriteGeneration = 0;
    std::map<std::uint64_t, UserStateSave> saves;
    // Saves whose step goes on with the queue once the writer reports them written, as the step
    // would at once had its save been on the device when it returned: each by the generation of
    // its record, with the connection epoch it was made under and what the step's resume does.
    std::map<std::uint64_t, OwedUserStateResume> resumesAwaitingWrite;
    UnwrittenUserStateFlags unwritten;
    // Queued entries with the record that first carries each, in queue order, until that record
    // reports; and the last entry whose check was known then, for the next entries to learn from.
    std::deque<std::pair<std::uint64_t, std::shared_ptr<const UserStateEntrySource>>>
        entriesOnTheirWay;
    std::shared_ptr<const UserStateEntrySource> lastCheckedEntry;
    std::shared_ptr<UserStateSyncRun> pullTask;
    std::optional<std::uint64_t> pullTaskEpoch;
    std::shared_ptr<UserStateSyncRun> pushTask;
    std::optional<std::uint64_t> pushTaskEpoch;
    std::shared_ptr<UserStateSyncRun> priorLocalPush;
    std::shared_ptr<UserStateSyncRun> priorProcessPush;
    std::optional<PendingUserStateMemo> pendingMemo;
};

}  // namespace velnor
