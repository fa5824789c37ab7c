#include "local_execution/security/repository_policy.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "core/platform/json/json_support.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace fs = std::filesystem;

namespace {

using K = RepositoryPolicyErrorKind;

// Lexical standardization: "." and ".." folded, no trailing separator except for "/".
fs::path standardized(const fs::path& path) {
    fs::path normal = path.lexically_normal();
    std::string text = normal.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool isWithin(const fs::path& path, const fs::path& root) {
    const std::string& p = path.native();
    const std::string& r = root.native();
    if (p == r)
        return true;
    if (r == "/")
        return !p.empty() && p.front() == '/';
    return p.size() > r.size() && p.compare(0, r.size(), r) == 0 && p[r.size()] == '/';
}

fs::path userHome() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

// The real path: every link along the way replaced by its target, dangling links included
// (a link to a missing file outside the root still points outside). Missing parts stay as
// written; a loop of links stops after 40 hops where it is.
fs::path realPath(const fs::path& path) {
    fs::path pending = standardized(path);
    for (int hops = 0; hops < 40; ++hops) {
        fs::path resolved = "/";
        bool replaced = false;
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (*it == "/")
                continue;
            const fs::path next = resolved / *it;
            std::error_code error;
            if (fs::is_symlink(fs::symlink_status(next, error))) {
                fs::path target = fs::read_symlink(next, error);
                if (!error) {
                    fs::path rest = target.is_absolute() ? target : resolved / target;
                    for (auto tail = std::next(it); tail != pending.end(); ++tail)
                        rest /= *tail;
                    pending = standardized(rest);
                    replaced = true;
                    break;
                }
            }
            resolved = next;
        }
        if (!replaced)
            return standardized(resolved);
    }
    return pending;
}

// Visits every entry below `root`, depth first: hidden ones, .git's contents too, links not
// followed. Only the folder in hand is held open: the walk goes down by name and back up through
// "..", checked to be the folder it left, so no depth runs it out of descriptors. A folder that
// cannot be opened or read further is passed over and the walk goes on with the rest. True once
// `found` answered true.
template <typename Found>
bool walkBelow(const fs::path& root, const Found& found) {
    struct Level {
        fs::path path;
        dev_t device = 0;
        ino_t inode = 0;
        std::vector<std::string> folders;
        std::size_t next = 0;
    };
    std::vector<Level> levels;
    int current = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (current < 0)
        return false;
    // Lists the folder in hand as the deepest level; true once `found` answered true.
    const auto enter = [&](fs::path path) {
        Level level{std::move(path)};
        struct stat self {};
        if (::fstat(current, &self) == 0) {
            level.device = self.st_dev;
            level.inode = self.st_ino;
        }
        const int copy = ::fcntl(current, F_DUPFD_CLOEXEC, 0);
        DIR* listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
        if (!listing && copy >= 0)
            ::close(copy);
        bool stopped = false;
        while (listing && !stopped) {
            const dirent* entry = ::readdir(listing);
            if (!entry)
                break;  // the end, or a read error: the rest of this folder is passed over
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            if (found(level.path / std::string(name))) {
                stopped = true;
                break;
            }
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat info {};
                isFolder = ::fstatat(current, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                           S_ISDIR(info.st_mode);
            }
            if (isFolder)
                level.folders.emplace_back(name);
        }
        if (listing)
            ::closedir(listing);
        levels.push_back(std::move(level));
        return stopped;
    };
    bool stopped = enter(root);
    while (!stopped && !levels.empty()) {
        Level& top = levels.back();
        if (top.next < top.folders.size()) {
            const std::string& name = top.folders[top.next++];
            const int inner =
                ::openat(current, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0)
                continue;
            ::close(current);
            current = inner;
            stopped = enter(top.path / name);
            continue;
        }
        levels.pop_back();
        if (levels.empty())
            break;
        const Level& parent = levels.back();
        const auto isParent = [&parent](int folder) {
            struct stat info {};
            return folder >= 0 && ::fstat(folder, &info) == 0 && info.st_dev == parent.device &&
                   info.st_ino == parent.inode;
        };
        int up = ::openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(current);
        if (!isParent(up)) {
            // Moved while it was walked: try the folder where it was listed.
            if (up >= 0)
                ::close(up);
            up = ::open(parent.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (!isParent(up)) {
                if (up >= 0)
                    ::close(up);
                return false;
            }
        }
        current = up;
    }
    ::close(current);
    return stopped;
}

// The path a status line names: two status characters and a space, then the path, taken
// literally. None for a line of fewer than 4 characters.
std::optional<std::string> statusLinePath(const std::string& line) {
    std::size_t pathStart = 0;
    if (text::isValidUtf8(line)) {
        const auto bounds = text::graphemeBoundaries(line);
        if (bounds.size() < 5)  // fewer than 4 characters
            return std::nullopt;
        pathStart = bounds[3];
    } else {
        if (line.size() < 4)
            return std::nullopt;
        pathStart = 3;
    }
    return line.substr(pathStart);
}

bool isDeniedText(const fs::path& path, const fs::path& home) {
    // A tree matches as the whole path or followed by "/": "/library" or "/usr2" is no system tree.
    static constexpr std::string_view kTrees[] = {
        "/bin",  "/boot", "/dev",   "/etc",    "/lib", "/lib32", "/lib64", "/libx32", "/media",
        "/mnt",  "/opt",  "/proc",  "/root",   "/run", "/sbin",  "/srv",   "/sys",    "/usr",
        "/var"};
    if (path.native() == "/")
        return true;
    for (auto tree : kTrees)
        if (isWithin(path, fs::path(std::string(tree))))
            return true;
    // The home folder itself and every folder above it.
    if (!home.empty() && isWithin(home, path))
        return true;
    return false;
}

}  // namespace

std::vector<GitStatusEntry> parseGitStatusPorcelainZ(std::string_view output) {
    std::vector<GitStatusEntry> entries;
    std::size_t at = 0;
    while (at < output.size()) {
        const auto end = output.find('\0', at);
        if (end == std::string_view::npos)
            throw DecodingError("status: record without terminator");
        const std::string_view record = output.substr(at, end - at);
        at = end + 1;
        if (record.size() < 4 || record[2] != ' ')
            throw DecodingError("status: malformed record");
        GitStatusEntry entry{std::string(record.substr(0, 2)), std::string(record.substr(3)), {}};
        if (entry.status[0] == 'R' || entry.status[0] == 'C') {
            const auto originEnd = output.find('\0', at);
            if (originEnd == std::string_view::npos || originEnd == at)
                throw DecodingError("status: rename without its origin");
            entry.originalPath = std::string(output.substr(at, originEnd - at));
            at = originEnd + 1;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

namespace {

// The names of the content filter drivers the repository's configuration defines. `git config`
// only reads files; it runs nothing.
std::vector<std::string> filterDriverNames(ProcessLaunching& launcher, const fs::path& root,
                                           const fs::path& git) {
    ProcessInvocation invocation;
    invocation.executable = git;
    invocation.arguments = {"config", "--null", "--name-only", "--get-regexp", "^filter\\."};
    invocation.currentDirectory = root;
    invocation.stdoutByteLimit = std::size_t{1} << 20;
    invocation.stderrByteLimit = 64 << 10;
    invocation.timeoutNanoseconds = 60'000'000'000;
    ProcessControl control;
    const ProcessExit exit = launcher.run(invocation, control);
    // 1 is "no such key": no drivers. Anything else leaves the listing unsafe to run.
    if (exit.category != ProcessExitCategory::exitedZero &&
        !(exit.category == ProcessExitCategory::exitedNonZero && exit.status == 1))
        throw GitStatusError(GitStatusErrorKind::unavailable);
    if (exit.truncatedStdout)
        throw GitStatusError(GitStatusErrorKind::unavailable);
    std::vector<std::string> names;
    const std::string_view output = exit.stdoutBytes;
    for (std::size_t at = 0; at < output.size();) {
        auto end = output.find('\0', at);
        if (end == std::string_view::npos)
            end = output.size();
        const std::string_view key = output.substr(at, end - at);
        at = end + 1;
        // "filter.<name>.<variable>"; the name itself may hold dots.
        const auto lastDot = key.rfind('.');
        if (key.size() > 7 && lastDot != std::string_view::npos && lastDot > 7) {
            std::string name(key.substr(7, lastDot - 7));
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(std::move(name));
        }
    }
    return names;
}

}  // namespace

GitStatusProvider gitStatusProvider(ProcessLaunching& launcher, fs::path root,
                                    fs::path gitExecutable) {
    return [&launcher, root = std::move(root), git = std::move(gitExecutable)] {
        ProcessInvocation invocation;
        invocation.executable = git;
        invocation.arguments = {"-c", "core.fsmonitor=false"};
        // A repository's own clean, smudge or process filter would run while status hashes a
        // file: every driver it defines is emptied for this listing.
        for (const auto& name : filterDriverNames(launcher, root, git)) {
            for (const char* variable : {"clean", "smudge", "process"})
                invocation.arguments.insert(invocation.arguments.end(),
                                            {"-c", "filter." + name + "." + variable + "="});
            invocation.arguments.insert(invocation.arguments.end(),
                                        {"-c", "filter." + name + ".required=false"});
        }
        invocation.arguments.insert(
            invocation.arguments.end(),
            {"--no-optional-locks", "status", "--porcelain=v1", "-z", "--untracked-files=all"});
        invocation.currentDirectory = root;
        invocation.stdoutByteLimit = std::size_t{64} << 20;
        invocation.stderrByteLimit = 64 << 10;
        invocation.timeoutNanoseconds = 60'000'000'000;
        ProcessControl control;
        const ProcessExit exit = launcher.run(invocation, control);
        if (exit.category != ProcessExitCategory::exitedZero || exit.truncatedStdout)
            throw GitStatusError(GitStatusErrorKind::unavailable);
        std::string text;
        const auto addLine = [&text](const std::string& status, const std::string& path) {
            std::string line = status + " " + path;
            const auto lines = repositoryStatusLines(line);
            if (lines.size() != 1 || lines.front() != line || statusLinePath(line) != path)
                throw GitStatusError(GitStatusErrorKind::unavailable);
            text += line;
            text += '\n';
        };
        try {
            for (const auto& entry : parseGitStatusPorcelainZ(exit.stdoutBytes)) {
                addLine(entry.status, entry.path);
                if (entry.originalPath)
                    addLine(entry.status, *entry.originalPath);
            }
        } catch (const DecodingError&) {
            throw GitStatusError(GitStatusErrorKind::unavailable);
        }
        return text;
    };
}

std::vector<std::string> repositoryStatusLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    const auto endLine = [&] {
        if (!line.empty())
            lines.push_back(std::move(line));
        line.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x0A && c <= 0x0D) {  // line feed, vertical tab, form feed, carriage return
            endLine();
            ++i;
        } else if (text.substr(i, 2) == "\xC2\x85") {  // next line
            endLine();
            i += 2;
        } else if (text.substr(i, 3) == "\xE2\x80\xA8" || text.substr(i, 3) == "\xE2\x80\xA9") {
            endLine();  // line and paragraph separators
            i += 3;
        } else {
            line += text[i++];
        }
    }
    endLine();
    return lines;
}

RepositoryPolicy::RepositoryPolicy(fs::path root, GitStatusProvider gitStatus,
                                   std::optional<fs::path> home)
    : root_(standardized(root)),
      gitStatus_(std::move(gitStatus)),
      home_(standardized(home ? *home : userHome())) {}

bool RepositoryPolicy::isDenied(const fs::path& path) const {
    const fs::path lexical = standardized(path);
    return isDeniedText(lexical, home_) || isDeniedText(realPath(lexical), realPath(home_));
}

bool RepositoryPolicy::hasCaseCollision(const std::vector<std::string>& names) {
    std::map<std::string, std::string> seen;
    for (const auto& name : names) {
        auto [it, inserted] = seen.emplace(text::lowercased(name), name);
        if (!inserted && it->second != name)
            return true;
    }
    return false;
}

RepositoryPreflight RepositoryPolicy::preflight(
    const std::vector<std::string>& ownedRelativePaths) const {
    if (root_.native().find('\0') != std::string::npos || !root_.is_absolute() || isDenied(root_))
        throw RepositoryPolicyError(K::deniedRoot);
    std::error_code error;
    if (!fs::exists(root_, error))
        throw RepositoryPolicyError(K::movedRoot);

    const fs::path ownMarker = realPath(root_ / ".git");
    if (walkBelow(root_, [&](const fs::path& entry) {
            return entry.filename() == ".git" && realPath(entry) != ownMarker;
        }))
        throw RepositoryPolicyError(K::nestedRepository);

    std::vector<std::string> names;
    error.clear();
    for (fs::directory_iterator it(root_, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    if (error)
        names.clear();  // a listing that fails partway is no listing either
    if (hasCaseCollision(names))
        throw RepositoryPolicyError(K::caseCollision);

    bool owned = false;
    bool foreign = false;
    for (const auto& line : repositoryStatusLines(gitStatus_())) {
        const auto path = statusLinePath(line);
        if (!path)
            continue;
        if (std::find(ownedRelativePaths.begin(), ownedRelativePaths.end(), *path) !=
            ownedRelativePaths.end())
            owned = true;
        else
            foreign = true;
    }
    if (foreign)
        throw RepositoryPolicyError(K::foreignDirtyTree);
    if (owned)
        throw RepositoryPolicyError(K::dirtyTree);
    return RepositoryPreflight{root_, {}, {}};
}

fs::path RepositoryPolicy::resolveRelative(std::string_view relative) const {
    if (relative.empty())
        throw RepositoryPolicyError(K::emptyPath);
    if (relative.find('\0') != std::string_view::npos)
        throw RepositoryPolicyError(K::nul);
    if (relative.front() == '/')
        throw RepositoryPolicyError(K::absolutePath);
    if (relative == ".." || relative.starts_with("../") || relative.ends_with("/..") ||
        relative.find("/../") != std::string_view::npos)
        throw RepositoryPolicyError(K::traversal);
    const fs::path candidate = standardized(root_ / fs::path(relative));
    if (!isWithin(candidate, root_))
        throw RepositoryPolicyError(K::traversal);
    const auto inside = candidate.lexically_relative(root_);
    if (!inside.empty() && *inside.begin() == ".git")
        throw RepositoryPolicyError(K::deniedRoot);
    if (isDenied(candidate))
        throw RepositoryPolicyError(K::deniedRoot);

    // Every component, not only the last, must stay inside the root once links are followed,
    // and the link may not lead into the repository's own .git.
    const fs::path realRoot = realPath(root_);
    const fs::path real = realPath(candidate);
    if (!isWithin(real, realRoot))
        throw RepositoryPolicyError(K::symlinkEscape);
    const auto realInside = real.lexically_relative(realRoot);
    if (!realInside.empty() && *realInside.begin() == ".git")
        throw RepositoryPolicyError(K::deniedRoot);

    std::error_code error;
    const fs::file_status followed = fs::status(candidate, error);
    if (!fs::exists(followed) || fs::is_directory(followed))
        return candidate;  // nothing there yet, or a folder
    // The entry itself, a final link not followed; a failure is the file system's own.
    switch (fs::symlink_status(candidate).type()) {
        case fs::file_type::socket:
        case fs::file_type::character:
        case fs::file_type::block:
        case fs::file_type::unknown:
            throw RepositoryPolicyError(K::specialFile);
        default:
            return candidate;
    }
}

}  // namespace velnor
