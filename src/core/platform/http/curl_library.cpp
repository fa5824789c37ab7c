/*
 * Opens libcurl at run time and fills a table of function pointers through which it is then
 * called. `open` answers with either the ready table or a sentence saying why there is none, and
 * `CurlLibrary::load` hands it to `loaded_library::once` together with the conversion of that
 * sentence into an HttpError. The order inside `open` matters: load the file, resolve the names,
 * check for gaps, and only then start libcurl.
 */
#include "core/platform/http/curl_library.h"

#include <memory>
#include <string>

#include "core/platform/http/http_transport.h"
#include "core/platform/storage/loaded_library.h"

namespace velnor {
namespace {

loaded_library::Loaded<CurlLibrary> open(const char* file) {
    using loaded_library::resolve;
    std::string why;
    void* handle = loaded_library::open(file, why);
    if (!handle)
        return "libcurl could not be loaded: " + why;
    // Value-initialised, so each pointer is null until its `resolve` call fills it.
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
    // Tested before the first call through the table, since `global_init` may itself be the
    // function that was not found.
    if (!missing.empty())
        return std::string("libcurl could not be loaded: ") + file + " has no " + missing;
    // libcurl needs this to succeed before its other functions are used, so on failure the table
    // is not handed out.
    if (library->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return std::string("libcurl could not start: ") + file;
    return library;
}

}  // namespace

const CurlLibrary& CurlLibrary::load(const char* file) {
    // The reason ends up in the error's detail; its message stays the general sentence for
    // `other`.
    return loaded_library::once<CurlLibrary>(
        file, open, [](const std::string& why) { return HttpError(HttpErrorKind::other, why); });
}

}  // namespace velnor
