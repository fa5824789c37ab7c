#pragma once

#include <cstddef>
#include <memory>
#include <stop_token>
#include <string>

#include "core/platform/http/http_transport.h"

namespace velnor {

// HttpTransport over libcurl. One instance serves the whole process and may be called from any
// number of threads at once.
//
// - No cookies, no cache, no compression negotiated; TLS peer and host verification always on.
// - Only http and https, also after a redirect. Redirects are followed only when the request asks.
// - Connections are kept alive and reused: each transfer borrows an idle connection slot (a curl
//   multi handle with its connection cache) from a pool, so sequential requests to one host reuse
//   one connection and concurrent requests get their own. DNS answers and TLS sessions are shared.
// - Each transfer runs on the calling thread; a stop request wakes it at once, so cancellation
//   takes effect within milliseconds, not at the next progress tick.
// - A stream keeps at most about `streamBufferBytes` unread: once the reader falls behind, the
//   transfer pauses until it catches up.
// - libcurl is loaded at the first request, not when the transport is made: a launch that sends
//   nothing never maps it. When it cannot be loaded, every request fails with HttpError (other)
//   naming the library or the missing function, and nothing is sent.
class CurlHttpTransport final : public HttpTransport {
  public:
    struct Options {
        // Idle connection slots kept for reuse; more concurrent transfers get fresh ones.
        std::size_t maxIdleSlots = 8;
        std::size_t streamBufferBytes = 256 * 1024;
        // The libcurl to load, by soname or path.
        std::string library = "libcurl.so.4";
    };

    CurlHttpTransport();
    explicit CurlHttpTransport(Options options);
    ~CurlHttpTransport() override;

    CurlHttpTransport(const CurlHttpTransport&) = delete;
    CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

    std::unique_ptr<HttpStream> open(const HttpRequest& request, std::stop_token stop) override;

    struct Pool;

  private:
    std::shared_ptr<Pool> pool_;
};

}  // namespace velnor
