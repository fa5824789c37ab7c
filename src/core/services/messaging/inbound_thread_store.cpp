/*
 * Keeps the newest turns of each chat, either in memory alone or backed by a JSON file with a
 * journal beside it. In the file store an append puts its turns into both threads_, which answers
 * history, and appended_, which waits for the writer. The writer takes a batch under mutex_ and
 * writes it without that lock, as a journal line or as the whole file. journaled_ follows the
 * writes and is touched only by the one in flight. After a failed write the next one is whole.
 */
#include "core/services/messaging/inbound_thread_store.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/foundation/log.h"
#include "core/platform/json/json_document.h"
#include "core/services/messaging/inbound_thread_journal.h"

namespace velnor {

namespace {

// Clamped before the cast: -1 would otherwise become a huge size and lift the limit, and 0 would
// drop each turn as it is appended.
std::size_t atLeastOne(int value) {
    return static_cast<std::size_t>(std::max(value, 1));
}

template <typename List>
std::vector<typename List::value_type> lastElements(const List& list, int limit) {
    // A limit of 2 on five turns gives the last two, oldest first; a limit of 9 gives all five,
    // and zero or a negative limit gives none.
    const std::size_t count = std::min(list.size(), static_cast<std::size_t>(std::max(limit, 0)));
    return {list.end() - static_cast<std::ptrdiff_t>(count), list.end()};
}

template <typename List>
void keepLast(List& list, std::size_t max) {
    if (list.size() > max)
        list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(max));
}

}  // namespace

InMemoryInboundThreadStore::InMemoryInboundThreadStore(int maxTurnsPerThread)
    : maxTurns_(atLeastOne(maxTurnsPerThread)) {}

InMemoryInboundThreadStore::Shard& InMemoryInboundThreadStore::shardOf(
    const std::string& chatId) const {
    // The same id always gives the same shard, so a chat's turns are only ever under one lock.
    return shards_[std::hash<std::string>{}(chatId) % kShards];
}

std::vector<AgentMessage> InMemoryInboundThreadStore::history(const std::string& chatId,
                                                              int limit) const {
    Shard& shard = shardOf(chatId);
    std::lock_guard lock(shard.mutex);
    const auto it = shard.threads.find(chatId);
    // Looked up with find, so asking for an unknown chat does not create an entry for it.
    return it == shard.threads.end() ? std::vector<AgentMessage>{}
                                     : lastElements(it->second, limit);
}

void InMemoryInboundThreadStore::append(const std::string& chatId, const AgentMessage& message) {
    Shard& shard = shardOf(chatId);
    std::lock_guard lock(shard.mutex);
    auto& turns = shard.threads[chatId];
    turns.push_back(message);
    keepLast(turns, maxTurns_);
}

StoredInboundThreads decodeInboundThreads(std::string_view text) {
    const JsonDocument document = JsonDocument::parse(text);
    const JsonValue root = document.root();
    if (!root.isObject())
        throw DecodingError("expected an object of chats");
    StoredInboundThreads threads;
    for (const JsonValue chat : root) {
        if (!chat.isArray())
            throw DecodingError("expected an array of turns");
        std::vector<StoredInboundTurn> turns;
        turns.reserve(chat.size());
        for (const JsonValue turn : chat) {
            const JsonValue record = requireObject(turn);
            StoredInboundTurn stored;
            for (auto [key, out] :
                 {std::pair{"role", &stored.role}, std::pair{"content", &stored.content}}) {
                // Other keys of a turn are ignored, but one turn without a string role or content
                // fails the whole text. The role's value is not checked here; history deals with
                // unknown ones.
                const auto member = record.find(key);
                if (!member || !member->isString())
                    throw DecodingError(std::string("a turn needs a string \"") + key + "\"");
                *out = std::string(member->stringValue());
            }
            turns.push_back(std::move(stored));
        }
        // A repeated chat id keeps its last value, as a decoder of the object would.
        threads[std::string(chat.memberKey())] = std::move(turns);
    }
    return threads;
}

namespace {

// A JSON string as nlohmann's compact dump writes it (invalid UTF-8 as U+FFFD). Plain ASCII
// needs no escape and is copied as it stands; anything else goes through nlohmann itself, so the
// bytes are the same either way.
void appendJsonString(std::string& out, std::string_view text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
    });
    if (plain) {
        out += '"';
        out += text;
        out += '"';
    } else {
        // The replace handler matters: with nlohmann's default one, dump throws on invalid UTF-8,
        // and a single bad byte in a message would make the write fail.
        out += nlohmann::json(std::string(text))
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

}  // namespace

