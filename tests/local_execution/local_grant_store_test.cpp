#include "local_execution/persistence/local_grant_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

using K = LocalGrantStoreErrorKind;

template <typename F>
void expectGrantError(K kind, F&& f) {
    try {
        f();
        ADD_FAILURE() << "no error";
    } catch (const LocalGrantStoreError& e) {
        EXPECT_EQ(e.kind(), kind);
    }
}

LocalResourceGrant grant(std::string id, std::string status = "active") {
    return LocalResourceGrant{id,     "res-1", "hash", {"repo_read"}, {"codex"},
                              "deny", 3,       status, std::nullopt};
}

class LocalGrantStoreTest : public ::testing::Test {
  protected:
    testing::TempDir dir;
    LocalGrantStore store{dir / "grants"};
};

std::string repeated(std::string_view piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

TEST(GrantIdentifier, LengthAndCharacterRule) {
    const std::string precomposed = "\xC3\xA9";  // U+00E9: one scalar, two bytes
    const std::string decomposed = "e\xCC\x81";  // "e" and U+0301: one character, two scalars
    const struct {
        std::string id;
        bool valid;
    } cases[] = {
        {"abcdefg", false},
        {"abcdefgh", true},
        {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
        {"resrc_ab-12", true},
        {"r\xC3\xA9sum\xC3\xA9s1", true},
        {"abc/defgh", false},
        {"abc.defgh", false},
        {"abc defgh", false},
        {"abcdefg\xF0\x9F\x98\x80", false},
        {"../../etc/x", false},
        {std::string("abcdefg\0h", 9), false},
        {"abcdefg\xff", false},
        // Characters, not bytes or scalars, at both ends of the range.
        {repeated(precomposed, 64), true},
        {repeated(precomposed, 65), false},
        {repeated(decomposed, 64), true},
        {repeated(decomposed, 65), false},
        {repeated(decomposed, 8), true},
        {repeated(decomposed, 7), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidGrantIdentifier(c.id), c.valid) << c.id;
}

TEST_F(LocalGrantStoreTest, SaveLoadResolveRevoke) {
    auto withBookmark = grant("resrc_bookmark");
    withBookmark.bookmarkData = Bytes{0, 1, 2, 255};
    store.save(withBookmark);
    store.save(grant("resrc_plain1"));
    struct stat info {};
    ::stat((dir / "grants").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ::stat((dir / "grants" / "resrc_plain1.json").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(dir / "grants" / "resrc_plain1.json");
    EXPECT_FALSE(nlohmann::json::parse(in).contains("bookmarkData"));

    EXPECT_EQ(store.load("resrc_bookmark"), withBookmark);
    EXPECT_EQ(store.resolve("resrc_plain1"), grant("resrc_plain1"));
    store.revoke("resrc_plain1");
    store.revoke("resrc_plain1");
    EXPECT_EQ(store.load("resrc_plain1").revision, 5);
    EXPECT_EQ(store.load("resrc_plain1").status, "revoked");
    for (const char* status : {"revoked", "paused", ""}) {
        store.save(grant("resrc_status", status));
        expectGrantError(K::revoked, [&] { store.resolve("resrc_status"); });
    }
    expectGrantError(K::notFound, [&] { store.load("resrc_missing"); });
    expectGrantError(K::invalidIdentifier, [&] { store.load("../../../etc/passwd"); });
    expectGrantError(K::invalidIdentifier, [&] { store.save(grant("bad/name")); });
}

TEST_F(LocalGrantStoreTest, SnapshotListsEveryGrantWithoutBookmarkAndStopsAtABadFile) {
    EXPECT_EQ(store.syncSnapshot(), "[]");
    auto active = grant("resrc_active");
    active.bookmarkData = Bytes{9};
    store.save(active);
    store.save(grant("resrc_revoked", "revoked"));
    auto list = nlohmann::json::parse(store.syncSnapshot());
    ASSERT_EQ(list.size(), 2u);
    for (const auto& record : list) {
        EXPECT_FALSE(record.contains("bookmarkData"));
        EXPECT_EQ(record.size(), 8u);
    }
    const auto text = store.syncSnapshot();
    EXPECT_LT(text.find("\"adapterAllowlist\""), text.find("\"allowedModes\""));

    std::ofstream(dir / "grants" / "short.json") << "{}";
    expectGrantError(K::invalidIdentifier, [&] { store.syncSnapshot(); });
    std::filesystem::remove(dir / "grants" / "short.json");

    std::ofstream(dir / "grants" / "resrc_broken.json") << R"({"id":"resrc_broken")";
    expectGrantError(K::corrupt, [&] { store.syncSnapshot(); });
    EXPECT_TRUE(std::filesystem::exists(dir / "grants" / "quarantine" / "resrc_broken.json"));
    EXPECT_EQ(nlohmann::json::parse(store.syncSnapshot()).size(), 2u);

    std::ofstream(dir / "grants" / "resrc_broken.json") << "second";
    expectGrantError(K::corrupt, [&] { store.load("resrc_broken"); });
    std::ifstream kept(dir / "grants" / "quarantine" / "resrc_broken.json");
    std::stringstream all;
    all << kept.rdbuf();
    EXPECT_EQ(all.str(), "second");
}

// A link or a special file where a grant file belongs is never followed or opened for its
// contents: reading sets it aside as corrupt, and a save replaces it with a file of its own.
TEST_F(LocalGrantStoreTest, LinksAndSpecialFilesAreNotFollowed) {
    const auto grants = dir / "grants";
    store.save(grant("resrc_other"));
    const auto target = grants / "resrc_other.json";
    std::filesystem::create_symlink(target, grants / "resrc_linked.json");
    expectGrantError(K::corrupt, [&] { store.load("resrc_linked"); });
    EXPECT_TRUE(std::filesystem::is_symlink(grants / "quarantine" / "resrc_linked.json"));
    EXPECT_EQ(store.load("resrc_other"), grant("resrc_other"));

    ASSERT_EQ(::mkfifo((grants / "resrc_fifo01.json").c_str(), 0600), 0);
    expectGrantError(K::corrupt, [&] { store.resolve("resrc_fifo01"); });
    EXPECT_TRUE(std::filesystem::is_fifo(grants / "quarantine" / "resrc_fifo01.json"));

    // Saving over a link writes the grant's own file and leaves the link's target as it was.
    std::filesystem::create_symlink(target, grants / "resrc_linked.json");
    store.save(grant("resrc_linked", "revoked"));
    EXPECT_FALSE(std::filesystem::is_symlink(grants / "resrc_linked.json"));
    EXPECT_EQ(store.load("resrc_linked"), grant("resrc_linked", "revoked"));
    EXPECT_EQ(store.resolve("resrc_other"), grant("resrc_other"));
}

}  // namespace
}  // namespace velnor
