/*
 * Keeps blobs in a map from joined path to bytes and imitates the staged replacement of a file
 * store. One mutex guards the map and the injected failure; a second one stands for the quarantine
 * lock, so a body running under it can still call the other methods. `replace` swaps the new bytes
 * in, checks them and puts the old ones back on failure.
 */
#include "core/tenancy/cache/in_memory_tenant_cache_byte_store.h"

#include <algorithm>

namespace velnor {

std::optional<Bytes> InMemoryTenantCacheByteStore::read(const TenantCachePath& path) const {
    std::lock_guard guard(lock_);
    auto it = storage_.find(joinedTenantCachePath(path));
    if (it == storage_.end())
        return std::nullopt;
    return it->second;
}

void InMemoryTenantCacheByteStore::write(ByteView bytes, const TenantCachePath& path) {
    std::lock_guard guard(lock_);
    storage_[joinedTenantCachePath(path)] = Bytes(bytes.begin(), bytes.end());
}

void InMemoryTenantCacheByteStore::replace(ByteView bytes, const TenantCachePath& path,
                                           const Validator& validating) {
    using F = TenantCacheReplacementFailure;
    std::lock_guard guard(lock_);
    const std::string key = joinedTenantCachePath(path);
    // Cleared before anything can throw, so an injected failure hits exactly one replacement.
    const auto injected = std::exchange(nextReplacementFailure_, std::nullopt);

    // These kinds stand for failures before the destination is touched, so the map is left as it
    // was.
    if (injected == F::directoryCreation || injected == F::temporaryWrite ||
        injected == F::stagedReadback)
        throw TenantCacheReplacementError(*injected, "injected");
    if (!validating(bytes))
        throw TenantCacheReplacementError(F::stagedReadback, "rejected");

    // The previous bytes are moved aside rather than copied: records can be megabytes.
    std::optional<Bytes> previous;
    // `isNew` separates an absent key from one that holds an empty blob, which must be restored as
    // empty.
    auto [slot, isNew] = storage_.try_emplace(key);
    if (!isNew)
        previous = std::move(slot->second);
    slot->second = Bytes(bytes.begin(), bytes.end());
    // A key that was absent is erased again, so that `exists` does not report an empty leftover.
    auto putBack = [&] {
        if (previous)
            storage_[key] = std::move(*previous);
        else
            storage_.erase(key);
    };
    // The validator runs a second time on the stored copy, as it would on a file read back from
    // its final place.
    if (!injected) {
        const Bytes& stored = storage_[key];
        if (std::ranges::equal(stored, bytes) && validating(stored))
            return;
        putBack();
        throw TenantCacheReplacementError(F::destinationReadback);
    }
    // The remaining kinds fail after the swap. The old bytes return in each case, even for an
    // injected `restoration`.
    putBack();
    throw TenantCacheReplacementError(*injected, "injected");
}

void InMemoryTenantCacheByteStore::withQuarantineTransactionLock(
    const std::function<void()>& body) {
    // Throws instead of waiting when the lock is taken.
    std::unique_lock held(quarantineTransactionLock_, std::try_to_lock);
    if (!held.owns_lock())
        throw TenantCacheTransactionLockError();
    body();
}

void InMemoryTenantCacheByteStore::remove(const TenantCachePath& path) {
    std::lock_guard guard(lock_);
    // Erases this one key; entries below it stay, unlike in `removeDirectory`.
    storage_.erase(joinedTenantCachePath(path));
}

void InMemoryTenantCacheByteStore::removeDirectory(const TenantCachePath& path) {
    std::lock_guard guard(lock_);
    const std::string key = joinedTenantCachePath(path);
    // The slash keeps siblings out: removing "a/b" also takes "a/b/c" but leaves "a/bc".
    const std::string prefix = key + "/";
    std::erase_if(storage_, [&](const auto& entry) {
        return entry.first == key || entry.first.starts_with(prefix);
    });
}

bool InMemoryTenantCacheByteStore::exists(const TenantCachePath& path) const {
    std::lock_guard guard(lock_);
    return storage_.contains(joinedTenantCachePath(path));
}

std::vector<TenantCachePath> InMemoryTenantCacheByteStore::allPaths() const {
    std::lock_guard guard(lock_);
    std::vector<TenantCachePath> paths;
    for (const auto& [key, bytes] : storage_) {
        TenantCachePath path;
        std::size_t start = 0;
        // For "a/b" the first pass takes "a" and moves `start` to 2. The second finds no slash,
        // uses the size 3 as the end and takes "b"; `start` becomes 4 and the loop stops. Empty
        // pieces are dropped.
        while (start <= key.size()) {
            const std::size_t end = std::min(key.find('/', start), key.size());
            if (end > start)
                path.push_back(key.substr(start, end - start));
            start = end + 1;
        }
        paths.push_back(std::move(path));
    }
    return paths;
}

// Passing nullopt cancels a failure that has not been used yet.
void InMemoryTenantCacheByteStore::setNextReplacementFailure(
    std::optional<TenantCacheReplacementFailure> failure) {
    std::lock_guard guard(lock_);
    nextReplacementFailure_ = failure;
}

std::optional<TenantCacheReplacementFailure> InMemoryTenantCacheByteStore::nextReplacementFailure()
    const {
    std::lock_guard guard(lock_);
    return nextReplacementFailure_;
}

}  // namespace velnor
