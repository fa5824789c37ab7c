#include "local_execution/security/repository_policy.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/json/json_support.h"
#include "tests/support/failing_listing.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;
using K = RepositoryPolicyErrorKind;

// The policy's own refusals are exactly its twelve; a status that cannot be listed is the status
// function's error, not a thirteenth.
static_assert(enumNames(K{}).size() == 12 && enumNames(K{}).back().first == K::movedRoot);

template <typename F>
void expectPolicyError(K kind, F&& f, const std::string& label = {}) {
    try {
        f();
        ADD_FAILURE() << "no error " << label;
    } catch (const RepositoryPolicyError& e) {
        EXPECT_EQ(e.kind(), kind) << label;
    }
}

template <typename F>
void expectStatusUnavailable(F&& f, const std::string& label = {}) {
    try {
        f();
        ADD_FAILURE() << "no error " << label;
    } catch (const GitStatusError& e) {
        EXPECT_EQ(e.kind(), GitStatusErrorKind::unavailable) << label;
    } catch (const RepositoryPolicyError& e) {
        ADD_FAILURE() << "the policy's own " << e.code() << " " << label;
    }
}

GitStatusProvider clean() {
    return [] { return std::string(); };
}

// Runs git for test setup, with the same fixed environment the broker gives its tools.
void git(LinuxProcessLauncher& launcher, const fs::path& root, std::vector<std::string> args) {
    ProcessInvocation i;
    i.executable = "/usr/bin/git";
    i.arguments = {"-c", "user.name=T", "-c", "user.email=t@example.com"};
    i.arguments.insert(i.arguments.end(), args.begin(), args.end());
    i.currentDirectory = root;
    i.stdoutByteLimit = 1 << 20;
    i.stderrByteLimit = 1 << 20;
    i.timeoutNanoseconds = 60'000'000'000;
    ProcessControl control;
    ASSERT_EQ(launcher.run(i, control).category, ProcessExitCategory::exitedZero) << args.front();
}

class RepositoryPolicyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(root);
        git(launcher, root, {"init", "-q"});
        std::ofstream(root / "a.txt") << "a";
        git(launcher, root, {"add", "a.txt"});
        git(launcher, root, {"commit", "-q", "-m", "one"});
    }
    RepositoryPolicy policy(GitStatusProvider status) { return {root, std::move(status), home}; }
    RepositoryPolicy realPolicy() { return policy(gitStatusProvider(launcher, root)); }

    testing::TempDir dir;
    fs::path home = dir / "home";
    fs::path root = dir / "home" / "repo";
    LinuxProcessLauncher launcher{SystemClock::shared(), SystemSleeper::shared()};
};

TEST_F(RepositoryPolicyTest, DeniesSystemTreesHomeAndItsAncestorsAlsoThroughLinks) {
    fs::create_symlink("/etc", dir / "etc-link");
    fs::create_symlink(home, dir / "home-link");
    const struct {
        fs::path path;
        bool denied;
    } cases[] = {
        {"/", true},
        {"/etc", true},
        {"/usr/lib", true},
        {"/usr2", false},
        {"/lib64/x", true},
        {"/lib", true},
        {"/libx32", true},
        {"/library", false},
        {"/libs-data/x", false},
        {"/var/tmp/x", true},
        {"/root", true},
        {"/run/user/1", true},
        {"/tmp/work", false},
        {home, true},
        {home.parent_path(), true},
        {home / "repo", false},
        {dir / "etc-link", true},
        {dir / "etc-link/ssh", true},
        {dir / "home-link", true},
        {home / ".." / "home", true},
    };
    const auto p = policy(clean());
    for (const auto& c : cases)
        EXPECT_EQ(p.isDenied(c.path), c.denied) << c.path;
    expectPolicyError(K::deniedRoot,
                      [&] { RepositoryPolicy(dir / "home-link", clean(), home).preflight({}); });
    expectPolicyError(K::deniedRoot, [&] { RepositoryPolicy("/", clean(), home).preflight({}); });
}

