/*
 * Records the mode and owner of the shared temporary folders as a test starts and compares them
 * when it ends. A difference adds a failure to that test, then the recorded values are applied
 * again. Each start takes a fresh snapshot, so one test's change is not charged to the next.
 */
#include "tests/support/temporary_folder_guard.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace velnor::testing {
namespace {

class TemporaryFolderGuard final : public ::testing::EmptyTestEventListener {
  public:
    TemporaryFolderGuard() {
        folders_.push_back({"/tmp"});
        std::error_code error;
        const auto temporary = std::filesystem::temp_directory_path(error);
        // Compares the folders themselves, not their spelling, so a link to /tmp is not listed
        // twice.
        if (!error && !std::filesystem::equivalent(temporary, "/tmp", error))
            folders_.push_back({temporary});
    }

    void OnTestStart(const ::testing::TestInfo&) override {
        for (auto& folder : folders_)
            folder.known = ::stat(folder.path.c_str(), &folder.before) == 0;
    }

    // Called before the test's result is printed, so a change fails the test that made it.
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (const auto& folder : folders_) {
            struct stat now {};
            // Without a reading from both ends of the test there is nothing to compare.
            if (!folder.known || ::stat(folder.path.c_str(), &now) != 0)
                continue;
            // The mask drops the file type and keeps the permission, set-id and sticky bits:
            // 041777 becomes 01777.
            const mode_t before = folder.before.st_mode & 07777;
            const mode_t after = now.st_mode & 07777;
            if (before == after && folder.before.st_uid == now.st_uid)
                continue;
            ADD_FAILURE() << folder.path
                          << " changed during this test (or one run beside it): mode " << std::oct
                          << before << " -> " << after << std::dec << ", owner "
                          << folder.before.st_uid << " -> " << now.st_uid << "; put back";
            ::chmod(folder.path.c_str(), before);
            [[maybe_unused]] const int owned =
                ::chown(folder.path.c_str(), folder.before.st_uid, folder.before.st_gid);
        }
    }

  private:
    struct Folder {
        std::filesystem::path path;
        struct stat before {};
        bool known = false;
    };
    std::vector<Folder> folders_;
};

}  // namespace

// Google Test takes ownership of the listener and runs end events in reverse order, so the one
// appended last precedes the result printer.
void guardTemporaryFolders() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TemporaryFolderGuard);
}

}  // namespace velnor::testing
