#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/storage/app_paths.h"
#include "core/platform/storage/atomic_file.h"
#include "tests/support/shared_group.h"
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
    // So is one a link leads into, though the folder it leads to is this user's own: the link's
    // target may be swapped as anything below "open" may.
    fs::create_directories(temp / "open/ours");
    ::chmod((temp / "open/ours").c_str(), 0700);
    fs::create_directory_symlink(temp / "open/ours", temp / "linked");
    for (const fs::path& asked : {temp / "linked", temp / "linked/Velnor"}) {
        SCOPED_TRACE(asked.string());
        EXPECT_EQ(folderTrustRefusal(asked).value_or(""),
                  fs::canonical(temp / "open").string() +
                      " others may write to it and it is not sticky; refusing to keep files "
                      "below it");
        EXPECT_THROW(createPrivateDirectories(asked), FileError);
    }
    EXPECT_FALSE(fs::exists(temp / "open/ours/Velnor"));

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

// Whether this user's primary group is a private one (named as the user, no other members), as
// with a user-private-group system's umask 002.
bool primaryGroupIsPrivate() {
    const struct passwd* user = ::getpwuid(::geteuid());
    if (!user)
        return false;
    const std::string name = user->pw_name;
    const struct group* group = ::getgrgid(user->pw_gid);
    if (!group || group->gr_name != name)
        return false;
    for (char** member = group->gr_mem; *member; ++member)
        if (*member != name)
            return false;
    return true;
}

// A folder the user named, or a sticky one, keeps the mode it has: only the application's own
// folders (Velnor, velnor, and below them) are closed to others, sticky or not. A group-shared
// folder the user named is refused, as a folder on the way that others may write is: what lies
// in it could be swapped. /tmp stays 1777 whoever asks for it.
TEST(AppPaths, ClosesOnlyItsOwnFoldersAndNeverASharedOrStickyOne) {
    testing::TempDir temp;
    const std::optional<gid_t> shared = testing::sharedGroup();
    struct Case {
        const char* name;
        mode_t mode;
        bool used;     // createPrivateDirectories and ensurePrivateFolder take it
        mode_t after;  // its mode afterwards
        bool sharedGroup = false;
        std::optional<mode_t> afterEnsure = {};  // when ensurePrivateFolder leaves another
    };
    const Case cases[] = {
        {"sticky", 01777, true, 01777},
        {"group-shared", 02775, false, 02775, true},
        {"anyone-writes", 0777, false, 0777},
        {"Velnor", 0775, true, 0700},
        {"velnor", 0757, true, 0700},
        {"Velnor-sticky/velnor", 01777, true, 0700},
        {"sticky-Velnor/Velnor", 01777, true, 0700},
        {"mine", 0755, true, 0755},
        // Others may only read it: ensurePrivateFolder closes it to them as well.
        {"readable/Velnor", 0755, true, 0755, false, 0700},
        // Named with a trailing slash, it is still the folder asked for.
        {"slash/Velnor/", 0775, true, 0700},
    };
    for (const bool ensure : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (ensure ? " (ensurePrivateFolder)" : ""));
            if (c.sharedGroup && !shared)
                continue;  // no group to share it with
            const fs::path folder = temp / (ensure ? "ensure" : "create") / c.name;
            fs::create_directories(folder);
            if (c.sharedGroup) {
                ASSERT_EQ(::chown(folder.c_str(), static_cast<uid_t>(-1), *shared), 0);
            }
            ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
            if (ensure) {
                EXPECT_EQ(ensurePrivateFolder(folder), c.used);
            } else if (c.used) {
                EXPECT_NO_THROW(createPrivateDirectories(folder));
            } else {
                EXPECT_THROW(createPrivateDirectories(folder), FileError);
            }
            EXPECT_EQ(permissions(folder), ensure ? c.afterEnsure.value_or(c.after) : c.after);
        }
    }
    // A group-shared folder on the way is refused like one anyone may write, and left alone.
    if (shared) {
        const fs::path team = temp / "team";
        fs::create_directories(team);
        ASSERT_EQ(::chown(team.c_str(), static_cast<uid_t>(-1), *shared), 0);
        ::chmod(team.c_str(), 02775);
        EXPECT_THROW(createPrivateDirectories(team / "Velnor"), FileError);
        EXPECT_FALSE(fs::exists(team / "Velnor"));
        EXPECT_EQ(folderTrustRefusal(team / "Velnor").value_or(""),
                  team.string() +
                      " others may write to it and it is not sticky; refusing to "
                      "keep files below it");
        EXPECT_EQ(permissions(team), 02775u);
    }

    // The system's temporary folder, asked for itself: used, never closed.
    const mode_t tmp = permissions("/tmp");
    EXPECT_TRUE(ensurePrivateFolder("/tmp"));
    EXPECT_EQ(permissions("/tmp"), tmp);

    // The application's own folder a link to a sticky folder (as it might be to /tmp): refused,
    // and the folder it leads to keeps its mode.
    const fs::path stickyTarget = temp / "a-sticky-folder";
    fs::create_directories(stickyTarget);
    ASSERT_EQ(::chmod(stickyTarget.c_str(), 01777), 0);
    for (const bool ensure : {false, true}) {
        const fs::path linked = temp / (ensure ? "linked-ensure" : "linked-create") / "velnor";
        fs::create_directories(linked.parent_path());
        fs::create_directory_symlink(stickyTarget, linked);
        if (ensure)
            EXPECT_FALSE(ensurePrivateFolder(linked));
        else
            EXPECT_THROW(createPrivateDirectories(linked), FileError);
        EXPECT_EQ(permissions(stickyTarget), 01777u);
    }
}

