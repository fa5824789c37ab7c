#pragma once

// What every fuzz target of a JSON-file store checks: loading gives a list; a file that did not
// decode is moved aside whole and never written over, not even by the save that follows; and
// after a change the file loads back exactly what was saved.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/foundation/log.h"
#include "core/services/messaging/file_journal.h"

namespace velnor_fuzz {

namespace fs = std::filesystem;

// A private folder for the run, removed at exit; the stores' log goes nowhere. Each input opens
// its stores anew, so their journals are made ahead small: a megabyte of zeros written and
// flushed per input would be most of what an input costs.
inline const fs::path& workFolder() {
    // Never destroyed: the exit handler that removes the folder runs after static destructors.
    static const fs::path* folder = [] {
        std::string pattern = (fs::temp_directory_path() / "velnor-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::atexit([] { fs::remove_all(workFolder()); });
        velnor::log::setSink([](const velnor::log::Record&) {});
        velnor::JournaledFile::setLeastAheadBytes(4096);
        return new fs::path(pattern);
    }();
    return *folder;
}

inline std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `file` in `folder` holds `input`; `change` saves a change of the loaded list and returns the
// list it expects back.
template <typename Load, typename Change>
void checkFileStore(const fs::path& folder, const fs::path& file, const std::string& input,
                    Load load, Change change) {
    auto list = load();
    const auto isAside = [&](const fs::path& path) {
        return path != file && path.filename().string().find(".unreadable-") != std::string::npos;
    };
    std::size_t aside = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (isAside(entry.path())) {
            if (contents(entry.path()) != input)
                __builtin_trap();
            ++aside;
        }
    if (aside > 1 || (aside == 0 && contents(file) != input) || (aside == 1 && fs::exists(file)))
        __builtin_trap();
    const auto saved = change(list);
    for (const auto& entry : fs::directory_iterator(folder))
        if (isAside(entry.path()) && contents(entry.path()) != input)
            __builtin_trap();
    if (!(load() == saved))
        __builtin_trap();
}

}  // namespace velnor_fuzz
