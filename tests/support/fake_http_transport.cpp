#include "tests/support/fake_http_transport.h"

#include <algorithm>
#include <cstring>

namespace velnor {

namespace {

class FakeHttpStream final : public HttpStream {
  public:
    FakeHttpStream(FakeHttpReply reply, std::size_t maxBytes, std::stop_token stop)
        : reply_(std::move(reply)), maxBytes_(maxBytes), stop_(std::move(stop)) {}

    int status() const override { return reply_.status; }
    const HttpHeaders& headers() const override { return reply_.headers; }

  protected:
    std::size_t readBody(char* into, std::size_t capacity) override {
        if (stop_.stop_requested())
            throw CancelledError();
        while (chunk_ < reply_.chunks.size() && offset_ == reply_.chunks[chunk_].size()) {
            ++chunk_;
            offset_ = 0;
        }
        if (chunk_ == reply_.chunks.size()) {
            if (reply_.failureAfterBody)
                std::rethrow_exception(reply_.failureAfterBody);
            return 0;
        }
        const std::string& chunk = reply_.chunks[chunk_];
        const std::size_t n = std::min(capacity, chunk.size() - offset_);
        if (delivered_ + n > maxBytes_)
            throw HttpError(HttpErrorKind::tooLarge, "size cap");
        std::memcpy(into, chunk.data() + offset_, n);
        offset_ += n;
        delivered_ += n;
        return n;
    }

  private:
    FakeHttpReply reply_;
    std::size_t maxBytes_;
    std::stop_token stop_;
    std::size_t chunk_ = 0;
    std::size_t offset_ = 0;
    std::size_t delivered_ = 0;
};

}  // namespace

FakeHttpReply FakeHttpReply::json(int status, const Json& body) {
    return text(status, body.dump()).withHeader("Content-Type", "application/json");
}

FakeHttpReply FakeHttpReply::text(int status, std::string body) {
    FakeHttpReply reply;
    reply.status = status;
    if (!body.empty())
        reply.chunks.push_back(std::move(body));
    return reply;
}

FakeHttpReply FakeHttpReply::chunked(int status, std::vector<std::string> chunks) {
    FakeHttpReply reply;
    reply.status = status;
    reply.chunks = std::move(chunks);
    return reply;
}

FakeHttpReply FakeHttpReply::failing(HttpErrorKind kind) {
    FakeHttpReply reply;
    reply.failure = std::make_exception_ptr(HttpError(kind, "fake failure"));
    return reply;
}

FakeHttpReply& FakeHttpReply::withHeader(std::string name, std::string value) {
    headers.add(std::move(name), std::move(value));
    return *this;
}

FakeHttpReply& FakeHttpReply::cutAtEnd() {
    failureAfterBody =
        std::make_exception_ptr(HttpError(HttpErrorKind::connectionLost, "fake cut"));
    return *this;
}

void FakeHttpTransport::enqueue(FakeHttpReply reply) {
    std::lock_guard guard(mutex_);
    queue_.push_back(std::move(reply));
}

std::vector<HttpRequest> FakeHttpTransport::requests() const {
    std::lock_guard guard(mutex_);
    return requests_;
}

std::size_t FakeHttpTransport::requestCount() const {
    std::lock_guard guard(mutex_);
    return requests_.size();
}

std::unique_ptr<HttpStream> FakeHttpTransport::open(const HttpRequest& request,
                                                    std::stop_token stop) {
    if (stop.stop_requested())
        throw CancelledError();
    FakeHttpReply reply;
    Responder responder;
    {
        std::lock_guard guard(mutex_);
        requests_.push_back(request);
        if (nextQueued_ < queue_.size())
            reply = queue_[nextQueued_++];
        else if (responder_)
            responder = responder_;
        else
            reply = FakeHttpReply::json(404, {{"error", "no reply"}});
    }
    if (responder)
        reply = responder(request);
    if (reply.failure)
        std::rethrow_exception(reply.failure);
    return std::make_unique<FakeHttpStream>(std::move(reply), request.maxResponseBytes,
                                            std::move(stop));
}

}  // namespace velnor
