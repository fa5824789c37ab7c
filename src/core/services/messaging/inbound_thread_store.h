#pragma once

// The running history of each outside conversation (one chat of the iMessage bridge), so the
// agent answering the next text sees what was said before. Each chat keeps only its newest turns.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/platform/storage/grouped_writes.h"
#include "core/services/messaging/file_journal.h"
#include "core/services/people/json_list_file.h"
#include "core/services/runtime/persona_thread_context.h"

namespace velnor {

class InMemoryInboundThreadStore final : public InboundThreadStoring {
  public:
    static constexpr int defaultMaxTurnsPerThread = 100;

    // A maximum below 1 keeps one turn.
    explicit InMemoryInboundThreadStore(int maxTurnsPerThread = defaultMaxTurnsPerThread);

    std::vector<AgentMessage> history(const std::string& chatId, int limit) const override;
    void append(const std::string& chatId, const AgentMessage& message) override;

  private:
    // Chats are split by id, each part under its own lock: turns of different chats rarely wait
    // for each other, and a chat's turns stay in order under its part's lock.
    static constexpr std::size_t kShards = 16;
    struct alignas(64) Shard {
        std::mutex mutex;
        // Deques: dropping the oldest turn of a full chat moves nothing while the lock is held.
        std::map<std::string, std::deque<AgentMessage>, std::less<>> threads;
    };
    Shard& shardOf(const std::string& chatId) const;

    mutable std::array<Shard, kShards> shards_;
    std::size_t maxTurns_;
};

// One stored turn of the file: only the role's raw text and the content are kept.
struct StoredInboundTurn {
    std::string role;
    std::string content;
    bool operator==(const StoredInboundTurn&) const = default;
};

using StoredInboundThreads = std::map<std::string, std::vector<StoredInboundTurn>, std::less<>>;

// The file: one object, a member per chat id whose value is the array of its turns, oldest first,
// each {"role": string, "content": string}. Throws DecodingError for anything else.
StoredInboundThreads decodeInboundThreads(std::string_view text);
std::string encodeInboundThreads(const StoredInboundThreads& threads);
// One member of that object, `"<chat id>":[...]`, as encodeInboundThreads writes it.
std::string encodeInboundThread(std::string_view chatId,
                                const std::vector<StoredInboundTurn>& turns);

// "inbound-threads.json": read once when opened, then the in-memory map is the truth. An append
// returns once the write holding it has ended (a failed one keeps it in memory for the next
// write, and tells the caller who waits with appendTurnsDeferred): appends that arrive while a write is in flight are written
// together by the next one, which the store's writer thread begins as soon as that one ends. The
// first write after opening replaces the file whole; the next ones each append one line to a
// journal beside it and flush it once (see file_journal.h), and once a journal outgrows the file
// the file is rewritten whole in the background and the journal removed, while new lines go to the
// next journal. Closing the store folds its journal into the file. An unreadable file is moved
// aside before the first write replaces it.
class JSONFileInboundThreadStore final : public InboundThreadStoring {
  public:
    static constexpr std::string_view fileName = "inbound-threads.json";
    // A journal is folded into the file once it holds more than this and more than the file.
    static constexpr std::size_t defaultFoldAfterBytes = std::size_t{4} << 20;

    // The one store object of that file in this process, made on first use; a maximum below 1
    // keeps one turn. The maximum of the first opening holds.
    static std::shared_ptr<JSONFileInboundThreadStore> open(
        const std::filesystem::path& file,
        int maxTurnsPerThread = InMemoryInboundThreadStore::defaultMaxTurnsPerThread);

    JSONFileInboundThreadStore(const std::filesystem::path& file, int maxTurnsPerThread,
                               FileSystem& fileSystem = FileSystem::real(),
                               std::size_t foldAfterBytes = defaultFoldAfterBytes);
    ~JSONFileInboundThreadStore() override;
    JSONFileInboundThreadStore(const JSONFileInboundThreadStore&) = delete;
    JSONFileInboundThreadStore& operator=(const JSONFileInboundThreadStore&) = delete;

    std::vector<AgentMessage> history(const std::string& chatId, int limit) const override;
    void append(const std::string& chatId, const AgentMessage& message) override;
    // Returns at once; the wait ends when the write holding the turns has finished, and answers
    // whether it put them on disk.
    std::function<bool()> appendTurnsDeferred(const std::string& chatId,
                                              const std::vector<AgentMessage>& messages) override;

    const std::filesystem::path& path() const { return file_.path(); }

  private:
    // What one write takes: the turns appended since the last one, or the whole map.
    struct Batch {
        StoredInboundThreads appended;
        std::optional<StoredInboundThreads> whole;
    };

    Batch takeBatchLocked();
    // Whether the disk holds the batch.
    bool write(Batch& batch);
    bool appendToJournal(const StoredInboundThreads& appended);
    // The file replaced by `threads` and a journal begun on it; false when that failed (logged).
    bool replaceWhole(StoredInboundThreads threads);
    // `journaled_` as the file's bytes, encoding again only the chats changed since last time.
    std::string encodeJournaled();

    mutable std::mutex mutex_;
    JsonListFile file_;  // written by one caller at a time, outside `mutex_`
    FileSystem& fileSystem_;
    std::size_t maxTurns_;
    // Under `mutex_`: every turn, and those not yet taken by a write.
    StoredInboundThreads threads_;
    StoredInboundThreads appended_;
    bool changed_ = false;
    bool wholeNeeded_ = true;

    // Kept by the write in flight (one at a time): the turns the disk holds, each chat's member
    // text as last encoded and the chats changed since.
    StoredInboundThreads journaled_;
    std::map<std::string, std::string, std::less<>> encoded_;
    std::set<std::string, std::less<>> changedChats_;
    std::unique_ptr<JournaledFile> journal_;
    // Writes what was appended, on a thread of its own; made last and stopped first.
    std::unique_ptr<GroupedWriter> writer_;
};

}  // namespace velnor
