#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/crypto/symmetric_key.h"
#include "core/platform/storage/keychain_storing.h"

namespace velnor {

// The 256-bit keys of the encrypted cache: one master key per user (named by the user's
// pseudonym), an install-wide HMAC key for pseudonyms and an install-wide quarantine key. Each is
// created on first use. nullopt means secure storage is unavailable; callers treat it as a
// failure, never as "start afresh".
class TenantCacheKeyStore {
  public:
    virtual ~TenantCacheKeyStore() = default;

    virtual std::optional<SymmetricKey> masterKey(std::string_view userPseudonym) = 0;
    virtual void removeMasterKey(std::string_view userPseudonym) = 0;
    virtual std::optional<SymmetricKey> installHMACKey() = 0;
    virtual std::optional<SymmetricKey> quarantineKey() = 0;
};

// Keys as generic passwords of service "app.velnor.cache.v2", each the key's 32 bytes in
// standard Base64. Called from the main thread, one operation at a time.
class KeychainTenantCacheKeyStore final : public TenantCacheKeyStore {
  public:
    static constexpr const char* service = "app.velnor.cache.v2";
    static constexpr const char* installHMACAccount = "install.hmac";
    static constexpr const char* quarantineAccount = "install.quarantine";
    static std::string masterKeyAccount(std::string_view userPseudonym);

    explicit KeychainTenantCacheKeyStore(KeychainStoring& keychain) : keychain_(keychain) {}

    std::optional<SymmetricKey> masterKey(std::string_view userPseudonym) override;
    void removeMasterKey(std::string_view userPseudonym) override;
    std::optional<SymmetricKey> installHMACKey() override;
    std::optional<SymmetricKey> quarantineKey() override;

  private:
    std::optional<SymmetricKey> loadOrCreate(const std::string& account);

    KeychainStoring& keychain_;
};

// Keys in memory for previews and tests; never unavailable. Safe from any thread.
class InMemoryTenantCacheKeyStore final : public TenantCacheKeyStore {
  public:
    std::optional<SymmetricKey> masterKey(std::string_view userPseudonym) override;
    void removeMasterKey(std::string_view userPseudonym) override;
    std::optional<SymmetricKey> installHMACKey() override;
    std::optional<SymmetricKey> quarantineKey() override;

    bool hasMasterKey(std::string_view userPseudonym) const;

  private:
    mutable std::mutex lock_;
    std::map<std::string, SymmetricKey, std::less<>> master_;
    std::optional<SymmetricKey> install_;
    std::optional<SymmetricKey> quarantine_;
};

}  // namespace velnor
