#pragma once

// An in-process HttpTransport for unit tests that need no sockets: canned answers (whole or in
// chunks), transport failures, and a record of every request. Tests of the wire itself use
// FixtureHttpServer with the real transport instead.

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "core/platform/http/http_transport.h"
#include "core/platform/json/json_support.h"

namespace velnor {

struct FakeHttpReply {
    int status = 200;
    HttpHeaders headers;
    std::vector<std::string> chunks;      // the body, in the pieces a reader receives
    std::exception_ptr failure;           // thrown instead of answering
    std::exception_ptr failureAfterBody;  // thrown by the read that would end the body

    static FakeHttpReply json(int status, const Json& body);
    static FakeHttpReply text(int status, std::string body);
    static FakeHttpReply chunked(int status, std::vector<std::string> chunks);
    static FakeHttpReply failing(HttpErrorKind kind);

    FakeHttpReply& withHeader(std::string name, std::string value);
    // The body ends with a cut connection instead of a normal end.
    FakeHttpReply& cutAtEnd();
};

class FakeHttpTransport final : public HttpTransport {
  public:
    using Responder = std::function<FakeHttpReply(const HttpRequest&)>;

    // Without a responder and with nothing queued, every request gets 404.
    FakeHttpTransport() = default;
    explicit FakeHttpTransport(Responder responder) : responder_(std::move(responder)) {}

    // Queued replies answer first, in order; then the responder.
    void enqueue(FakeHttpReply reply);

    std::vector<HttpRequest> requests() const;
    std::size_t requestCount() const;

    std::unique_ptr<HttpStream> open(const HttpRequest& request, std::stop_token stop) override;

  private:
    mutable std::mutex mutex_;
    Responder responder_;
    std::vector<FakeHttpReply> queue_;
    std::size_t nextQueued_ = 0;
    std::vector<HttpRequest> requests_;
};

}  // namespace velnor
