#pragma once

// Whether a folder may serve as a coding tool's repository root, and checked resolution of paths
// below it. Rules: no system folder, not "/", the home folder or one of its ancestors, judged on
// the path as given and on its real path; the root still exists; no second repository inside; no
// top-level names that differ only in case; a clean working tree.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "local_execution/execution/process_launcher.h"
#include "local_execution/security/local_execution_error.h"

namespace velnor {

struct RepositoryPreflight {
    std::filesystem::path rootURL;
    std::vector<std::string> dirtyOwnedFiles;
    std::vector<std::string> dirtyForeignFiles;

    bool isClean() const { return dirtyOwnedFiles.empty() && dirtyForeignFiles.empty(); }
    bool operator==(const RepositoryPreflight&) const = default;
};

enum class RepositoryPolicyErrorKind {
    emptyPath,
    absolutePath,
    traversal,
    nul,
    deniedRoot,
    symlinkEscape,
    specialFile,
    nestedRepository,
    dirtyTree,
    foreignDirtyTree,
    caseCollision,
    movedRoot,
};

constexpr auto enumNames(RepositoryPolicyErrorKind) {
    using K = RepositoryPolicyErrorKind;
    return std::array{std::pair{K::emptyPath, "emptyPath"},
                      std::pair{K::absolutePath, "absolutePath"},
                      std::pair{K::traversal, "traversal"},
                      std::pair{K::nul, "nul"},
                      std::pair{K::deniedRoot, "deniedRoot"},
                      std::pair{K::symlinkEscape, "symlinkEscape"},
                      std::pair{K::specialFile, "specialFile"},
                      std::pair{K::nestedRepository, "nestedRepository"},
                      std::pair{K::dirtyTree, "dirtyTree"},
                      std::pair{K::foreignDirtyTree, "foreignDirtyTree"},
                      std::pair{K::caseCollision, "caseCollision"},
                      std::pair{K::movedRoot, "movedRoot"}};
}
using RepositoryPolicyError = CodedError<RepositoryPolicyErrorKind>;

// The real status listing's own failure, which the preflight passes on as it is.
enum class GitStatusErrorKind {
    unavailable,  // the working tree's status could not be listed
};

constexpr auto enumNames(GitStatusErrorKind) {
    return std::array{std::pair{GitStatusErrorKind::unavailable, "unavailable"}};
}
using GitStatusError = CodedError<GitStatusErrorKind>;

// One record of `git status --porcelain=v1 -z`: two status letters and a path relative to the
// root; a rename or copy also names the path it came from.
struct GitStatusEntry {
    std::string status;
    std::string path;
    std::optional<std::string> originalPath;

    bool operator==(const GitStatusEntry&) const = default;
};

// Parses NUL-separated porcelain v1 records. Throws DecodingError on a malformed record.
std::vector<GitStatusEntry> parseGitStatusPorcelainZ(std::string_view output);

// The working tree's status as text, one changed path per line: two status characters, a
// space and the path relative to the root. Throws when it cannot.
using GitStatusProvider = std::function<std::string()>;

// The lines of a status text: split at every line break (line feed, carriage return and their
// pair, vertical tab, form feed, next line, line and paragraph separators), empty lines dropped.
std::vector<std::string> repositoryStatusLines(std::string_view text);

// A provider that runs git in the root through the launcher with fixed arguments: no
// file-system monitor, no optional locks, every untracked file, no GIT_* variable. Any failure
// (git missing, a non-zero exit, a cut or malformed listing) throws GitStatusError, so the
// preflight never passes a tree it could not read. Each changed path, and the origin of a
// rename, is one line; a path whose line would not read back as that path (a line break in it,
// or a first character that merges with the separating space) is refused the same way.
GitStatusProvider gitStatusProvider(ProcessLaunching& launcher, std::filesystem::path root,
                                    std::filesystem::path gitExecutable = "/usr/bin/git");

class RepositoryPolicy {
  public:
    // `home` defaults to the user's home folder.
    RepositoryPolicy(std::filesystem::path root, GitStatusProvider gitStatus,
                     std::optional<std::filesystem::path> home = std::nullopt);

    const std::filesystem::path& rootURL() const { return root_; }

    RepositoryPreflight preflight(const std::vector<std::string>& ownedRelativePaths) const;
    // The absolute, standardized location of `relative`, which must stay inside the root on
    // every component (links included) and name no special file nor anything in `.git`.
    std::filesystem::path resolveRelative(std::string_view relative) const;

    static bool hasCaseCollision(const std::vector<std::string>& names);
    bool isDenied(const std::filesystem::path& path) const;

  private:
    std::filesystem::path root_;
    GitStatusProvider gitStatus_;
    std::filesystem::path home_;
};

}  // namespace velnor