std::string encodeInboundThread(std::string_view chatId,
                                const std::vector<StoredInboundTurn>& turns) {
    std::string out;
    // Only a reservation. Chat "a" with the single turn "hi" by "user" reserves 1 + 4 + 2 + 4 + 26
    // = 37 bytes and uses 36; escapes can need more, and the string then grows.
    std::size_t size = chatId.size() + 4;
    for (const auto& turn : turns)
        size += turn.content.size() + turn.role.size() + 26;
    out.reserve(size);
    appendJsonString(out, chatId);
    out += ":[";
    // A turn's keys in the order nlohmann's sorted objects wrote them.
    for (std::size_t i = 0; i < turns.size(); ++i) {
        out += i == 0 ? "{\"content\":" : ",{\"content\":";
        appendJsonString(out, turns[i].content);
        out += ",\"role\":";
        appendJsonString(out, turns[i].role);
        out += '}';
    }
    out += ']';
    return out;
}

std::string encodeInboundThreads(const StoredInboundThreads& threads) {
    std::string out = "{";
    for (const auto& [chatId, turns] : threads) {
        // The opening brace alone is one byte, so only the first member goes without a comma. An
        // empty map gives {}.
        if (out.size() > 1)
            out += ',';
        out += encodeInboundThread(chatId, turns);
    }
    out += '}';
    return out;
}

std::shared_ptr<JSONFileInboundThreadStore> JSONFileInboundThreadStore::open(
    const std::filesystem::path& file, int maxTurnsPerThread) {
    static std::mutex registryMutex;
    static std::map<std::filesystem::path, std::weak_ptr<JSONFileInboundThreadStore>> registry;
    // Different spellings of a path, such as "a/../t.json" and "t.json", become one key and so
    // share one store.
    const auto key = std::filesystem::absolute(file).lexically_normal();
    std::lock_guard lock(registryMutex);
    // The lock is held from this lookup until the new store is registered, so two simultaneous
    // first openings cannot each make one. The registry holds weak pointers and does not keep a
    // store alive.
    if (auto existing = registry[key].lock())
        return existing;
    auto store = std::make_shared<JSONFileInboundThreadStore>(key, maxTurnsPerThread);
    registry[key] = store;
    return store;
}

namespace {

void appendTo(StoredInboundThreads& threads, const StoredInboundThreads& appended,
              std::size_t maxTurns, std::set<std::string, std::less<>>* changed = nullptr) {
    for (const auto& [chatId, turns] : appended) {
        auto& list = threads[chatId];
        list.insert(list.end(), turns.begin(), turns.end());
        keepLast(list, maxTurns);
        if (changed)
            changed->insert(chatId);
    }
}

}  // namespace

JSONFileInboundThreadStore::JSONFileInboundThreadStore(const std::filesystem::path& file,
                                                       int maxTurnsPerThread,
                                                       FileSystem& fileSystem,
                                                       std::size_t foldAfterBytes)
    : file_(file, "people", JsonListFile::kDefaultMaxBytes, fileSystem),
      fileSystem_(fileSystem),
      maxTurns_(atLeastOne(maxTurnsPerThread)) {
    auto found = readInboundThreadFiles(file, maxTurns_);
    const auto name = file.filename().string();
    if (found.unreadable)
        file_.setAside(*found.unreadable);
    for (const auto& problem : found.problems)
        log::error("people", "{}: {}; kept aside at the next write", name, problem);
    // journaled_ stays empty here. The first write fills it, because wholeNeeded_ starts out true
    // and makes that write a whole one.
    threads_ = std::move(found.threads);
    journal_ = std::make_unique<JournaledFile>(file_, fileSystem_, foldAfterBytes, found.journals,
                                               "people");
    // Called with the lock held and must return with it held. The batch is taken before unlocking,
    // so turns appended during the write go into the next batch.
    writer_ = std::make_unique<GroupedWriter>(mutex_, [this](std::unique_lock<std::mutex>& lock) {
        Batch batch = takeBatchLocked();
        lock.unlock();
        const bool written = write(batch);
        lock.lock();
        return written;
    });
}

JSONFileInboundThreadStore::~JSONFileInboundThreadStore() {
    // The writer goes first because its callback uses journal_. Once both have stopped, this
    // thread alone may touch journaled_ and encoded_ without a lock.
    writer_->stop();
    journal_->stop();
    std::optional<StoredInboundThreads> threads;
    bool folded = false;
    {
        std::lock_guard lock(mutex_);
        // If nothing was appended since opening, neither the file nor a journal is touched, and
        // the next opening reads them again.
        if (changed_ && (wholeNeeded_ || journal_->holdsRecords() || !appended_.empty()))
            threads = threads_;
        else
            folded = changed_;  // the file holds everything already
    }
    // Must run outside the lock above, since replaceWhole locks mutex_ itself.
    if (threads)
        folded = replaceWhole(std::move(*threads));
    // After a failed replacement the journal stays, since its records may be missing from the
    // file.
    if (folded)
        journal_->removeJournal();
}

