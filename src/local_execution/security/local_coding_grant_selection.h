#pragma once

// Turns a folder the user chose for local coding into a checked draft of a resource grant. The
// folder is judged by its real path (links resolved) against the broker's repository policy, and
// a link inside it that leads out of it refuses it: a link would otherwise carry a system folder
// or a tree outside the folder past the check. The draft never holds the path, only the SHA-256
// of the real path, so the same folder always gives the same hash. Nothing is written anywhere.
// Blocking: it walks the whole tree, so callers run it on a worker.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

namespace LocalCodingGrantSelection {

// The folder's real path when it may be granted. Throws RepositoryPolicyError: deniedRoot,
// movedRoot, symlinkEscape, nestedRepository or caseCollision. A part of the tree that cannot be
// listed is not looked into and refuses nothing. `home`: the user's home folder (the process's
// by default).
std::filesystem::path validate(const std::filesystem::path& folder,
                               std::optional<std::filesystem::path> home = std::nullopt);

// validate(), then the draft: a fresh resource identifier, the SHA-256 of the real path,
// read-only repository access, the Codex adapter only, no network. The label is kept as given.
LocalCodingGrantDraft draft(const std::filesystem::path& folder, std::string label,
                            std::optional<std::filesystem::path> home = std::nullopt);

}  // namespace LocalCodingGrantSelection

}  // namespace velnor
