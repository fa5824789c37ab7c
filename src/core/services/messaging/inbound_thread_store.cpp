#include "core/services/messaging/inbound_thread_store.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/platform/json/json_document.h"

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

JSONFileInboundThreadStore::JSONFileInboundThreadStore(const std::filesystem::path& file,
                                                       int maxTurnsPerThread,
                                                       FileSystem& fileSystem)
    : file_(file, "people", JsonListFile::kDefaultMaxBytes, fileSystem),
      maxTurns_(atLeastOne(maxTurnsPerThread)) {
    if (const auto text = file_.read()) {
        try {
            threads_ = decodeInboundThreads(*text);
        } catch (const DecodingError& e) {
            file_.setAside(e.detail());
        }
    }
    for (const auto& [chatId, turns] : threads_)
        changedChats_.insert(chatId);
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
        for (const auto& message : messages)
            turns.push_back({std::string(rawValue(message.role)), message.content.value_or("")});
        keepLast(turns, maxTurns_);
        changedChats_.insert(chatId);
        ticket = writes_.changed();
    }
    // Another caller's write may take these turns along before this one is waited for.
    return [this, ticket] {
        std::unique_lock lock(mutex_);
        writes_.settle(
            lock, ticket, [this] { return snapshotLocked(); },
            [this](const std::string& bytes) { file_.write(bytes); });
    };
}

std::string JSONFileInboundThreadStore::snapshotLocked() {
    for (const auto& chatId : changedChats_)
        encoded_[chatId] = encodeInboundThread(chatId, threads_.find(chatId)->second);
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

}  // namespace velnor