TEST_F(RepositoryPolicyTest, CleanRepositoryPassesAndDirtyTreesAreSplit) {
    EXPECT_EQ(realPolicy().preflight({}), (RepositoryPreflight{root, {}, {}}));

    std::ofstream(root / "a.txt") << "changed";
    expectPolicyError(K::dirtyTree, [&] { realPolicy().preflight({"a.txt"}); });
    std::ofstream(root / "new dir name.txt") << "u";
    expectPolicyError(K::foreignDirtyTree, [&] { realPolicy().preflight({"a.txt"}); });
    expectPolicyError(K::dirtyTree, [&] { realPolicy().preflight({"a.txt", "new dir name.txt"}); });
}

TEST_F(RepositoryPolicyTest, RenamesCountBothSidesAndAFailedListingRefuses) {
    git(launcher, root, {"mv", "a.txt", "b.txt"});
    expectPolicyError(K::foreignDirtyTree, [&] { realPolicy().preflight({"b.txt"}); });
    expectPolicyError(K::dirtyTree, [&] { realPolicy().preflight({"b.txt", "a.txt"}); });

    // Not a repository at all: git fails, and so does the preflight.
    const fs::path plain = dir / "home" / "plain";
    fs::create_directories(plain);
    expectStatusUnavailable([&] {
        RepositoryPolicy(plain, gitStatusProvider(launcher, plain), home).preflight({});
    });
    expectStatusUnavailable([&] {
        RepositoryPolicy(root, gitStatusProvider(launcher, root, dir / "no-git"), home)
            .preflight({});
    });
}

TEST_F(RepositoryPolicyTest, RepositoryConfigCannotRunAProgramThroughStatus) {
    std::ofstream(root / ".git" / "config", std::ios::app)
        << "[core]\n\tfsmonitor = touch " << (dir / "pwned").string() << "\n";
    EXPECT_NO_THROW(realPolicy().preflight({}));
    EXPECT_FALSE(fs::exists(dir / "pwned"));
}

// A clean filter runs when status hashes a changed file: the repository's own drivers are
// switched off for the listing.
TEST_F(RepositoryPolicyTest, RepositoryFilterDriversDoNotRunThroughStatus) {
    std::ofstream(root / ".git" / "config", std::ios::app)
        << "[filter \"evil\"]\n\tclean = touch " << (dir / "filtered").string()
        << "\n\tprocess = touch " << (dir / "processed").string() << "\n\trequired = true\n";
    std::ofstream(root / ".gitattributes") << "*.txt filter=evil\n";
    // The same size: only hashing the content tells whether it changed.
    fs::last_write_time(root / "a.txt",
                        fs::last_write_time(root / "a.txt") - std::chrono::hours(1));
    std::ofstream(root / "a.txt") << "b";
    const auto lines = repositoryStatusLines(gitStatusProvider(launcher, root)());
    EXPECT_FALSE(fs::exists(dir / "filtered"));
    EXPECT_FALSE(fs::exists(dir / "processed"));
    EXPECT_NE(std::find(lines.begin(), lines.end(), " M a.txt"), lines.end());
}

