#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/tenancy/cache/tenant_cache_byte_store.h"

namespace velnor {

// Blobs in a map keyed by the joined path, for previews and tests. Safe from any thread. Tests
// can make the next replacement fail with `setNextReplacementFailure`. A validator runs under
// the store's lock and must not call back into the store.
class InMemoryTenantCacheByteStore final : public TenantCacheByteStore {
  public:
    std::optional<Bytes> read(const TenantCachePath& path) const override;
    void write(ByteView bytes, const TenantCachePath& path) override;
    void replace(ByteView bytes, const TenantCachePath& path, const Validator& validating) override;
    void withQuarantineTransactionLock(const std::function<void()>& body) override;
    void remove(const TenantCachePath& path) override;
    void removeDirectory(const TenantCachePath& path) override;
    bool exists(const TenantCachePath& path) const override;
    std::vector<TenantCachePath> allPaths() const override;

    // Consumed by the next `replace`.
    void setNextReplacementFailure(std::optional<TenantCacheReplacementFailure> failure);
    std::optional<TenantCacheReplacementFailure> nextReplacementFailure() const;

  private:
    mutable std::mutex lock_;
    std::mutex quarantineTransactionLock_;
    std::map<std::string, Bytes> storage_;
    std::optional<TenantCacheReplacementFailure> nextReplacementFailure_;
};

}  // namespace velnor
