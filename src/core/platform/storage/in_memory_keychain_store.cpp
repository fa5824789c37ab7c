/*
 * Keeps secrets in a map under one mutex and lets tests script failures. Read, write and remove
 * each take the lock, then pass through one gate that counts the call and decides whether it
 * fails, before they touch the map. The inspection methods take the lock but skip that gate.
 */
#include "core/platform/storage/in_memory_keychain_store.h"

#include "core/platform/json/json_support.h"

namespace velnor {

// ---- in memory --------------------------------------------------------------------------------

std::optional<KeychainError> InMemoryKeychainStore::enter(KeychainOperation operation) const {
    // The enumerator's value indexes both three-element arrays, so it must stay within 0 to 2.
    const auto index = static_cast<std::size_t>(operation);
    ++calls_[index];
    // Checked before the injected failures, so an outage uses none up: with 2 remaining, 2 are
    // still due afterwards.
    if (unavailable_)
        return KeychainError(KeychainErrorKind::unavailable, "in-memory keychain set unavailable");
    auto& failure = failures_[index];
    if (failure.remaining > 0) {
        --failure.remaining;
        return KeychainError(failure.kind,
                             "injected " + std::string(enumName(operation)) + " failure");
    }
    return std::nullopt;
}

std::optional<SecretBytes> InMemoryKeychainStore::read(std::string_view service,
                                                       std::string_view account) const {
    std::lock_guard lock(mutex_);
    if (auto failure = enter(KeychainOperation::read))
        throw std::move(*failure);
    const auto it = items_.find(KeyView{service, account});
    if (it == items_.end())
        return std::nullopt;
    // The copy is made before the lock is released, so a later write or remove cannot disturb it.
    return it->second;
}

bool InMemoryKeychainStore::write(std::string_view service, std::string_view account,
                                  ByteView data) {
    std::lock_guard lock(mutex_);
    if (enter(KeychainOperation::write))
        return false;
    items_.insert_or_assign(Key{service, account}, SecretBytes(data));
    return true;
}

void InMemoryKeychainStore::remove(std::string_view service, std::string_view account) {
    std::lock_guard lock(mutex_);
    if (enter(KeychainOperation::remove))
        return;
    // Views suffice for the search because KeyLess is transparent; no strings are allocated.
    const auto it = items_.find(KeyView{service, account});
    if (it != items_.end())
        items_.erase(it);
}

void InMemoryKeychainStore::failNext(KeychainOperation operation, KeychainErrorKind kind,
                                     int times) {
    std::lock_guard lock(mutex_);
    // Replaces what was still due instead of adding to it: 3 followed by 1 leaves 1, and 0
    // cancels.
    failures_[static_cast<std::size_t>(operation)] = {kind, times};
}

void InMemoryKeychainStore::setUnavailable(bool unavailable) {
    std::lock_guard lock(mutex_);
    unavailable_ = unavailable;
}

bool InMemoryKeychainStore::contains(std::string_view service, std::string_view account) const {
    std::lock_guard lock(mutex_);
    return items_.find(KeyView{service, account}) != items_.end();
}

std::size_t InMemoryKeychainStore::itemCount() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

int InMemoryKeychainStore::callCount(KeychainOperation operation) const {
    std::lock_guard lock(mutex_);
    return calls_[static_cast<std::size_t>(operation)];
}

}  // namespace velnor