// The status is text: split at every kind of line break, short lines skipped, each path the
// line after its first three characters, taken literally.
TEST_F(RepositoryPolicyTest, StatusTextLinesNameThePathsAfterTheirStatusColumns) {
    using namespace std::string_literals;
    const struct {
        std::string status;
        std::vector<std::string> owned;
        std::optional<K> error;
    } cases[] = {
        {"", {}, std::nullopt},
        {"?? \nab\n\n", {}, std::nullopt},  // lines of 3 characters or fewer
        {" M a.txt", {"a.txt"}, K::dirtyTree},
        {" M a.txt\r\n?? b.txt", {"a.txt"}, K::foreignDirtyTree},
        {" M a.txt\r\n?? b.txt", {"a.txt", "b.txt"}, K::dirtyTree},
        {" M a.txt\v M b\fM  c\u2028M  d\u2029M  e\u0085M  f\rM  g"s,
         {"a.txt", "b", "c", "d", "e", "f", "g"},
         K::dirtyTree},
        {"?? \"q r\"", {"\"q r\""}, K::dirtyTree},         // no unquoting
        {"R  old -> new", {"new"}, K::foreignDirtyTree},  // no splitting of renames
        {"R  old -> new", {"old -> new"}, K::dirtyTree},
        {"?? é.txt", {"é.txt"}, K::dirtyTree},
    };
    for (const auto& c : cases) {
        const auto p = policy([&] { return c.status; });
        if (c.error)
            expectPolicyError(*c.error, [&] { p.preflight(c.owned); }, c.status);
        else
            EXPECT_NO_THROW(p.preflight(c.owned)) << c.status;
    }
}

// A changed file whose line would not read back as its name (a line break in it, or a first
// mark that merges with the separating space into one character) is refused by the real
// listing rather than reported clean or as another path.
TEST_F(RepositoryPolicyTest, AChangedNameItsLineCannotCarryMakesTheListingUnavailable) {
    for (const std::string name : {"x\nab", "\u0301", "\u200D", "\uFE0F", "\u0301x"}) {
        std::ofstream(root / name) << "u";
        expectStatusUnavailable([&] { realPolicy().preflight({"x"}); }, name);
        fs::remove(root / name);
    }
    EXPECT_NO_THROW(realPolicy().preflight({}));
}

TEST(GitStatusPorcelainZ, ParsesRecordsAndRenamePairs) {
    using namespace std::string_literals;
    EXPECT_EQ(parseGitStatusPorcelainZ(" M a b.txt\0R  new\0old\0?? dir/x\0"s),
              (std::vector<GitStatusEntry>{
                  {" M", "a b.txt", {}}, {"R ", "new", "old"}, {"??", "dir/x", {}}}));
    for (const auto& bad : {"?? x"s, "R  new\0"s, "M\0"s, "XYZpath\0"s})
        EXPECT_THROW(parseGitStatusPorcelainZ(bad), DecodingError) << bad;
}

TEST_F(RepositoryPolicyTest, NestedRepositoriesCaseCollisionsAndMovedRoot) {
    fs::create_directories(root / "vendor" / "lib" / ".git");
    expectPolicyError(K::nestedRepository, [&] { policy(clean()).preflight({}); });
    fs::remove_all(root / "vendor");
    std::ofstream(root / "sub.git-file");
    fs::create_directories(root / "deep");
    std::ofstream(root / "deep" / ".git") << "gitdir: elsewhere";
    expectPolicyError(K::nestedRepository, [&] { policy(clean()).preflight({}); });
    fs::remove(root / "deep" / ".git");
    fs::create_directory_symlink(root / ".git", root / "deep" / ".git");
    EXPECT_NO_THROW(policy(clean()).preflight({}));
    fs::remove(root / "deep" / ".git");

    std::ofstream(root / "deep" / "README");
    std::ofstream(root / "deep" / "readme");
    EXPECT_NO_THROW(policy(clean()).preflight({}));
    std::ofstream(root / "Makefile");
    std::ofstream(root / "makefile");
    expectPolicyError(K::caseCollision, [&] { policy(clean()).preflight({}); });

    fs::remove_all(root);
    expectPolicyError(K::movedRoot, [&] { policy(clean()).preflight({}); });
}

// A top-level listing that fails after it has read every name counts as no listing at all: the
// names it did read are not checked for a collision.
TEST_F(RepositoryPolicyTest, ATopLevelListingThatFailsPartwayFindsNoCollision) {
    std::ofstream(root / "Makefile");
    std::ofstream(root / "makefile");
    expectPolicyError(K::caseCollision, [&] { policy(clean()).preflight({}); });
    std::optional<K> error;
    try {
        const testing::FailingListing failing(root);
        policy(clean()).preflight({});
    } catch (const RepositoryPolicyError& e) {
        error = e.kind();
    }
    EXPECT_EQ(error, std::nullopt);
}

