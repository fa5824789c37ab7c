#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/bytes.h"
#include "core/foundation/error.h"

namespace velnor {

// A blob's place in a cache byte store: file-name components, outermost first (for example a
// user pseudonym, a workspace identifier and "state.enc"). The store gives them no meaning.
using TenantCachePath = std::vector<std::string>;

// The components joined with "/", for keys and messages.
std::string joinedTenantCachePath(const TenantCachePath& path);

enum class TenantCacheReplacementFailure {
    directoryCreation,
    temporaryWrite,
    stagedReadback,
    replacement,
    destinationReadback,
    restoration,
};

constexpr auto enumNames(TenantCacheReplacementFailure) {
    using F = TenantCacheReplacementFailure;
    return std::array{
        std::pair{F::directoryCreation, "directoryCreation"},
        std::pair{F::temporaryWrite, "temporaryWrite"},
        std::pair{F::stagedReadback, "stagedReadback"},
        std::pair{F::replacement, "replacement"},
        std::pair{F::destinationReadback, "destinationReadback"},
        std::pair{F::restoration, "restoration"},
    };
}

// A verified replacement did not happen. Except for `restoration`, the destination holds what it
// held before the call (bytes or absence).
class TenantCacheReplacementError : public Error {
  public:
    explicit TenantCacheReplacementError(TenantCacheReplacementFailure kind,
                                         std::string detail = {});
    TenantCacheReplacementFailure kind() const noexcept { return kind_; }
    const std::string& detail() const noexcept { return detail_; }

  private:
    TenantCacheReplacementFailure kind_;
    std::string detail_;
};

// The quarantine transaction lock is held elsewhere or cannot be set up; the body did not run.
class TenantCacheTransactionLockError : public Error {
  public:
    TenantCacheTransactionLockError()
        : Error("unavailable", "The workspace cache is busy in another window.") {}
};

// Storage seam of the encrypted workspace cache: opaque, already sealed blobs under relative
// paths. Callers serialise access to one path.
class TenantCacheByteStore {
  public:
    using Validator = std::function<bool(ByteView candidate)>;

    virtual ~TenantCacheByteStore() = default;

    // The bytes, or nullopt when absent or unreadable (`exists` tells the two apart).
    virtual std::optional<Bytes> read(const TenantCachePath& path) const = 0;
    // Throws on failure.
    virtual void write(ByteView bytes, const TenantCachePath& path) = 0;
    // Replaces the blob only after the new bytes were staged, read back and accepted by
    // `validating`, and checks the result the same way; on any failure puts the previous bytes
    // back. Throws TenantCacheReplacementError.
    virtual void replace(ByteView bytes, const TenantCachePath& path,
                         const Validator& validating) = 0;
    // Runs `body` while holding an exclusive lock that excludes every other holder, in this or
    // any other process, and never waits for it. Throws TenantCacheTransactionLockError without
    // running `body` when the lock cannot be had. Stores that cannot lock keep this default.
    virtual void withQuarantineTransactionLock(const std::function<void()>& body);
    // Best effort, never throws.
    virtual void remove(const TenantCachePath& path) = 0;
    // Removes the blob or the whole folder at the path. Best effort, never throws.
    virtual void removeDirectory(const TenantCachePath& path) = 0;
    virtual bool exists(const TenantCachePath& path) const = 0;
    // The path of every stored blob.
    virtual std::vector<TenantCachePath> allPaths() const = 0;
};

}  // namespace velnor
