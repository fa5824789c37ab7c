#include "core/platform/http/curl_library.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include "core/platform/http/http_transport.h"

namespace velnor {
namespace {

// A library that was opened and set up, or why it could not be.
using Loaded = std::variant<std::unique_ptr<const CurlLibrary>, std::string>;

// Keeps the first name that is missing.
template <typename Function>
void resolve(void* handle, const char* name, Function& into, std::string& missing) {
    // POSIX guarantees that the object pointer dlsym returns converts to a function pointer.
    into = reinterpret_cast<Function>(dlsym(handle, name));
    if (!into && missing.empty())
        missing = name;
}

Loaded open(const char* file) {
    // RTLD_LOCAL: libcurl and its dependencies stay out of the global scope, where every later
    // lookup in the process would have to search them.
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        return std::string("libcurl could not be loaded: ") + (reason ? reason : file);
    }
    auto library = std::make_unique<CurlLibrary>();
    std::string missing;
    resolve(handle, "curl_global_init", library->global_init, missing);
    resolve(handle, "curl_easy_init", library->easy_init, missing);
    resolve(handle, "curl_easy_cleanup", library->easy_cleanup, missing);
    resolve(handle, "curl_easy_reset", library->easy_reset, missing);
    resolve(handle, "curl_easy_setopt", library->easy_setopt, missing);
    resolve(handle, "curl_easy_getinfo", library->easy_getinfo, missing);
    resolve(handle, "curl_easy_pause", library->easy_pause, missing);
    resolve(handle, "curl_easy_strerror", library->easy_strerror, missing);
    resolve(handle, "curl_multi_init", library->multi_init, missing);
    resolve(handle, "curl_multi_cleanup", library->multi_cleanup, missing);
    resolve(handle, "curl_multi_setopt", library->multi_setopt, missing);
    resolve(handle, "curl_multi_add_handle", library->multi_add_handle, missing);
    resolve(handle, "curl_multi_remove_handle", library->multi_remove_handle, missing);
    resolve(handle, "curl_multi_perform", library->multi_perform, missing);
    resolve(handle, "curl_multi_info_read", library->multi_info_read, missing);
    resolve(handle, "curl_multi_poll", library->multi_poll, missing);
    resolve(handle, "curl_multi_wakeup", library->multi_wakeup, missing);
    resolve(handle, "curl_multi_strerror", library->multi_strerror, missing);
    resolve(handle, "curl_share_init", library->share_init, missing);
    resolve(handle, "curl_share_setopt", library->share_setopt, missing);
    resolve(handle, "curl_share_cleanup", library->share_cleanup, missing);
    resolve(handle, "curl_slist_append", library->slist_append, missing);
    resolve(handle, "curl_slist_free_all", library->slist_free_all, missing);
    if (!missing.empty()) {
        // Left open: unloading libcurl's dependencies (TLS, LDAP) mid-process is not safe.
        return std::string("libcurl could not be loaded: ") + file + " has no " + missing;
    }
    if (library->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        // The handle stays open: a half-initialised libcurl is not safe to unload.
        return std::string("libcurl could not start: ") + file;
    return library;
}

}  // namespace

const CurlLibrary& CurlLibrary::load(const char* file) {
    // Never destroyed: transfers on other threads may still be running at exit.
    static auto* mutex = new std::mutex;
    static auto* loaded = new std::map<std::string, Loaded, std::less<>>;
    std::lock_guard guard(*mutex);
    auto found = loaded->find(std::string_view(file));
    if (found == loaded->end())
        found = loaded->emplace(file, open(file)).first;
    if (const auto* failure = std::get_if<std::string>(&found->second))
        throw HttpError(HttpErrorKind::other, *failure);
    return *std::get<std::unique_ptr<const CurlLibrary>>(found->second);
}

}  // namespace velnor
