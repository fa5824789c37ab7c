#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include "core/platform/storage/app_paths.h"
#include "core/platform/storage/file_system.h"
#include "core/tenancy/cache/tenant_cache_byte_store.h"

namespace velnor {

// Blobs as files under a root folder private to the user: folders are created 0700 and files
// 0600, every write is flushed to disk together with the folder entry that names it.
//
// Path components must be plain file names (not empty, ".", "..", and without "/" or NUL); a
// path with any other component is never read or written.
class FileTenantCacheByteStore final : public TenantCacheByteStore {
  public:
    static constexpr const char* quarantineNamespace = "Quarantine";
    static constexpr const char* transactionLockFileName = ".transaction.lock";

    // The largest blob read back: only a bound on memory, far above any record written here
    // (a valid workspace record has no smaller bound of its own).
    static constexpr std::size_t maximumBlobBytes = std::size_t{1} << 30;

    // Nothing is created until something is written. `fileSystem` flushes and renames; it must
    // outlive the store.
    explicit FileTenantCacheByteStore(std::filesystem::path root,
                                      FileSystem& fileSystem = FileSystem::real());
    // "Cache/v2" in the application-support folder.
    static std::filesystem::path defaultRoot(const AppPaths& paths);

    const std::filesystem::path& root() const { return root_; }

    std::optional<Bytes> read(const TenantCachePath& path) const override;
    void write(ByteView bytes, const TenantCachePath& path) override;
    void replace(ByteView bytes, const TenantCachePath& path, const Validator& validating) override;
    void withQuarantineTransactionLock(const std::function<void()>& body) override;
    void remove(const TenantCachePath& path) override;
    void removeDirectory(const TenantCachePath& path) override;
    bool exists(const TenantCachePath& path) const override;
    std::vector<TenantCachePath> allPaths() const override;

  private:
    std::optional<std::filesystem::path> location(const TenantCachePath& path) const;

    std::filesystem::path root_;
    FileSystem* fileSystem_;
};

}  // namespace velnor