std::vector<AgentMessage> JSONFileInboundThreadStore::history(const std::string& chatId,
                                                              int limit) const {
    std::vector<StoredInboundTurn> turns;
    {
        std::lock_guard lock(mutex_);
        if (const auto it = threads_.find(chatId); it != threads_.end())
            turns = lastElements(it->second, limit);
    }
    std::vector<AgentMessage> history;
    history.reserve(turns.size());
    for (auto& turn : turns) {
        AgentMessage message;
        // An unknown role is read as user, while its raw text stays in threads_ and is written
        // back unchanged.
        message.role = agentRoleFromRawValue(turn.role).value_or(AgentRole::user);
        message.content = std::move(turn.content);
        history.push_back(std::move(message));
    }
    return history;
}

void JSONFileInboundThreadStore::append(const std::string& chatId, const AgentMessage& message) {
    appendTurns(chatId, {message});
}

std::function<bool()> JSONFileInboundThreadStore::appendTurnsDeferred(
    const std::string& chatId, const std::vector<AgentMessage>& messages) {
    GroupedWriter::Ticket ticket;
    {
        std::lock_guard lock(mutex_);
        auto& turns = threads_[chatId];
        auto& appended = appended_[chatId];
        for (const auto& message : messages) {
            StoredInboundTurn turn{std::string(rawValue(message.role)),
                                   message.content.value_or("")};
            turns.push_back(turn);
            appended.push_back(std::move(turn));
        }
        keepLast(turns, maxTurns_);
        // Reading a record back trims to the same maximum, so older waiting turns would be dropped
        // anyway. With a maximum of 100, 150 unwritten turns shrink to the last 100.
        keepLast(appended, maxTurns_);
        changed_ = true;
        // Taken under the same lock that added the turns, so the ticket cannot be separated from
        // the batch that holds them.
        ticket = writer_->changed();
    }
    // The writer takes these turns along with whatever else waits, before or while this waits.
    return [this, ticket] {
        std::unique_lock lock(mutex_);
        return writer_->wait(lock, ticket);
    };
}

JSONFileInboundThreadStore::Batch JSONFileInboundThreadStore::takeBatchLocked() {
    Batch batch;
    // Emptied for a whole write too: threads_ already holds these turns, and keeping them would
    // journal them a second time.
    batch.appended = std::exchange(appended_, {});
    // A whole write takes everything, also what a failed write left only in memory.
    if (wholeNeeded_)
        batch.whole = threads_;
    return batch;
}

bool JSONFileInboundThreadStore::write(Batch& batch) {
    if (batch.whole)
        return replaceWhole(std::move(*batch.whole));
    // An empty batch counts as written without touching the disk.
    return batch.appended.empty() || appendToJournal(batch.appended);
}

std::string JSONFileInboundThreadStore::encodeJournaled() {
    // Each changed chat must be in journaled_, as the result of find is not checked. This holds
    // because appendTo adds the chat to both, and replaceWhole refills the set from the new map.
    for (const auto& chatId : changedChats_)
        encoded_[chatId] = encodeInboundThread(chatId, journaled_.find(chatId)->second);
    changedChats_.clear();
    std::size_t size = 2 + encoded_.size();
    for (const auto& [chatId, member] : encoded_)
        size += member.size();
    std::string out;
    out.reserve(size);
    out += '{';
    for (const auto& [chatId, member] : encoded_) {
        if (out.size() > 1)
            out += ',';
        out += member;
    }
    out += '}';
    return out;
}

bool JSONFileInboundThreadStore::appendToJournal(const StoredInboundThreads& appended) {
    const bool written = journal_->append(encodeInboundThreads(appended), [this] {
        // The file the next journal begins on; the worker writes it.
        auto bytes = std::make_shared<const std::string>(encodeJournaled());
        return JournaledFile::Base{file_journal::digest(*bytes), bytes->size(),
                                   [bytes] { return *bytes; }};
    });
    if (!written) {
        // What this write held goes to the next whole write.
        std::lock_guard lock(mutex_);
        // The batch has already left appended_, so only threads_ still holds its turns; the next
        // batch copies that map whole.
        wholeNeeded_ = true;
        return false;
    }
    // Done only after success, so journaled_ never gains turns from a failed append.
    appendTo(journaled_, appended, maxTurns_, &changedChats_);
    return true;
}

bool JSONFileInboundThreadStore::replaceWhole(StoredInboundThreads threads) {
    journaled_ = std::move(threads);
    // The cached texts belong to the previous map, so all are dropped and every chat is marked for
    // encoding.
    encoded_.clear();
    changedChats_.clear();
    for (const auto& [chatId, turns] : journaled_)
        changedChats_.insert(chatId);
    if (!journal_->replaceWhole(encodeJournaled()))
        return false;
    std::lock_guard lock(mutex_);
    // Cleared only on success. Turns that arrived during the write wait in appended_ and can go to
    // the journal next.
    wholeNeeded_ = false;
    return true;
}

}  // namespace velnor
