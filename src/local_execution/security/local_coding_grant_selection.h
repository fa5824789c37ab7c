#pragma once

// Turns a folder the user chose for local coding into a checked draft of a resource grant. The
// folder is judged by its real path (links resolved) against the broker's repository policy; a
// link inside it that leads out of it, or a part of it that cannot be listed, refuses it (either
// would carry a system folder, a tree outside the folder or an unchecked part past the check). The
// draft never holds the path: it carries a keyed hash of the real path (HMAC-SHA256 under a key
// of this device, kept in the keyring), so the same folder keeps its value on this device and
// nobody holding the grant can recover the path by guessing. Blocking: it walks the whole tree,
// so callers run it on a worker.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/foundation/error.h"
#include "core/platform/storage/keychain_storing.h"
#include "local_execution/security/repository_policy.h"

namespace velnor {

struct LocalCodingGrantDraft {
    std::string safeLabel;
    std::string localResourceId;  // "resrc_" and 12 upper-case hexadecimal digits
    std::string saltedRootHash;   // 64 lower-case hexadecimal digits
    std::vector<std::string> allowedModes;
    std::vector<std::string> adapterAllowlist;
    std::string networkCeiling;

    bool operator==(const LocalCodingGrantDraft&) const = default;
};

enum class LocalCodingGrantErrorKind {
    unreadableFolder,  // a part of the tree could not be listed or walked
    keyUnavailable,    // the keyring could not give or keep this device's key
};

constexpr auto enumNames(LocalCodingGrantErrorKind) {
    using K = LocalCodingGrantErrorKind;
    return std::array{std::pair{K::unreadableFolder, "unreadableFolder"},
                      std::pair{K::keyUnavailable, "keyUnavailable"}};
}

using LocalCodingGrantError = CodedError<LocalCodingGrantErrorKind>;

namespace LocalCodingGrantSelection {

inline constexpr std::string_view kKeyService = "app.velnor.local-coding";
inline constexpr std::string_view kKeyAccount = "grant-root-key";

// The folder's real path when it may be granted. Throws RepositoryPolicyError (deniedRoot,
// movedRoot, symlinkEscape, nestedRepository or caseCollision), or LocalCodingGrantError
// (unreadableFolder) when a part of the tree cannot be listed. `home`: the user's home folder
// (the process's by default).
std::filesystem::path validate(const std::filesystem::path& folder,
                               std::optional<std::filesystem::path> home = std::nullopt);

// validate(), then the draft: a fresh resource identifier, the keyed hash of the real path,
// read-only repository access, the Codex adapter only, no network. The label is kept as given.
// Also throws LocalCodingGrantError (keyUnavailable).
LocalCodingGrantDraft draft(const std::filesystem::path& folder, std::string label,
                            KeychainStoring& keychain,
                            std::optional<std::filesystem::path> home = std::nullopt);

// This device's 32-byte key, made and stored on first use. An existing key that cannot be read,
// or one of another length, is never replaced: keyUnavailable.
std::array<std::uint8_t, 32> deviceKey(KeychainStoring& keychain);

}  // namespace LocalCodingGrantSelection

}  // namespace velnor
