#pragma once

// The running history of each outside conversation (one chat of the iMessage bridge), so the
// agent answering the next text sees what was said before. Each chat keeps only its newest turns.

#include <array>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/storage/grouped_writes.h"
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
// returns once the file on disk holds it: appends that arrive while a write is in flight are
// written together by the next one, each write the whole map as it then is, so a later write
// never holds less than an earlier one. Only the chats changed since the last write are encoded
// again. An unreadable file is moved aside before the first write replaces it.
class JSONFileInboundThreadStore final : public InboundThreadStoring {
  public:
    static constexpr std::string_view fileName = "inbound-threads.json";

    // The one store object of that file in this process, made on first use; a maximum below 1
    // keeps one turn. The maximum of the first opening holds.
    static std::shared_ptr<JSONFileInboundThreadStore> open(
        const std::filesystem::path& file,
        int maxTurnsPerThread = InMemoryInboundThreadStore::defaultMaxTurnsPerThread);

    JSONFileInboundThreadStore(const std::filesystem::path& file, int maxTurnsPerThread,
                               FileSystem& fileSystem = FileSystem::real());

    std::vector<AgentMessage> history(const std::string& chatId, int limit) const override;
    void append(const std::string& chatId, const AgentMessage& message) override;
    // Returns at once; the wait ends when a write holding the turns has finished.
    std::function<void()> appendTurnsDeferred(const std::string& chatId,
                                              const std::vector<AgentMessage>& messages) override;

    const std::filesystem::path& path() const { return file_.path(); }

  private:
    std::string snapshotLocked();

    mutable std::mutex mutex_;
    JsonListFile file_;  // written by one caller at a time, outside `mutex_`
    StoredInboundThreads threads_;
    // Each chat's member text as last written, and the chats changed since.
    std::map<std::string, std::string, std::less<>> encoded_;
    std::set<std::string, std::less<>> changedChats_;
    GroupedWrites writes_;
    std::size_t maxTurns_;
};

}  // namespace velnor
