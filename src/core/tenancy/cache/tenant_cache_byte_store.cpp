/*
 * Gives the byte store seam its storage-free parts: path joining, the replacement error, and a
 * default quarantine lock that always throws, so a store that doesn't override it never runs the
 * body.
 */
#include "core/tenancy/cache/tenant_cache_byte_store.h"

#include "core/platform/json/json_support.h"

namespace velnor {

std::string joinedTenantCachePath(const TenantCachePath& path) {
    std::string joined;
    for (const auto& component : path) {
        // Tests the text built so far, not the position, so leading empty components add no slash.
        if (!joined.empty())
            joined += '/';
        joined += component;
    }
    return joined;
}

TenantCacheReplacementError::TenantCacheReplacementError(TenantCacheReplacementFailure kind,
                                                         std::string detail)
    : Error(std::string(enumName(kind)), "The workspace cache could not be saved."),
      kind_(kind),
      detail_(std::move(detail)) {}

void TenantCacheByteStore::withQuarantineTransactionLock(const std::function<void()>&) {
    throw TenantCacheTransactionLockError();
}

}  // namespace velnor