// Gives `user` write access to `path` by a POSIX access list (as setfacl -m u:USER:rwx does),
// written as the kernel's extended attribute; false where the file system keeps none.
bool grantWriteByAccessList(const fs::path& path, uid_t user) {
    struct Entry {
        std::uint16_t tag, permissions;
        std::uint32_t id;
    };
    constexpr std::uint32_t kVersion = 2, kUndefined = 0xFFFFFFFF;
    const Entry entries[] = {{0x01, 7, kUndefined},   // the owner
                             {0x02, 7, user},         // the named user
                             {0x04, 5, kUndefined},   // the owning group
                             {0x10, 7, kUndefined},   // the mask
                             {0x20, 5, kUndefined}};  // anyone
    std::string value(reinterpret_cast<const char*>(&kVersion), sizeof kVersion);
    value.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return ::setxattr(path.c_str(), "system.posix_acl_access", value.data(), value.size(), 0) == 0;
}

// With umask 002 and a group of the user's own (the default of user-private-group systems),
// ~/.config is 0775: its group is the user alone, so the folder is as private as 0755, and the
// app starts. The same mode with a group others are in is refused.
TEST(AppPaths, AFolderOnlyTheUsersPrivateGroupMayWriteIsTheUsers) {
    if (!primaryGroupIsPrivate())
        GTEST_SKIP() << "this user's primary group is not a private one";
    testing::TempDir temp;
    const fs::path config = temp / "home/.config";
    fs::create_directories(config);
    ASSERT_EQ(::chown(config.c_str(), static_cast<uid_t>(-1), ::getpwuid(::geteuid())->pw_gid), 0);
    ASSERT_EQ(::chmod(config.c_str(), 0775), 0);
    EXPECT_NO_THROW(createPrivateDirectories(config / "velnor"));
    EXPECT_EQ(permissions(config / "velnor"), 0700u);
    EXPECT_EQ(folderTrustRefusal(config / "velnor"), std::nullopt);
    // A folder the user named, so shared with no one, is used and keeps its mode; so is a file
    // the user wrote there.
    EXPECT_NO_THROW(createPrivateDirectories(config));
    EXPECT_EQ(permissions(config), 0775u);
    std::ofstream(config / "velnor/settings.json") << "{}";
    ::chmod((config / "velnor/settings.json").c_str(), 0664);
    EXPECT_EQ(readOwnFile(config / "velnor/settings.json", 16), "{}");

    if (const auto shared = testing::sharedGroup()) {
        ASSERT_EQ(::chown(config.c_str(), static_cast<uid_t>(-1), *shared), 0);
        ASSERT_EQ(::chmod(config.c_str(), 0775), 0);
        EXPECT_THROW(createPrivateDirectories(config / "velnor"), FileError);
        EXPECT_NE(folderTrustRefusal(config / "velnor").value_or("").find("others may write"),
                  std::string::npos);
    }
    // The same mode from an access list that names another user: its group bits are the list's
    // mask, and the folder is refused.
    const fs::path listed = temp / "listed";
    fs::create_directories(listed);
    ASSERT_EQ(::chown(listed.c_str(), static_cast<uid_t>(-1), ::getpwuid(::geteuid())->pw_gid), 0);
    if (!grantWriteByAccessList(listed, 65534))
        GTEST_SKIP() << "this file system keeps no access lists";
    ASSERT_EQ(permissions(listed) & 0070, 0070u);
    EXPECT_THROW(createPrivateDirectories(listed / "velnor"), FileError);
    EXPECT_NE(folderTrustRefusal(listed / "velnor").value_or("").find("others may write"),
              std::string::npos);
    // And a file of this user's that such a list lets another user write is not read.
    createPrivateDirectories(temp / "own/velnor");
    const fs::path file = temp / "own/velnor/listed.json";
    std::ofstream(file) << "{}";
    ::chmod(file.c_str(), 0600);
    ASSERT_TRUE(grantWriteByAccessList(file, 65534));
    try {
        readOwnFile(file, 16);
        ADD_FAILURE() << "read";
    } catch (const RegularFileError& e) {
        EXPECT_NE(e.detail().find("others may write to the file"), std::string::npos) << e.detail();
    }
}

