#pragma once

// The user's grants of local folders to coding jobs, one JSON file per grant. A job may only
// touch a folder through an active grant resolved here.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/bytes.h"
#include "local_execution/security/local_execution_error.h"

namespace velnor {

struct LocalResourceGrant {
    std::string id;
    std::string localResourceId;
    std::string saltedRootHash;
    std::vector<std::string> allowedModes;
    std::vector<std::string> adapterAllowlist;
    std::string networkCeiling;
    std::int64_t revision = 0;
    std::string status;
    std::optional<Bytes> bookmarkData;

    bool isActive() const { return status == "active"; }
    bool operator==(const LocalResourceGrant&) const = default;
};

// What the coordinator learns of a grant: everything but the bookmark.
struct LocalGrantSyncRecord {
    std::string id;
    std::string localResourceId;
    std::string saltedRootHash;
    std::vector<std::string> allowedModes;
    std::vector<std::string> adapterAllowlist;
    std::string networkCeiling;
    std::int64_t revision = 0;
    std::string status;

    bool operator==(const LocalGrantSyncRecord&) const = default;
};

enum class LocalGrantStoreErrorKind { corrupt, revoked, notFound, invalidIdentifier };
constexpr auto enumNames(LocalGrantStoreErrorKind) {
    using K = LocalGrantStoreErrorKind;
    return std::array{std::pair{K::corrupt, "corrupt"}, std::pair{K::revoked, "revoked"},
                      std::pair{K::notFound, "notFound"},
                      std::pair{K::invalidIdentifier, "invalidIdentifier"}};
}
using LocalGrantStoreError = CodedError<LocalGrantStoreErrorKind>;

// 8 to 64 characters, each a letter, mark, digit, "-" or "_"; so an ID never leaves the folder.
bool isValidGrantIdentifier(std::string_view id);

// The file format, shared with the fuzz target. Throws DecodingError.
std::string encodeLocalResourceGrant(const LocalResourceGrant& grant);
LocalResourceGrant decodeLocalResourceGrant(std::string_view json);

// Not thread-safe; callers serialise writes to one grant.
class LocalGrantStore {
  public:
    // Touches nothing on disk.
    explicit LocalGrantStore(std::filesystem::path directory) : directory_(std::move(directory)) {}

    const std::filesystem::path& directory() const { return directory_; }

    // Creates the folder (0700) as needed; the file is written 0600, atomically.
    void save(const LocalResourceGrant& grant);
    LocalResourceGrant load(std::string_view id);
    // The grant if it is active; `revoked` otherwise.
    LocalResourceGrant resolve(std::string_view id);
    void revoke(std::string_view id);
    // A JSON array of every grant's sync record, keys sorted, in listing order. The first bad
    // file fails the whole snapshot (a corrupt one is quarantined first).
    std::string syncSnapshot();

  private:
    std::filesystem::path directory_;
};

}  // namespace velnor
