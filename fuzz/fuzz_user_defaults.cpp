#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/foundation/log.h"
#include "core/platform/storage/atomic_file.h"
#include "core/platform/storage/json_file_user_defaults.h"

namespace {

const std::filesystem::path& workFolder() {
    // Never destroyed: the exit handler that removes the folder runs after static destructors.
    static const std::filesystem::path* folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "velnor-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::atexit([] { std::filesystem::remove_all(workFolder()); });
        velnor::log::setSink([](const velnor::log::Record&) {});
        return new std::filesystem::path(pattern);
    }();
    return *folder;
}

}  // namespace

// Any settings file loads without crashing: either as a suite, or kept aside and reported. A suite
// that loaded writes back a file that loads to the same values.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path folder = workFolder() / "suite";
    fs::remove_all(folder);
    fs::create_directories(folder);
    velnor::writeFileAtomically(folder / "fuzz.json", velnor::ByteView(data, size));

    velnor::JsonFileUserDefaults defaults(folder, "fuzz");
    if (const auto issue = defaults.loadIssue()) {
        if (!issue->preservedAt || !fs::exists(*issue->preservedAt))
            __builtin_trap();
        return 0;
    }
    defaults.setString("fuzz.marker", "x");
    velnor::JsonFileUserDefaults reopened(folder, "fuzz");
    if (reopened.loadIssue() || reopened.string("fuzz.marker") != "x")
        __builtin_trap();
    return 0;
}