// The kernel knows a group by its number alone: a second entry with the number of the user's
// private group (another name, another member) puts its members in that group too, so a 0775
// folder of it is no longer the user's alone. The entry goes over a copy of /etc/group in a
// private mount namespace of a child process, so the machine's own is never touched.
TEST(AppPaths, ASecondGroupEntryWithThePrivateGroupsNumberSharesIt) {
    if (!primaryGroupIsPrivate())
        GTEST_SKIP() << "this user's primary group is not a private one";
    testing::TempDir temp;
    const gid_t own = ::getpwuid(::geteuid())->pw_gid;
    const fs::path config = temp / "home/.config";
    fs::create_directories(config);
    ASSERT_EQ(::chown(config.c_str(), static_cast<uid_t>(-1), own), 0);
    ASSERT_EQ(::chmod(config.c_str(), 0775), 0);
    const fs::path groups = temp / "group";
    {
        std::ifstream machine("/etc/group");
        std::ofstream copy(groups);
        copy << machine.rdbuf() << "velnor-test-second-name:x:" << own << ":nobody\n";
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Private first, so the bind below never reaches the machine's own mounts.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(groups.c_str(), "/etc/group", nullptr, MS_BIND, nullptr) != 0)
            ::_exit(2);
        ::_exit(folderTrustRefusal(config / "velnor") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "no private mount namespace to be had (needs root)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the folder was taken for the user's alone";
    EXPECT_EQ(folderTrustRefusal(config / "velnor"), std::nullopt) << "outside, it is";
}

// What is read from the application's folders must be this user's and sit in folders no one
// else can change, as what is written there: a file another user planted, or one in a folder
// another user made or may write to, is refused without a byte of it read, and says why.
TEST(AppPaths, ReadsOnlyItsOwnFilesFromFoldersNoOneElseCanChange) {
    testing::TempDir temp;
    const auto write = [](const fs::path& file, mode_t mode) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "{}";
        ::chmod(file.c_str(), mode);
        return file;
    };
    EXPECT_EQ(readOwnFile(write(temp / "own/Velnor/a.json", 0600), 16), "{}");
    EXPECT_EQ(readOwnFileIfPresent(temp / "own/Velnor/missing.json"), std::nullopt);
    EXPECT_EQ(readOwnFileIfPresent(temp / "none/Velnor/missing.json"), std::nullopt);
    EXPECT_EQ(folderTrustRefusal(temp / "none/Velnor"), std::nullopt) << "nothing there to read";

    // The application's own folder that others could write to is closed, then read, as a write
    // there would close it.
    const fs::path opened = write(temp / "opened/Velnor/a.json", 0600);
    ::chmod(opened.parent_path().c_str(), 0777);
    EXPECT_EQ(readOwnFile(opened, 16), "{}");
    EXPECT_EQ(permissions(opened.parent_path()), 0700u);

    struct Refused {
        fs::path file;
        RegularFileErrorKind kind;
        const char* why;
    };
    std::vector<Refused> refused = {
        {write(temp / "own/Velnor/open.json", 0666), RegularFileErrorKind::notPrivate,
         "others may write to the file"},
    };
    const fs::path open = temp / "open";
    write(open / "Velnor/a.json", 0600);
    ::chmod(open.c_str(), 0777);
    refused.push_back({open / "Velnor/a.json", RegularFileErrorKind::refusedFolder,
                       "others may write to it and it is not sticky"});
    // A folder the user named that a group with others in it may write to.
    if (const auto shared = testing::sharedGroup()) {
        const fs::path named = write(temp / "named/a.json", 0600).parent_path();
        EXPECT_EQ(::chown(named.c_str(), static_cast<uid_t>(-1), *shared), 0);
        ::chmod(named.c_str(), 0775);
        refused.push_back({named / "a.json", RegularFileErrorKind::refusedFolder,
                           "not the application's own folder to close"});
    }
    if (::geteuid() == 0) {
        const uid_t other = 65534;
        // A shared data folder (1777) where another user made Velnor/ and put a file in it.
        const fs::path shared = temp / "shared";
        const fs::path planted = write(shared / "Velnor/supabase.json", 0644);
        ::chmod(shared.c_str(), 01777);
        ::chmod(planted.parent_path().c_str(), 0777);
        ASSERT_EQ(::chown(planted.parent_path().c_str(), other, other), 0);
        ASSERT_EQ(::chown(planted.c_str(), other, other), 0);
        refused.push_back(
            {planted, RegularFileErrorKind::refusedFolder, "belongs to another user (uid 65534)"});
        // Another user's file in a folder of ours.
        const fs::path theirs = write(temp / "own/Velnor/theirs.json", 0600);
        ASSERT_EQ(::chown(theirs.c_str(), other, other), 0);
        refused.push_back(
            {theirs, RegularFileErrorKind::notPrivate, "belongs to another user (uid 65534)"});
    }
    for (const auto& r : refused) {
        SCOPED_TRACE(r.file.string());
        try {
            readOwnFile(r.file, 16);
            ADD_FAILURE() << "read";
        } catch (const RegularFileError& e) {
            EXPECT_EQ(e.kind(), r.kind);
            EXPECT_NE(e.detail().find(r.why), std::string::npos) << e.detail();
        }
        EXPECT_THROW(readOwnFileIfPresent(r.file), FileError);
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing a folder or file to another user needs root";
}

}  // namespace
}  // namespace velnor
