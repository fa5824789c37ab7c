#pragma once

// Shared libraries opened at their first use instead of linked, so that they and what they bring
// stay out of the start-up set: a table of the functions a wrapper calls, made once per process.
//
//   const auto& curl = loaded_library::once<CurlLibrary>(
//       "libcurl.so.4", openCurl, [](const std::string& why) { return HttpError(..., why); });

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

namespace velnor::loaded_library {

// A library's table of functions, or why it cannot be had.
template <typename Table>
using Loaded = std::variant<std::unique_ptr<const Table>, std::string>;

// Opens `file` with RTLD_NOW | RTLD_LOCAL: the library and its dependencies stay out of the
// global scope, where every later symbol lookup in the process would have to search them. Null,
// with `why` set, when it cannot be opened. A handle is never closed: the libraries loaded this
// way (TLS, gobject) do not support being unloaded mid-process.
void* open(const char* file, std::string& why);

// The address of `name` in `handle`, or null.
void* symbol(void* handle, const char* name);

// Looks the function `name` up into `into`; the first name missing is kept in `missing`.
template <typename Function>
void resolve(void* handle, const char* name, Function& into, std::string& missing) {
    // POSIX guarantees that the object pointer dlsym returns converts to a function pointer.
    into = reinterpret_cast<Function>(symbol(handle, name));
    if (!into && missing.empty())
        missing = name;
}

// The table for `file`, made by `make(file)` once per process and file, whichever thread asks
// first, and never released: calls on other threads may still be running at exit. For a file
// that could not be used, each call throws what `failure(why)` returns.
template <typename Table>
struct Tables {
    std::mutex mutex;
    std::map<std::string, Loaded<Table>, std::less<>> byFile;

    // One set per table type; never destroyed (see below).
    static Tables& of() {
        static auto* const tables = new Tables;
        return *tables;
    }
};

template <typename Table, typename Make, typename Failure>
const Table& once(const char* file, Make make, Failure failure) {
    auto& tables = Tables<Table>::of();
    std::lock_guard guard(tables.mutex);
    auto found = tables.byFile.find(std::string_view(file));
    if (found == tables.byFile.end())
        found = tables.byFile.emplace(file, make(file)).first;
    if (const auto* why = std::get_if<std::string>(&found->second))
        throw failure(*why);
    return *std::get<std::unique_ptr<const Table>>(found->second);
}

}  // namespace velnor::loaded_library
