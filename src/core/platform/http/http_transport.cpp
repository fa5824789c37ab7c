/*
 * Holds the parts of HTTP that do not depend on the library underneath: header lookup, error
 * texts, and the reading of a body as bytes, lines or a whole. Both reading styles draw on
 * `readBody` and may be mixed on one stream, so unread bytes move between `framer_` and `pending_`
 * when the caller switches. `ended_` is shared by both and records that `readBody` has reported
 * the end. `send` is built on `open` and `readAll`.
 */
#include "core/platform/http/http_transport.h"

#include <algorithm>
#include <cstring>

#include "core/platform/json/json_support.h"
#include "core/platform/text/ascii.h"

namespace velnor {

namespace {

// There is no default case, so a compiler can warn when a new kind lacks a text; `other` leaves
// the switch for the general sentence.
std::string_view messageFor(HttpErrorKind kind) {
    switch (kind) {
        case HttpErrorKind::invalidUrl:
            return "The address is not valid.";
        case HttpErrorKind::invalidRequest:
            return "The request could not be sent.";
        case HttpErrorKind::cannotConnect:
            return "The server could not be reached.";
        case HttpErrorKind::tls:
            return "A secure connection to the server could not be made.";
        case HttpErrorKind::timedOut:
            return "The server did not respond in time.";
        case HttpErrorKind::tooLarge:
            return "The server's answer was too large.";
        case HttpErrorKind::tooManyRedirects:
            return "The server redirected too many times.";
        case HttpErrorKind::connectionLost:
            return "The connection to the server was lost.";
        case HttpErrorKind::other:
            break;
    }
    return "The request failed.";
}

}  // namespace

bool HttpHeaders::namesEqual(std::string_view a, std::string_view b) noexcept {
    return text::equalsIgnoringAsciiCase(a, b);
}

void HttpHeaders::add(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
}

// The new field goes to the end, not to the place of the old one: with A:1, B:2, a:3, setting A to
// 9 leaves B:2, A:9.
void HttpHeaders::set(std::string_view name, std::string value) {
    remove(name);
    fields_.emplace_back(std::string(name), std::move(value));
}

void HttpHeaders::remove(std::string_view name) {
    std::erase_if(fields_, [&](const Field& f) { return namesEqual(f.first, name); });
}

// A field with an empty value still gives a value, so `contains` reports it as present.
std::optional<std::string> HttpHeaders::value(std::string_view name) const {
    for (const auto& [n, v] : fields_)
        if (namesEqual(n, name))
            return v;
    return std::nullopt;
}

std::vector<std::string> HttpHeaders::values(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& [n, v] : fields_)
        if (namesEqual(n, name))
            out.push_back(v);
    return out;
}

HttpError::HttpError(HttpErrorKind kind, std::string detail, int status)
    : Error(std::string(enumName(kind)), std::string(messageFor(kind))),
      kind_(kind),
      detail_(std::move(detail)),
      status_(status) {}

std::size_t HttpStream::readSome(std::span<char> into) {
    // This 0 says nothing about the end of the body, and `ended_` stays as it was.
    if (into.empty())
        return 0;
    // Bytes the line reader took in but did not return come before anything new from `readBody`.
    // After `readLine` returned "a" from the chunk "a\nbcd", a read with room for 2 gives "bc" and
    // the following one "d".
    if (framer_ && framer_->bufferedSize() > 0) {
        pending_.erase(0, pendingOffset_);
        pendingOffset_ = 0;
        pending_ += framer_->takeBuffered();
    }
    if (pendingOffset_ < pending_.size()) {
        const std::size_t n = std::min(into.size(), pending_.size() - pendingOffset_);
        std::memcpy(into.data(), pending_.data() + pendingOffset_, n);
        pendingOffset_ += n;
        return n;
    }
    if (ended_)
        return 0;
    const std::size_t n = readBody(into.data(), into.size());
    if (n == 0)
        ended_ = true;
    return n;
}

std::optional<std::string> HttpStream::readLine(LineFraming framing) {
    if (!framer_)
        framer_.emplace(framing, maxLineLength_);
    else
        framer_->setFraming(framing);
    // Bytes handed back by an earlier switch to raw reading come first.
    if (pendingOffset_ < pending_.size())
        framer_->feed(std::string_view(pending_).substr(pendingOffset_));
    // The framer now owns these bytes; keeping them here as well would deliver them twice.
    pending_.clear();
    pendingOffset_ = 0;
    char chunk[16 * 1024];
    for (;;) {
        // Buffered lines are used up before `readBody` may block. The line is copied because the
        // view dies with the next `feed`.
        if (auto line = framer_->next())
            return std::string(*line);
        if (ended_)
            return std::nullopt;
        const std::size_t n = readBody(chunk, sizeof chunk);
        // The loop goes round once more after `finish`, so that `next` can hand out an
        // unterminated tail: "a\nb" gives "a", "b", then nothing.
        if (n == 0) {
            ended_ = true;
            framer_->finish();
        } else {
            framer_->feed(std::string_view(chunk, n));
        }
    }
}

// Kept for a framer that does not exist yet and passed on to one that does.
void HttpStream::setMaxLineLength(std::size_t maxLineLength) {
    maxLineLength_ = maxLineLength;
    if (framer_)
        framer_->setMaxLineLength(maxLineLength);
}

std::string HttpStream::readAll() {
    // With room for 64 bytes behind the body, a JSON reader reads it where it lies.
    constexpr std::size_t kRoom = 64;
    std::string out;
    char chunk[16 * 1024];
    while (const std::size_t n = readSome(chunk)) {
        // Doubling keeps the number of copies low for long bodies. With 16384 bytes held in a
        // capacity of 16448, another full chunk needs 32832, so the doubled 32896 is reserved.
        if (out.capacity() - out.size() < n + kRoom)
            out.reserve(std::max(2 * out.capacity(), out.size() + n + kRoom));
        out.append(chunk, n);
    }
    return out;
}

// Status and headers are copied because the stream is destroyed on return. If reading the body
// throws, no partial response is returned.
HttpResponse HttpTransport::send(const HttpRequest& request, std::stop_token stop) {
    auto stream = open(request, std::move(stop));
    HttpResponse response;
    response.status = stream->status();
    response.headers = stream->headers();
    response.body = stream->readAll();
    return response;
}

}  // namespace velnor
