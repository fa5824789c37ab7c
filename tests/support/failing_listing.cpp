#include "tests/support/failing_listing.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>

namespace {
// The folder whose listings fail: 0 for none.
std::atomic<ino_t> failingFolder = 0;
}  // namespace

// Every listing in the program goes through here; only the chosen folder's is made to fail.
extern "C" struct dirent* readdir(DIR* listing) {
    using Real = struct dirent* (*)(DIR*);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "readdir"));
    struct dirent* entry = real(listing);
    const ino_t failing = failingFolder.load();
    struct stat info {};
    if (!entry && failing != 0 && ::fstat(::dirfd(listing), &info) == 0 && info.st_ino == failing)
        errno = EIO;
    return entry;
}

namespace velnor::testing {

FailingListing::FailingListing(const std::filesystem::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        throw std::runtime_error("no such folder: " + folder.string());
    failingFolder = info.st_ino;
}

FailingListing::~FailingListing() {
    failingFolder = 0;
}

}  // namespace velnor::testing