// The walk holds no descriptor per level: with only a few to spare it still reaches a nested
// repository at the foot of a chain deeper than that, and one beside many such chains.
TEST_F(RepositoryPolicyTest, TheNestedWalkFindsARepositoryDeeperThanItsDescriptorsReach) {
    for (int chain = 0; chain < 20; ++chain) {
        fs::path at = root / "many" / ("chain" + std::to_string(chain));
        for (int depth = 0; depth < 12; ++depth)
            at /= "d";
        fs::create_directories(at);
    }
    fs::path deep = root / "deep";
    for (int depth = 0; depth < 64; ++depth)
        deep /= "d";
    const auto p = policy(clean());
    const auto tightly = [&p] {
        rlimit before{};
        EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
        const auto open = static_cast<rlim_t>(
            std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
        rlimit tight = before;
        tight.rlim_cur = open + 8;  // far fewer than the chains are deep
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
        std::optional<K> error;
        try {
            p.preflight({});
        } catch (const RepositoryPolicyError& e) {
            error = e.kind();
        }
        ::setrlimit(RLIMIT_NOFILE, &before);
        return error;
    };
    for (const fs::path& nested : {root / "many" / "vendor" / ".git", deep / ".git"}) {
        fs::create_directories(nested);
        EXPECT_EQ(tightly(), K::nestedRepository) << nested;
        fs::remove(nested);
    }
    EXPECT_EQ(tightly(), std::nullopt);
}

TEST_F(RepositoryPolicyTest, ResolveRelativeRefusesHostilePaths) {
    fs::create_directories(root / "src" / ".github");
    fs::create_directories(dir / "outside");
    fs::create_directory_symlink(dir / "outside", root / "out-dir");
    fs::create_symlink(dir / "outside" / "f", root / "out-file");
    fs::create_symlink(root / "a.txt", root / "in-link");
    fs::create_directory_symlink(root / ".git", root / "git-alias");
    const struct {
        std::string path;
        std::optional<K> error;
    } cases[] = {
        {"", K::emptyPath},
        {std::string("a\0b", 3), K::nul},
        {"/etc/passwd", K::absolutePath},
        {"..", K::traversal},
        {"../x", K::traversal},
        {"src/../../x", K::traversal},
        {"src/..", K::traversal},
        {".git", K::deniedRoot},
        {".git/config", K::deniedRoot},
        {"./.git/hooks", K::deniedRoot},
        {"git-alias/config", K::deniedRoot},
        {"out-dir/file", K::symlinkEscape},  // a link in the middle of the path
        {"out-file", K::symlinkEscape},
        {"src/.github/workflow.yml", std::nullopt},
        {"./src/new.c", std::nullopt},
        {"in-link", std::nullopt},
    };
    const auto p = policy(clean());
    for (const auto& c : cases) {
        if (c.error)
            expectPolicyError(
                *c.error, [&] { p.resolveRelative(c.path); }, c.path);
        else
            EXPECT_NO_THROW(p.resolveRelative(c.path)) << c.path;
    }
    EXPECT_EQ(p.resolveRelative("./src/new.c"), root / "src" / "new.c");

    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto socketPath = (root / "sock").string();
    if (socketPath.size() < sizeof(address.sun_path)) {
        std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        expectPolicyError(K::specialFile, [&] { p.resolveRelative("sock"); });
        // Only the entry itself is judged: a link to that socket is a link.
        fs::create_symlink(root / "sock", root / "sock-link");
        EXPECT_EQ(p.resolveRelative("sock-link"), root / "sock-link");
    }
    ::close(fd);
}

}  // namespace
}  // namespace velnor
