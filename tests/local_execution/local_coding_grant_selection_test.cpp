#include "local_execution/security/local_coding_grant_selection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/sha256.h"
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

struct GrantFolders : ::testing::Test {
    testing::TempDir dir;
    fs::path home = dir / "home";
    fs::path project = home / "project";

    GrantFolders() {
        fs::create_directories(project / ".git");
        std::ofstream(project / "README.md") << "hello";
    }
    fs::path validate(const fs::path& folder) { return Grant::validate(folder, home); }
};

TEST_F(GrantFolders, AFolderInTheHomeFolderGivesADraftWithNoPathInIt) {
    const auto first = Grant::draft(project / ".", "My project", home);
    const auto second = Grant::draft(project, "", home);
    EXPECT_EQ(first.safeLabel, "My project");
    EXPECT_EQ(second.safeLabel, "");
    EXPECT_EQ(first.allowedModes, std::vector<std::string>{"repo_read"});
    EXPECT_EQ(first.adapterAllowlist, std::vector<std::string>{"codex"});
    EXPECT_EQ(first.networkCeiling, "deny");
    EXPECT_EQ(first.localResourceId.size(), 18u);
    EXPECT_EQ(first.localResourceId.rfind("resrc_", 0), 0u);
    EXPECT_NE(first.localResourceId, second.localResourceId);
    // The same folder always gives the same hash: the SHA-256 of exactly its path's bytes, with
    // no trailing "/" and nothing mixed in.
    EXPECT_EQ(first.saltedRootHash, second.saltedRootHash);
    const auto real = fs::canonical(project).native();
    EXPECT_EQ(first.saltedRootHash, hexEncode(sha256(asBytes(real))));
    EXPECT_EQ(Grant::draft(project / "", "", home).saltedRootHash, first.saltedRootHash);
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
        {project, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(policyError([&] { validate(c.folder); }), c.error) << c.folder;
}

TEST_F(GrantFolders, TheTreeIsWalkedForLinksOutNestedRepositoriesAndCaseTwins) {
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

    // A part that cannot be listed is not looked into: it refuses nothing.
    if (::geteuid() != 0) {
        fs::create_directories(project / "locked" / "inside" / ".git");
        fs::permissions(project / "locked", fs::perms::none);
        EXPECT_EQ(policyError([&] { validate(project); }), std::nullopt);
        fs::permissions(project / "locked", fs::perms::owner_all);
    }
}

}  // namespace
}  // namespace velnor
