#include "core/services/messaging/inbound_thread_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "core/foundation/log.h"
#include "core/platform/json/json_document.h"
#include "core/platform/storage/atomic_file.h"
#include "core/services/messaging/inbound_thread_journal.h"

namespace velnor {

namespace {

std::size_t atLeastOne(int value) {
    return static_cast<std::size_t>(std::max(value, 1));
}

template <typename List>
std::vector<typename List::value_type> lastElements(const List& list, int limit) {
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
    return shards_[std::hash<std::string>{}(chatId) % kShards];
}

std::vector<AgentMessage> InMemoryInboundThreadStore::history(const std::string& chatId,
                                                              int limit) const {
    Shard& shard = shardOf(chatId);
    std::lock_guard lock(shard.mutex);
    const auto it = shard.threads.find(chatId);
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
        out += nlohmann::json(std::string(text))
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

}  // namespace

std::string encodeInboundThread(std::string_view chatId,
                                const std::vector<StoredInboundTurn>& turns) {
    std::string out;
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
    const auto key = std::filesystem::absolute(file).lexically_normal();
    std::lock_guard lock(registryMutex);
    if (auto existing = registry[key].lock())
        return existing;
    auto store = std::make_shared<JSONFileInboundThreadStore>(key, maxTurnsPerThread);
    registry[key] = store;
    return store;
}

namespace {

[[noreturn]] void failStep(const std::filesystem::path& path, const char* step, int error) {
    throw FileError(FileErrorKind::write, path, std::string(step) + ": " + std::strerror(error));
}

void syncData(FileSystem& fileSystem, int fd, const std::filesystem::path& path) {
    if (fileSystem.syncData(fd) != 0)
        failStep(path, "fsync", errno);
}

void syncFolder(FileSystem& fileSystem, const std::filesystem::path& path) {
    if (fileSystem.syncFolder(path.parent_path()) != 0)
        failStep(path, "fsync folder", errno);
}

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
      maxTurns_(atLeastOne(maxTurnsPerThread)),
      foldAfterBytes_(foldAfterBytes) {
    auto found = readInboundThreadFiles(file, maxTurns_);
    const auto name = file.filename().string();
    if (found.unreadable)
        file_.setAside(*found.unreadable);
    for (const auto& problem : found.problems)
        log::error("people", "{}: {}; kept aside at the next write", name, problem);
    for (const auto& journal : found.journals) {
        if (journal.damaged)
            keptAside_.insert(journal.path);
        nextGeneration_ = std::max(nextGeneration_, journal.generation + 1);
    }
    threads_ = std::move(found.threads);
    worker_ = std::jthread([this](std::stop_token stop) { work(stop); });
}

JSONFileInboundThreadStore::~JSONFileInboundThreadStore() {
    worker_.request_stop();
    worker_.join();
    // A fold or journal the worker had not begun is left to this last write.
    fold_.reset();
    nextWanted_ = false;
    if (next_) {
        ::close(next_->fd);
        ::unlink(inbound_journal::path(file_.path(), next_->generation).c_str());
        next_.reset();
    }
    std::optional<StoredInboundThreads> threads;
    bool folded = false;
    {
        std::lock_guard lock(mutex_);
        if (changed_ && (wholeNeeded_ || journalBytes_ > headerBytes_ || !appended_.empty()))
            threads = threads_;
        else
            folded = changed_;  // the file holds everything already
    }
    if (threads)
        folded = replaceWhole(std::move(*threads));
    // The file holds everything now: its own journal goes last, so no older one is ever alone
    // beside it.
    if (folded)
        ::unlink(inbound_journal::path(file_.path(), journal_.generation).c_str());
    if (journal_.fd >= 0)
        ::close(journal_.fd);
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
        message.role = agentRoleFromRawValue(turn.role).value_or(AgentRole::user);
        message.content = std::move(turn.content);
        history.push_back(std::move(message));
    }
    return history;
}

void JSONFileInboundThreadStore::append(const std::string& chatId, const AgentMessage& message) {
    appendTurns(chatId, {message});
}

std::function<void()> JSONFileInboundThreadStore::appendTurnsDeferred(
    const std::string& chatId, const std::vector<AgentMessage>& messages) {
    std::uint64_t ticket;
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
        keepLast(appended, maxTurns_);
        changed_ = true;
        ticket = writes_.changed();
    }
    // Another caller's write may take these turns along before this one is waited for.
    return [this, ticket] {
        std::unique_lock lock(mutex_);
        writes_.settle(
            lock, ticket, [this] { return takeBatchLocked(); },
            [this](Batch& batch) { write(batch); });
    };
}

JSONFileInboundThreadStore::Batch JSONFileInboundThreadStore::takeBatchLocked() {
    Batch batch;
    batch.appended = std::exchange(appended_, {});
    // A whole write takes everything, also what a failed write left only in memory.
    if (wholeNeeded_)
        batch.whole = threads_;
    return batch;
}

void JSONFileInboundThreadStore::write(Batch& batch) {
    if (batch.whole) {
        replaceWhole(std::move(*batch.whole));
    } else if (!batch.appended.empty()) {
        appendToJournal(batch.appended);
    }
}

std::string JSONFileInboundThreadStore::encodeJournaled() {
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

void JSONFileInboundThreadStore::appendToJournal(const StoredInboundThreads& appended) {
    std::optional<OpenJournal> next;
    {
        std::lock_guard lock(workMutex_);
        if (next_ && !fold_ && next_->generation > journal_.generation &&
            (!journalPresized_ || journalBytes_ >= switchAt() - switchAt() / 4))
            next = std::exchange(next_, std::nullopt);
    }
    const std::string record =
        inbound_journal::recordLine(next ? next->generation : journal_.generation, appended);
    const auto& path = next ? inbound_journal::path(file_.path(), next->generation)
                            : inbound_journal::path(file_.path(), journal_.generation);
    try {
        if (next) {
            // The next journal begins on the file as the disk holds it now; this record is its
            // first, and the worker writes those bytes as the file meanwhile.
            std::string bytes = encodeJournaled();
            std::string base = inbound_journal::digest(bytes);
            const std::string header =
                inbound_journal::headerLine(next->generation, base, journalBase_);
            writeAllAt(next->fd, 0, header + record, path, fileSystem_);
            syncData(fileSystem_, next->fd, path);
            ::close(journal_.fd);
            journal_ = *next;
            journalPresized_ = true;
            journalBase_ = std::move(base);
            headerBytes_ = header.size();
            journalBytes_ = header.size() + record.size();
            fileBytes_ = bytes.size();
            {
                std::lock_guard lock(workMutex_);
                fold_ = Fold{std::move(bytes), next->generation};
            }
            workChanged_.notify_all();
        } else {
            writeAllAt(journal_.fd, journalBytes_, record, path, fileSystem_);
            syncData(fileSystem_, journal_.fd, path);
            journalBytes_ += record.size();
        }
    } catch (const FileError& e) {
        log::warning("people", "{} was not saved: {}", file_.path().filename().string(),
                     e.detail());
        // The journal ends where it did; what this write held goes to the next whole write.
        if (next) {
            ::close(next->fd);
            ::unlink(path.c_str());
        } else if (::ftruncate(journal_.fd, static_cast<off_t>(journalBytes_)) != 0) {
            // Left as it is, the cut-off line fails its check at the next reading.
        }
        std::lock_guard lock(mutex_);
        wholeNeeded_ = true;
        return;
    }
    appendTo(journaled_, appended, maxTurns_, &changedChats_);
    wantNextJournal();
}

void JSONFileInboundThreadStore::wantNextJournal() {
    // A journal made by a whole write grows with each line, which its flush then has to record:
    // it is left for one whose space is written already as soon as one is ready. Otherwise the
    // next one is asked for at half the way to the switch, so it is ready before this one is
    // full, and sized for four times what this one took, up to twice the fold: room for lines
    // while a fold that a busy disk holds up keeps the journal after it waiting.
    const std::size_t foldAt = std::max(foldAfterBytes_, fileBytes_);
    if (journalPresized_ && journalBytes_ <= switchAt() / 2)
        return;
    constexpr std::size_t least = std::size_t{1} << 20;
    std::lock_guard lock(workMutex_);
    if (!next_ && !fold_ && !nextWanted_) {
        nextWanted_ = true;
        nextBytes_ = std::min(2 * foldAt + least, std::max(least, 4 * journalBytes_));
        workChanged_.notify_all();
    }
}

std::size_t JSONFileInboundThreadStore::switchAt() const {
    return std::min(std::max(foldAfterBytes_, fileBytes_), journal_.bytes);
}

bool JSONFileInboundThreadStore::replaceWhole(StoredInboundThreads threads) {
    std::uint64_t generation;
    std::optional<OpenJournal> unused;
    {
        // The worker's fold writes the file too, and its journal must stay the newest.
        std::unique_lock lock(workMutex_);
        workChanged_.wait(lock, [this] { return !working_ && !fold_ && !nextWanted_; });
        unused = std::exchange(next_, std::nullopt);
        reusable_.reset();
        generation = nextGeneration_++;
    }
    if (unused) {
        ::close(unused->fd);
        ::unlink(inbound_journal::path(file_.path(), unused->generation).c_str());
    }
    journaled_ = std::move(threads);
    encoded_.clear();
    changedChats_.clear();
    for (const auto& [chatId, turns] : journaled_)
        changedChats_.insert(chatId);
    std::string bytes = encodeJournaled();
    std::string base = inbound_journal::digest(bytes);
    const auto path = inbound_journal::path(file_.path(), generation);
    const std::string header = inbound_journal::headerLine(generation, base, std::nullopt);
    int fd = -1;
    try {
        // The journal is on disk before the file it applies to, so a file this old replaced is
        // never read with an older journal of the same bytes.
        createPrivateDirectories(path.parent_path());
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            failStep(path, "open", errno);
        writeAllAt(fd, 0, header, path, fileSystem_);
        syncData(fileSystem_, fd, path);
        syncFolder(fileSystem_, path);
    } catch (const FileError& e) {
        log::warning("people", "{} was not saved: {}", file_.path().filename().string(),
                     e.detail());
        if (fd >= 0) {
            ::close(fd);
            ::unlink(path.c_str());
        }
        return false;
    }
    if (!file_.write(bytes)) {
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    if (journal_.fd >= 0)
        ::close(journal_.fd);
    journal_ = {fd, generation, 0};
    journalPresized_ = false;
    journalBase_ = std::move(base);
    headerBytes_ = journalBytes_ = header.size();
    fileBytes_ = bytes.size();
    removeJournalsBefore(generation, false);
    {
        std::lock_guard lock(mutex_);
        wholeNeeded_ = false;
    }
    wantNextJournal();
    return true;
}

std::optional<std::filesystem::path> JSONFileInboundThreadStore::removeJournalsBefore(
    std::uint64_t generation, bool keepNewest) {
    std::optional<std::filesystem::path> kept;
    for (const auto& [found, path] : inbound_journal::list(file_.path())) {
        if (found >= generation)
            continue;
        if (!keptAside_.contains(path)) {
            if (kept)
                ::unlink(kept->c_str());
            kept = path;
            continue;
        }
        try {
            const auto aside = moveAside(path, unreadableLabel());
            log::warning("people", "{} kept as {}", path.filename().string(),
                         aside.filename().string());
        } catch (const FileError& e) {
            log::error("people", "{} could not be kept aside: {}", path.filename().string(),
                       e.detail());
        }
        keptAside_.erase(path);
    }
    if (kept && !keepNewest) {
        ::unlink(kept->c_str());
        kept.reset();
    }
    return kept;
}

void JSONFileInboundThreadStore::openNextJournal(std::optional<std::filesystem::path> reuse,
                                                 std::size_t bytes) {
    std::uint64_t generation;
    {
        std::lock_guard lock(workMutex_);
        generation = nextGeneration_++;
    }
    const auto path = inbound_journal::path(file_.path(), generation);
    // A retired journal's space is written already; under its new name its old lines fail
    // their checks.
    if (reuse && ::rename(reuse->c_str(), path.c_str()) != 0)
        ::unlink(reuse->c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    std::size_t size = 0;
    try {
        if (fd < 0)
            failStep(path, "open", errno);
        struct stat info {};
        if (::fstat(fd, &info) != 0)
            failStep(path, "stat", errno);
        size = static_cast<std::size_t>(info.st_size);
        if (size < bytes) {
            const std::string zeros(std::size_t{1} << 20, '\0');
            for (std::size_t at = size; at < bytes; at += zeros.size())
                writeAllAt(fd, at,
                           std::string_view(zeros).substr(0, std::min(zeros.size(), bytes - at)),
                           path, fileSystem_);
            syncData(fileSystem_, fd, path);
        }
        // Its name must be on disk before a line in it can be relied on.
        syncFolder(fileSystem_, path);
    } catch (const FileError& e) {
        log::warning("people", "{} could not be made: {}", path.filename().string(), e.detail());
        if (fd >= 0)
            ::close(fd);
        ::unlink(path.c_str());
        return;
    }
    std::lock_guard lock(workMutex_);
    next_ = OpenJournal{fd, generation, std::max(size, bytes)};
}

void JSONFileInboundThreadStore::work(std::stop_token stop) {
    std::unique_lock lock(workMutex_);
    while (workChanged_.wait(lock, stop, [this] { return nextWanted_ || fold_.has_value(); })) {
        working_ = true;
        if (fold_) {
            const Fold& fold = *fold_;
            lock.unlock();
            // Until the file holds these bytes, the older journal is read before the newer one.
            std::optional<std::filesystem::path> retired;
            if (file_.write(fold.bytes))
                retired = removeJournalsBefore(fold.generation, true);
            lock.lock();
            fold_.reset();
            if (retired)
                reusable_ = std::move(retired);
        } else {
            nextWanted_ = false;
            auto reuse = std::exchange(reusable_, std::nullopt);
            const std::size_t bytes = nextBytes_;
            lock.unlock();
            openNextJournal(std::move(reuse), bytes);
            lock.lock();
        }
        working_ = false;
        workChanged_.notify_all();
    }
}

}  // namespace velnor
