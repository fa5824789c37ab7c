#pragma once

// The one way the system speaks HTTP. Repositories, vendor clients, relays and connectors hold an
// `HttpTransport&` (or a shared_ptr) and never see libcurl; tests put a loopback fixture server or
// a fake behind it.

#include <array>
#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/error.h"
#include "core/platform/http/line_framer.h"

namespace velnor {

// Header fields in the order they were added or received. Names keep their spelling but compare
// without regard to ASCII case, as HTTP wants.
class HttpHeaders {
  public:
    using Field = std::pair<std::string, std::string>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Field> fields) : fields_(fields) {}

    // Appends a field, keeping earlier fields of the same name.
    void add(std::string name, std::string value);
    // Replaces every field of that name by one field (appended when there was none).
    void set(std::string_view name, std::string value);
    void remove(std::string_view name);

    // The first value of that name.
    std::optional<std::string> value(std::string_view name) const;
    std::vector<std::string> values(std::string_view name) const;
    bool contains(std::string_view name) const { return value(name).has_value(); }

    const std::vector<Field>& fields() const noexcept { return fields_; }
    auto begin() const noexcept { return fields_.begin(); }
    auto end() const noexcept { return fields_.end(); }
    std::size_t size() const noexcept { return fields_.size(); }
    bool empty() const noexcept { return fields_.empty(); }
    void clear() noexcept { fields_.clear(); }

    bool operator==(const HttpHeaders&) const = default;

    static bool namesEqual(std::string_view a, std::string_view b) noexcept;

  private:
    std::vector<Field> fields_;
};

struct HttpRequest {
    static constexpr std::chrono::milliseconds kDefaultTimeout{60'000};
    static constexpr std::size_t kDefaultMaxResponseBytes = 16 * 1024 * 1024;

    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    // Bytes, not necessarily text. Sent whenever non-empty, and for POST, PUT and PATCH always
    // (with Content-Length 0 when empty).
    std::string body;
    // How long the exchange may go without any progress (connecting, waiting for the answer, or
    // between two pieces of the body) before it fails with `timedOut`. A slow but steady stream
    // never times out.
    std::chrono::milliseconds timeout = kDefaultTimeout;
    // A 3xx answer is returned as it is unless the caller asks for redirects to be followed.
    bool followRedirects = false;
    // The body may not grow past this; the transfer stops with `tooLarge` as soon as it does.
    std::size_t maxResponseBytes = kDefaultMaxResponseBytes;
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    std::string body;

    bool isSuccess() const noexcept { return status >= 200 && status <= 299; }
    bool operator==(const HttpResponse&) const = default;
};

enum class HttpErrorKind {
    invalidUrl,        // not an http(s) URL we can send to
    invalidRequest,    // a method or header that would corrupt the request
    cannotConnect,     // name resolution or connection failed
    tls,               // TLS handshake or certificate verification failed
    timedOut,          // no progress within the request's timeout
    tooLarge,          // the body exceeded the request's size cap
    tooManyRedirects,  // following redirects went round in circles
    connectionLost,    // the connection broke before the answer was complete
    other,
};

constexpr auto enumNames(HttpErrorKind) {
    using K = HttpErrorKind;
    return std::array{std::pair{K::invalidUrl, "invalidUrl"},
                      std::pair{K::invalidRequest, "invalidRequest"},
                      std::pair{K::cannotConnect, "cannotConnect"},
                      std::pair{K::tls, "tls"},
                      std::pair{K::timedOut, "timedOut"},
                      std::pair{K::tooLarge, "tooLarge"},
                      std::pair{K::tooManyRedirects, "tooManyRedirects"},
                      std::pair{K::connectionLost, "connectionLost"},
                      std::pair{K::other, "other"}};
}

// A failure below HTTP: no (complete) answer arrived. An answer with any status, 4xx and 5xx
// included, is a response, not an error. Cancellation is reported as CancelledError, like every
// other blocking call. Neither the message nor the detail ever holds a URL or a header value: URLs
// and headers carry tokens.
class HttpError : public Error {
  public:
    explicit HttpError(HttpErrorKind kind, std::string detail = {}, int status = 0);

    HttpErrorKind kind() const noexcept { return kind_; }
    // The status of the answer whose head had arrived (a body over the cap), else 0.
    int status() const noexcept { return status_; }
    // The transport's own wording of the cause, for logs and tests.
    const std::string& detail() const noexcept { return detail_; }

  private:
    HttpErrorKind kind_;
    std::string detail_;
    int status_ = 0;
};

// An answer whose status and headers are in and whose body is read as it arrives. Reads block,
// honour the stop token given to `open` (throwing CancelledError) and the request's timeout, and
// throw HttpError: a connection cut before the body is complete is `connectionLost`, never a
// normal end. Destroying the stream abandons the transfer.
class HttpStream {
  public:
    virtual ~HttpStream() = default;

    virtual int status() const = 0;
    virtual const HttpHeaders& headers() const = 0;
    bool isSuccess() const { return status() >= 200 && status() <= 299; }

    // Up to `into.size()` body bytes; 0 only at the end of the body.
    std::size_t readSome(std::span<char> into);
    // The next line without its terminator, or nothing at the end of the body; a last line
    // without terminator still counts. Throws LineTooLongError past the line limit.
    std::optional<std::string> readLine(LineFraming framing = LineFraming::lf);
    void setMaxLineLength(std::size_t maxLineLength);
    // The rest of the body.
    std::string readAll();

  protected:
    // Implementations deliver the raw body here: up to `capacity` bytes, 0 at the end.
    virtual std::size_t readBody(char* into, std::size_t capacity) = 0;

  private:
    std::optional<LineFramer> framer_;
    std::size_t maxLineLength_ = LineFramer::kDefaultMaxLineLength;
    std::string pending_;  // bytes the line reader had buffered when the caller turned to bytes
    std::size_t pendingOffset_ = 0;
    bool ended_ = false;
};

class HttpTransport {
  public:
    virtual ~HttpTransport() = default;

    // The whole answer. Throws HttpError or CancelledError.
    virtual HttpResponse send(const HttpRequest& request, std::stop_token stop);
    // Returns as soon as the status and headers are in; the body is read from the stream. Throws
    // HttpError or CancelledError.
    virtual std::unique_ptr<HttpStream> open(const HttpRequest& request, std::stop_token stop) = 0;
};

}  // namespace velnor
