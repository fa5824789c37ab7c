#pragma once

// Types and constants only: every call goes through CurlLibrary, so nothing links libcurl.
#include <curl/curl.h>

namespace velnor {

// libcurl's functions, loaded at first use. The library stays out of the start-up set (it brings
// some twenty libraries of its own) and is opened only when the first request needs it.
struct CurlLibrary {
    // The library in `file`, opened with its functions resolved and curl_global_init done: once per
    // process and file, whichever thread asks first, and never closed. Throws HttpError naming the
    // library or the missing function when it cannot be used; each later call fails the same way.
    static const CurlLibrary& load(const char* file);

    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_reset) easy_reset;
    decltype(&::curl_easy_setopt) easy_setopt;    // CURLcode (*)(CURL*, CURLoption, ...)
    decltype(&::curl_easy_getinfo) easy_getinfo;  // CURLcode (*)(CURL*, CURLINFO, ...)
    decltype(&::curl_easy_pause) easy_pause;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_multi_setopt) multi_setopt;  // CURLMcode (*)(CURLM*, CURLMoption, ...)
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_wakeup) multi_wakeup;
    decltype(&::curl_multi_strerror) multi_strerror;
    decltype(&::curl_share_init) share_init;
    decltype(&::curl_share_setopt) share_setopt;  // CURLSHcode (*)(CURLSH*, CURLSHoption, ...)
    decltype(&::curl_share_cleanup) share_cleanup;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
};

}  // namespace velnor
