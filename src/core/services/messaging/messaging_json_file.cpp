#include "core/services/messaging/messaging_json_file.h"

#include <sys/stat.h>

#include <cmath>
#include <map>

#include "core/foundation/log.h"
#include "core/platform/json/iso8601.h"
#include "core/platform/storage/atomic_file.h"
#include "core/platform/storage/regular_file.h"

namespace velnor {

void CancellableMutex::lock(std::stop_token stop) {
    std::unique_lock guard(mutex_);
    if (!released_.wait(guard, stop, [this] { return !held_; }))
        throw CancelledError();
    held_ = true;
}

void CancellableMutex::unlock() {
    {
        std::lock_guard guard(mutex_);
        held_ = false;
    }
    // Every waiter re-checks: one woken just as its own stop arrives must not swallow the turn.
    released_.notify_all();
}

std::shared_ptr<MessagingJsonFile> MessagingJsonFile::at(const std::filesystem::path& path) {
    static std::mutex registryMutex;
    static std::map<std::filesystem::path, std::weak_ptr<MessagingJsonFile>> files;
    std::error_code ec;
    auto key = std::filesystem::absolute(path, ec);
    if (ec)
        key = path;
    key = key.lexically_normal();
    std::lock_guard guard(registryMutex);
    if (auto file = files[key].lock())
        return file;
    std::erase_if(files, [](const auto& entry) { return entry.second.expired(); });
    auto file = std::make_shared<MessagingJsonFile>(key);
    files[key] = file;
    return file;
}

std::optional<MessagingJsonFile::Identity> MessagingJsonFile::identityLocked() const {
    struct stat info {};
    if (::stat(file_.path().c_str(), &info) != 0)
        return std::nullopt;
    return Identity{
        static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
        static_cast<std::int64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
        static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

std::optional<std::filesystem::path> messagingFilePath(std::string_view name) {
    try {
        return messagingFilePath(AppPaths::fromEnvironment(), name);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

std::filesystem::path messagingFilePath(const AppPaths& paths, std::string_view name) {
    return paths.applicationSupportFolder() / std::string(name);
}

// The same stored form as the people files.
double referenceDateSeconds(Timestamp t) {
    return storedSeconds(t);
}

Timestamp requiredReferenceDate(const JsonValue& record, std::string_view key) {
    return requiredStoredDate(record, key);
}

std::optional<Timestamp> optionalReferenceDate(const JsonValue& record, std::string_view key) {
    return optionalStoredDate(record, key);
}

}  // namespace velnor
