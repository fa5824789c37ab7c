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
    };
    const Case cases[] = {
        {"xdg set",
         {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/data"}, {"XDG_CONFIG_HOME", "/cfg"}},
         "/data/Velnor",
         "/cfg/velnor"},
        {"defaults",
         {{"HOME", "/home/ann"}},
         "/home/ann/.local/share/Velnor",
         "/home/ann/.config/velnor"},
        {"empty and relative xdg ignored",
         {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", "relative/cfg"}},
         "/home/ann/.local/share/Velnor",
         "/home/ann/.config/velnor"},
        {"xdg without home",
         {{"XDG_DATA_HOME", "/data"}, {"XDG_CONFIG_HOME", "/cfg"}},
         "/data/Velnor",
         "/cfg/velnor"},
    };
    for (const auto& c : cases) {
        const AppPaths paths = AppPaths::fromEnvironment(environment(c.variables));
        EXPECT_EQ(paths.applicationSupportFolder(), fs::path(c.support)) << c.name;
        EXPECT_EQ(paths.configFolder(), fs::path(c.config)) << c.name;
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

}  // namespace
}  // namespace velnor
