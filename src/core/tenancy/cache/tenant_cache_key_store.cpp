/*
 * Supplies the cache's keys from a keychain or from memory, creating each one on first request. In
 * the keychain version the getters all go through loadOrCreate, which keeps three cases apart: a
 * usable item is returned, a failed read gives nullopt and writes nothing, and an absent or
 * damaged item is replaced by a fresh key. The in-memory version holds its mutex for the whole of
 * each call, so simultaneous first requests get the same key.
 */
#include "core/tenancy/cache/tenant_cache_key_store.h"

#include "core/platform/crypto/byte_encoding.h"

namespace velnor {

std::string KeychainTenantCacheKeyStore::masterKeyAccount(std::string_view userPseudonym) {
    // The "user." prefix keeps these accounts apart from the two "install." ones, whatever the
    // pseudonym is.
    return "user." + std::string(userPseudonym);
}

std::optional<SymmetricKey> KeychainTenantCacheKeyStore::loadOrCreate(const std::string& account) {
    std::optional<std::string> stored;
    try {
        stored = keychain_.readString(service, account);
    } catch (const KeychainError&) {
        // Could not read is not "no key": a new key here would overwrite the real one and make
        // every record sealed under it unreadable.
        return std::nullopt;
    }
    if (stored) {
        // The length counts as much as the encoding: valid Base64 that decodes to 16 bytes is
        // treated as damaged too.
        if (auto bytes = base64Decode(*stored); bytes && bytes->size() == SymmetricKey::bits256) {
            SymmetricKey key(*bytes);
            std::fill(bytes->begin(), bytes->end(), 0);
            return key;
        }
        // A damaged item holds no key; it is replaced below.
    }

    SymmetricKey fresh = SymmetricKey::random(SymmetricKey::bits256);
    const std::string encoded = base64Encode(fresh.bytes());
    bool confirmed = false;
    try {
        // A successful write isn't enough; the text must also read back equal. A key handed out
        // but not stored would leave the records sealed under it unreadable once the caller's copy
        // is gone.
        confirmed = keychain_.writeString(service, account, encoded) &&
                    keychain_.readString(service, account) == encoded;
    } catch (const KeychainError&) {
        confirmed = false;
    }
    if (confirmed)
        return fresh;
    // Clears whatever the failed attempt left behind. The fresh key is dropped as well, so no
    // caller seals anything under it.
    keychain_.remove(service, account);
    return std::nullopt;
}

std::optional<SymmetricKey> KeychainTenantCacheKeyStore::masterKey(std::string_view userPseudonym) {
    return loadOrCreate(masterKeyAccount(userPseudonym));
}

void KeychainTenantCacheKeyStore::removeMasterKey(std::string_view userPseudonym) {
    // The next masterKey() call for this user makes a different random key, so records sealed
    // under the removed one no longer open.
    keychain_.remove(service, masterKeyAccount(userPseudonym));
}

std::optional<SymmetricKey> KeychainTenantCacheKeyStore::installHMACKey() {
    return loadOrCreate(installHMACAccount);
}

std::optional<SymmetricKey> KeychainTenantCacheKeyStore::quarantineKey() {
    return loadOrCreate(quarantineAccount);
}

std::optional<SymmetricKey> InMemoryTenantCacheKeyStore::masterKey(std::string_view userPseudonym) {
    std::lock_guard guard(lock_);
    auto it = master_.find(userPseudonym);
    if (it == master_.end())
        it = master_.emplace(std::string(userPseudonym), SymmetricKey::random()).first;
    return it->second;
}

void InMemoryTenantCacheKeyStore::removeMasterKey(std::string_view userPseudonym) {
    std::lock_guard guard(lock_);
    if (auto it = master_.find(userPseudonym); it != master_.end())
        master_.erase(it);
}

std::optional<SymmetricKey> InMemoryTenantCacheKeyStore::installHMACKey() {
    std::lock_guard guard(lock_);
    if (!install_)
        install_ = SymmetricKey::random();
    return install_;
}

std::optional<SymmetricKey> InMemoryTenantCacheKeyStore::quarantineKey() {
    std::lock_guard guard(lock_);
    if (!quarantine_)
        quarantine_ = SymmetricKey::random();
    return quarantine_;
}

bool InMemoryTenantCacheKeyStore::hasMasterKey(std::string_view userPseudonym) const {
    std::lock_guard guard(lock_);
    return master_.contains(userPseudonym);
}

}  // namespace velnor
