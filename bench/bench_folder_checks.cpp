// The folder walk of createPrivateDirectories over a folder the user's private group may write
// to (what umask 002 makes of ~/.config and ~/.local/share): each such folder on the way asks
// whether that group is the user's alone, which reads the user and group databases whole. A
// cache replace walks some four times. Measured with this machine's /etc/passwd and /etc/group;
// where the user's primary group is not a private one the walk reads nothing and says so.
#include <benchmark/benchmark.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/platform/storage/atomic_file.h"

namespace {

namespace fs = std::filesystem;

bool primaryGroupIsPrivate() {
    const passwd* user = ::getpwuid(::geteuid());
    const group* primary = user ? ::getgrgid(user->pw_gid) : nullptr;
    return primary && std::string(primary->gr_name) == user->pw_name;
}

void BM_WalkOverAGroupWritableFolder(benchmark::State& state) {
    if (!primaryGroupIsPrivate()) {
        state.SkipWithError("the user's primary group is not a private one: nothing is read");
        return;
    }
    std::string pattern = (fs::temp_directory_path() / "velnor-folder-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    const fs::path root(pattern);
    const fs::path shared = root / "shared";
    if (::mkdir(shared.c_str(), 0770) != 0 || ::chmod(shared.c_str(), 0770) != 0)
        std::abort();
    const fs::path folder = shared / "Velnor";
    for (auto _ : state)
        velnor::createPrivateDirectories(folder);
    state.counters["users"] = [] {
        int users = 0;
        ::setpwent();
        while (::getpwent())
            ++users;
        ::endpwent();
        return users;
    }();
    fs::remove_all(root);
}
BENCHMARK(BM_WalkOverAGroupWritableFolder)->Unit(benchmark::kMicrosecond);

}  // namespace
