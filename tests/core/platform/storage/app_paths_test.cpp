#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>

#include "core/platform/storage/app_paths.h"
#include "core/platform/storage/atomic_file.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;

AppPaths::EnvironmentLookup environment(std::map<std::string, std::string> variables) {
    return [variables](const char* name) -> std::optional<std::string> {
        const auto it = variables.find(name);
        if (it == variables.end())
            return std::nullopt;
        return it->second;
    };
}

mode_t permissions(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(AppPaths, FollowsXdgVariablesWithHomeFallbacks) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> variables;
        const char* support;
        const char* config;
        const char* cache;
    };
    const Case cases[] = {
        {"xdg set",
         {{"HOME", "/home/ann"},
          {"XDG_DATA_HOME", "/data"},
          {"XDG_CONFIG_HOME", "/cfg"},
          {"XDG_CACHE_HOME", "/cache"}},
         "/data/Velnor",
         "/cfg/velnor",
         "/cache/velnor"},
        {"defaults",
         {{"HOME", "/home/ann"}},
         "/home/ann/.local/share/Velnor",
         "/home/ann/.config/velnor",
         "/home/ann/.cache/velnor"},
        {"empty and relative xdg ignored",
         {{"HOME", "/home/ann"},
          {"XDG_DATA_HOME", ""},
          {"XDG_CONFIG_HOME", "relative/cfg"},
          {"XDG_CACHE_HOME", "cache"}},
         "/home/ann/.local/share/Velnor",
         "/home/ann/.config/velnor",
         "/home/ann/.cache/velnor"},
        {"xdg without home",
         {{"XDG_DATA_HOME", "/data"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_CACHE_HOME", "/cache"}},
         "/data/Velnor",
         "/cfg/velnor",
         "/cache/velnor"},
    };
    for (const auto& c : cases) {
        const AppPaths paths = AppPaths::fromEnvironment(environment(c.variables));
        EXPECT_EQ(paths.applicationSupportFolder(), fs::path(c.support)) << c.name;
        EXPECT_EQ(paths.configFolder(), fs::path(c.config)) << c.name;
        EXPECT_EQ(paths.cacheFolder(), fs::path(c.cache)) << c.name;
    }
    // Without HOME the password database still names a home folder.
    const AppPaths fallback = AppPaths::fromEnvironment(environment({}));
    EXPECT_TRUE(fallback.applicationSupportFolder().is_absolute());
    EXPECT_EQ(fallback.applicationSupportFolder().filename(), "Velnor");
}

TEST(AppPaths, CreatesPrivateFoldersOnDemandAndLeavesExistingOnesAlone) {
    testing::TempDir temp;
    const AppPaths paths(temp / "data/deep/Velnor", temp / "config/velnor");
    EXPECT_FALSE(fs::exists(paths.applicationSupportFolder())) << "nothing created up front";

    EXPECT_EQ(paths.ensureApplicationSupportFolder(), temp / "data/deep/Velnor");
    EXPECT_EQ(permissions(temp / "data/deep/Velnor"), 0700u);
    EXPECT_EQ(permissions(temp / "data/deep"), 0700u) << "missing parents are private too";

    fs::create_directories(temp / "config");
    ::chmod((temp / "config").c_str(), 0755);
    paths.ensureConfigFolder();
    EXPECT_EQ(permissions(temp / "config/velnor"), 0700u);
    EXPECT_EQ(permissions(temp / "config"), 0755u);
    EXPECT_NO_THROW(paths.ensureConfigFolder()) << "idempotent";
}

TEST(AppPaths, AFileInTheWayIsATypedError) {
    testing::TempDir temp;
    std::ofstream(temp / "blocker") << "x";
    const AppPaths paths(temp / "blocker/Velnor", temp / "config");
    try {
        paths.ensureApplicationSupportFolder();
        ADD_FAILURE() << "expected FileError";
    } catch (const FileError& e) {
        EXPECT_EQ(e.kind(), FileErrorKind::directoryCreation);
        EXPECT_EQ(e.path(), temp / "blocker");
    }
}

// A shared XDG_DATA_HOME (mode 1777) where another user made Velnor/ first: the app keeps none of
// its files there and says why; a folder of this user that others may write is closed to them,
// and a sticky shared folder on the way is fine once the folder below it is this user's own.
TEST(AppPaths, RefusesAFolderAnotherUserMadeOrMayChange) {
    testing::TempDir temp;
    const fs::path shared = temp / "shared";
    fs::create_directories(shared);
    ::chmod(shared.c_str(), 01777);

    // This user's, others may write: closed to them, kept.
    fs::create_directories(shared / "mine/Velnor");
    ::chmod((shared / "mine/Velnor").c_str(), 0777);
    EXPECT_NO_THROW(AppPaths(shared / "mine/Velnor", temp / "c").ensureApplicationSupportFolder());
    EXPECT_EQ(permissions(shared / "mine/Velnor"), 0700u);
    EXPECT_NO_THROW(AppPaths(shared / "fresh/Velnor", temp / "c").ensureApplicationSupportFolder());

    // Anyone may write to a folder on the way that is not sticky: whatever is below it could be
    // swapped.
    fs::create_directories(temp / "open");
    ::chmod((temp / "open").c_str(), 0777);
    EXPECT_THROW(AppPaths(temp / "open/Velnor", temp / "c").ensureApplicationSupportFolder(),
                 FileError);

    if (::geteuid() != 0)
        GTEST_SKIP() << "handing a folder to another user needs root";
    const uid_t other = 65534;
    for (const auto& [made, asked] : {std::pair{shared / "theirs/Velnor", shared / "theirs/Velnor"},
                                      std::pair{shared / "above", shared / "above/Velnor"}}) {
        SCOPED_TRACE(asked.string());
        fs::create_directories(made);
        ::chmod(made.c_str(), 0777);
        ASSERT_EQ(::chown(made.c_str(), other, other), 0);
        try {
            AppPaths(asked, temp / "c").ensureApplicationSupportFolder();
            ADD_FAILURE() << "another user's folder was used";
        } catch (const FileError& e) {
            EXPECT_EQ(e.kind(), FileErrorKind::directoryCreation);
            EXPECT_EQ(e.path(), made);
            EXPECT_NE(e.detail().find("belongs to another user (uid 65534)"), std::string::npos)
                << e.detail();
        }
        EXPECT_EQ(permissions(made), 0777u) << "another user's folder is left as it is";
        EXPECT_FALSE(fs::exists(shared / "above/Velnor")) << "nothing is made in it";
    }
    // Nor is a link of another user's that points at a folder of ours.
    fs::create_directories(temp / "target");
    fs::create_symlink(temp / "target", shared / "link");
    ASSERT_EQ(::lchown((shared / "link").c_str(), other, other), 0);
    EXPECT_THROW(AppPaths(shared / "link", temp / "c").ensureApplicationSupportFolder(), FileError);
}

}  // namespace
}  // namespace velnor
