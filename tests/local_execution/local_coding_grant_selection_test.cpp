#include "local_execution/security/local_coding_grant_selection.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "core/foundation/error.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/sha256.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;
namespace Grant = LocalCodingGrantSelection;
using K = RepositoryPolicyErrorKind;

// The kind of policy error `f` throws, or none (with the call's failure reported otherwise).
template <typename F>
std::optional<K> policyError(F&& f) {
    try {
        f();
    } catch (const RepositoryPolicyError& e) {
        return e.kind();
    }
    return std::nullopt;
}

// What `check` throws where file permissions bind: in the test process itself, or (run as root)
// in a child that gives up root's power to read and search past them. 0: unreadableFolder,
// 1: nothing thrown, 2: another error.
template <typename F>
int withPermissionsBinding(F&& check) {
    const auto run = [&] {
        try {
            check();
        } catch (const LocalCodingGrantError& e) {
            return e.kind() == LocalCodingGrantErrorKind::unreadableFolder ? 0 : 2;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }
        return 1;
    };
    if (::geteuid() != 0)
        return run();
    const pid_t child = ::fork();
    if (child == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) != 0)
            ::_exit(3);
        const auto dac = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        data[0].effective &= ~dac;
        if (::syscall(SYS_capset, &header, data) != 0)
            ::_exit(3);
        ::_exit(run());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 4;
}

struct GrantFolders : ::testing::Test {
    testing::TempDir dir;
    fs::path home = dir / "home";
    fs::path project = home / "project";
    InMemoryKeychainStore keychain;

    GrantFolders() {
        fs::create_directories(project / ".git");
        std::ofstream(project / "README.md") << "hello";
    }
    fs::path validate(const fs::path& folder) { return Grant::validate(folder, home); }
};

TEST_F(GrantFolders, AFolderInTheHomeFolderGivesADraftWithNoPathInIt) {
    const auto first = Grant::draft(project / ".", "My project", keychain, home);
    const auto second = Grant::draft(project, "", keychain, home);
    EXPECT_EQ(first.safeLabel, "My project");
    EXPECT_EQ(second.safeLabel, "");
    EXPECT_EQ(first.allowedModes, std::vector<std::string>{"repo_read"});
    EXPECT_EQ(first.adapterAllowlist, std::vector<std::string>{"codex"});
    EXPECT_EQ(first.networkCeiling, "deny");
    EXPECT_EQ(first.localResourceId.size(), 18u);
    EXPECT_EQ(first.localResourceId.rfind("resrc_", 0), 0u);
    EXPECT_NE(first.localResourceId, second.localResourceId);
    // The same folder keeps its hash on this device: keyed by the device's key over exactly its
    // path's bytes (no trailing "/"), never the bare path's digest anyone could recompute.
    EXPECT_EQ(first.saltedRootHash, second.saltedRootHash);
    EXPECT_EQ(first.saltedRootHash.size(), 64u);
    const auto real = fs::canonical(project).native();
    EXPECT_NE(first.saltedRootHash, hexEncode(sha256(asBytes(real))));
    const auto key = Grant::deviceKey(keychain);
    EXPECT_EQ(first.saltedRootHash, hexEncode(hmacSha256(key, asBytes(real))));
    EXPECT_EQ(Grant::draft(project / "", "", keychain, home).saltedRootHash, first.saltedRootHash);
    // Another device (another key) gives another value for the same folder.
    InMemoryKeychainStore otherDevice;
    EXPECT_NE(Grant::draft(project, "", otherDevice, home).saltedRootHash, first.saltedRootHash);
}

TEST_F(GrantFolders, SystemFoldersTheHomeFolderAndLinksIntoThemAreRefused) {
    fs::create_symlink("/etc", project.parent_path() / "etc-link");
    fs::create_symlink(home, dir / "home-link");
    const struct {
        fs::path folder;
        std::optional<K> error;
    } cases[] = {
        {"/", K::deniedRoot},
        {"/etc", K::deniedRoot},
        {"/usr", K::deniedRoot},
        {home, K::deniedRoot},
        {home / "etc-link", K::deniedRoot},
        {dir / "home-link", K::deniedRoot},
        {home / "gone", K::movedRoot},
        // A system root is refused as such, whether or not anything is left there.
        {"/usr/local/no-such-folder", K::deniedRoot},
        // Only a whole root counts: a top-level name that merely starts like one gets as far as
        // the existence check.
        {"/library-no-such-folder", K::movedRoot},
        {project, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(policyError([&] { validate(c.folder); }), c.error) << c.folder;
}

TEST_F(GrantFolders, TheTreeIsWalkedForLinksOutNestedRepositoriesCaseTwinsAndUnreadableParts) {
    fs::create_symlink("/etc", project / "escape");
    EXPECT_EQ(policyError([&] { validate(project); }), K::symlinkEscape);
    fs::remove(project / "escape");
    // A link that stays inside the tree is fine.
    fs::create_symlink(project / "README.md", project / "readme-link");
    EXPECT_EQ(policyError([&] { validate(project); }), std::nullopt);

    fs::create_directories(project / "vendor" / "lib" / ".git");
    EXPECT_EQ(policyError([&] { validate(project); }), K::nestedRepository);
    fs::remove_all(project / "vendor");

    fs::create_directories(project / "deeper");
    std::ofstream(project / "deeper" / "Notes") << "";
    std::ofstream(project / "deeper" / "notes") << "";
    EXPECT_EQ(policyError([&] { validate(project); }), std::nullopt);  // one level down is fine
    std::ofstream(project / "Notes") << "";
    std::ofstream(project / "notes") << "";
    EXPECT_EQ(policyError([&] { validate(project); }), K::caseCollision);
    fs::remove(project / "Notes");

    // A FIFO and a name with a line break are walked past, never opened.
    ASSERT_EQ(::mkfifo((project / "pipe").c_str(), 0600), 0);
    std::ofstream(project / "line\nbreak") << "";
    EXPECT_EQ(policyError([&] { validate(project); }), std::nullopt);

    // A part that cannot be listed could hide a nested repository or a link out: it refuses the
    // folder with its own error.
    fs::create_directories(project / "locked" / "inside" / ".git");
    fs::permissions(project / "locked", fs::perms::none);
    EXPECT_EQ(withPermissionsBinding([&] { validate(project); }), 0);
    EXPECT_EQ(withPermissionsBinding([&] { Grant::draft(project, "x", keychain, home); }), 0);
    fs::permissions(project / "locked", fs::perms::owner_all);
}

TEST_F(GrantFolders, TheDeviceKeyIsMadeOnceAndNeverReplacedWhenUnreadable) {
    const auto key = Grant::deviceKey(keychain);
    EXPECT_EQ(Grant::deviceKey(keychain), key);
    keychain.failNext(KeychainOperation::read, KeychainErrorKind::unavailable);
    try {
        Grant::draft(project, "x", keychain, home);
        ADD_FAILURE() << "a draft without the device key";
    } catch (const LocalCodingGrantError& e) {
        EXPECT_EQ(e.kind(), LocalCodingGrantErrorKind::keyUnavailable);
    }
    EXPECT_EQ(Grant::deviceKey(keychain), key);
}

}  // namespace
}  // namespace velnor
