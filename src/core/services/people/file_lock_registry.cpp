/*
 * Hands out one mutex per normalised absolute path and holds it only weakly, so a caller must keep
 * the returned pointer for as long as it relies on the lock.
 */
#include "core/services/people/file_lock_registry.h"

#include <map>

namespace velnor {

std::shared_ptr<std::mutex> sharedFileLock(const std::filesystem::path& file) {
    static std::mutex registryMutex;
    static std::map<std::filesystem::path, std::weak_ptr<std::mutex>> locks;
    std::error_code ec;
    auto key = std::filesystem::absolute(file, ec);
    if (ec)
        key = file;
    key = key.lexically_normal();
    std::lock_guard guard(registryMutex);
    // For a new path this lookup inserts an empty entry, which the sweep below removes before the
    // lock is stored.
    if (auto lock = locks[key].lock())
        return lock;
    std::erase_if(locks, [](const auto& entry) { return entry.second.expired(); });
    auto lock = std::make_shared<std::mutex>();
    locks[key] = lock;
    return lock;
}

}  // namespace velnor
