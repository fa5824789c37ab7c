#include "core/services/providers/common/provider_http.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/foundation/error.h"
#include "core/platform/text/ascii.h"
#include "core/platform/text/decimal.h"
#include "core/services/providers/common/provider_text.h"
#include "core/services/providers/kimi/kimi_service_error.h"

namespace velnor {
namespace {

std::optional<std::string> findHeader(const HeaderList& headers, std::string_view name) {
    const std::string wanted = text::asciiLowercased(name);
    for (const auto& [key, value] : headers)
        if (text::asciiLowercased(key) == wanted)
            return value;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ProviderRequest::header(std::string_view name) const {
    return findHeader(headers, name);
}

std::optional<std::string> ProviderResponse::header(std::string_view name) const {
    return findHeader(headers, name);
}

std::optional<std::string_view> ChunkLineReader::next(std::stop_token stop) {
    while (true) {
        // A CR ended the previous line: a LF right after it belongs to that line break.
        if (skipLineFeed_ && start_ < buffer_.size()) {
            skipLineFeed_ = false;
            if (buffer_[start_] == '\n')
                ++start_;
        }
        const char* data = buffer_.data();
        const std::size_t size = buffer_.size();
        const std::size_t from = std::max(start_, scanned_);
        const auto* lf = static_cast<const char*>(std::memchr(data + from, '\n', size - from));
        std::size_t end = lf ? static_cast<std::size_t>(lf - data) : size;
        if (const auto* cr = static_cast<const char*>(std::memchr(data + from, '\r', end - from)))
            end = static_cast<std::size_t>(cr - data);
        if (end < size) {
            skipLineFeed_ = data[end] == '\r';
            std::string_view line(data + start_, end - start_);
            start_ = scanned_ = end + 1;
            return line;
        }
        scanned_ = size;
        if (ended_) {
            if (start_ >= size)
                return std::nullopt;
            std::string_view line(data + start_, size - start_);
            start_ = scanned_ = size;
            return line;
        }
        // The lines handed out are done with: keep only the unfinished one, and read the next
        // chunk into the storage already held (transports often deliver a line per chunk).
        if (start_ == size)
            buffer_.clear();
        else
            buffer_.erase(0, start_);
        scanned_ -= start_;
        start_ = 0;
        if (buffer_.empty()) {
            ended_ = !stream_.nextInto(buffer_, stop);
        } else {
            ended_ = !stream_.nextInto(chunk_, stop);
            buffer_ += chunk_;
        }
    }
}

std::string collectErrorBody(ByteChunkStream& stream, bool byLine, std::stop_token stop) {
    std::string text;
    constexpr std::size_t limit = 600;
    // Counted in characters (code points), as the text is read.
    auto characters = [](const std::string& s) {
        std::size_t n = 0;
        for (unsigned char c : s)
            if ((c & 0xC0) != 0x80)
                ++n;
        return n;
    };
    try {
        if (byLine) {
            ChunkLineReader lines(stream);
            while (auto line = lines.next(stop))
                if (characters(text) < limit)
                    text += providers::decodeUtf8Lossy(*line);
        } else {
            while (auto chunk = stream.next(stop))
                if (characters(text) < limit)
                    providers::appendUtf8Lossy(text, *chunk);
        }
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        // A read failure keeps what was gathered.
    }
    return text;
}

std::optional<double> retryAfterSeconds(const ProviderResponse& response) {
    auto value = response.header("Retry-After");
    if (!value)
        return std::nullopt;
    auto seconds = text::parseStrictDouble(*value);
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0)
        return std::nullopt;
    return seconds;
}

std::chrono::milliseconds secondsToMillis(double seconds) {
    if (!(seconds > 0))
        return std::chrono::milliseconds(0);
    if (seconds > 1e12)
        return std::chrono::milliseconds(static_cast<std::int64_t>(1e15));
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(seconds * 1000.0)));
}

std::string exchangeWithStatusRetry(const std::function<ProviderRequest()>& buildRequest,
                                    const DataTransport& transport, std::int64_t maxRetries,
                                    Sleeper& sleeper, std::stop_token stop,
                                    std::chrono::milliseconds budget) {
    std::int64_t attempt = 0;
    std::chrono::milliseconds waited{0};
    while (true) {
        if (stop.stop_requested())
            throw CancelledError();
        auto [body, response] = transport(buildRequest(), stop);
        const int status = response.status;
        const bool retryable = status == 429 || (status >= 500 && status <= 599);
        if (retryable && attempt < maxRetries) {
            const double delay = retryAfterSeconds(response).value_or(
                std::min(std::pow(2.0, static_cast<double>(attempt + 1)), 8.0));
            const auto wait = secondsToMillis(delay);
            if (waited + wait <= budget) {
                sleeper.sleep(wait, stop);
                waited += wait;
                ++attempt;
                continue;
            }
        }
        if (status < 200 || status > 299)
            throw KimiServiceError::http(status, providers::utf8OrEmpty(body));
        return std::move(body);
    }
}

}  // namespace velnor

namespace velnor {
namespace {

HttpRequest toHttpRequest(const ProviderRequest& request) {
    HttpRequest out;
    out.method = request.method;
    out.url = request.url;
    for (const auto& [name, value] : request.headers)
        out.headers.add(name, value);
    out.body = request.body;
    out.timeout = request.timeout;
    return out;
}

ProviderResponse toProviderResponse(int status, const HttpHeaders& headers) {
    ProviderResponse out;
    out.status = status;
    out.headers = headers.fields();
    return out;
}

// Delivers the body a line at a time: each chunk ends with a line feed, except a last line
// without one. A reader that caps what it keeps per chunk (an error body) so keeps whole lines.
class HttpChunkStream final : public ByteChunkStream {
  public:
    explicit HttpChunkStream(std::unique_ptr<HttpStream> stream) : stream_(std::move(stream)) {}
    std::optional<std::string> next(std::stop_token stop) override {
        std::string chunk;
        if (!nextInto(chunk, stop))
            return std::nullopt;
        return chunk;
    }
    bool nextInto(std::string& chunk, std::stop_token stop) override {
        while (true) {
            if (stop.stop_requested())
                throw CancelledError();
            const std::size_t size = buffer_.size();
            if (const auto* lf = static_cast<const char*>(
                    std::memchr(buffer_.data() + scanned_, '\n', size - scanned_))) {
                const auto end = static_cast<std::size_t>(lf - buffer_.data()) + 1;
                chunk.assign(buffer_.data() + start_, end - start_);
                start_ = scanned_ = end;
                return true;
            }
            scanned_ = size;
            if (ended_) {
                chunk.assign(buffer_.data() + start_, size - start_);
                start_ = scanned_ = size;
                return !chunk.empty();
            }
            // Only the unfinished line is kept; the next read lands behind it.
            buffer_.erase(0, start_);
            scanned_ -= start_;
            start_ = 0;
            const std::size_t kept = buffer_.size();
            buffer_.resize(kept + kReadSize);
            const std::size_t n =
                stream_->readSome(std::span<char>(buffer_.data() + kept, kReadSize));
            buffer_.resize(kept + n);
            ended_ = n == 0;
        }
    }

  private:
    static constexpr std::size_t kReadSize = 16 * 1024;
    std::unique_ptr<HttpStream> stream_;
    std::string buffer_;
    std::size_t start_ = 0;    // first byte not yet delivered
    std::size_t scanned_ = 0;  // bytes before this hold no line feed of the current line
    bool ended_ = false;
};

}  // namespace

DataTransport makeDataTransport(std::shared_ptr<HttpTransport> transport) {
    return
        [transport = std::move(transport)](const ProviderRequest& request, std::stop_token stop) {
            auto http = toHttpRequest(request);
            http.maxResponseBytes = request.maxResponseBytes;
            auto response = transport->send(http, stop);
            return std::pair{std::move(response.body),
                             toProviderResponse(response.status, response.headers)};
        };
}

StreamTransport makeStreamTransport(std::shared_ptr<HttpTransport> transport) {
    return
        [transport = std::move(transport)](const ProviderRequest& request, std::stop_token stop) {
            auto stream = transport->open(toHttpRequest(request), stop);
            StreamExchange exchange;
            exchange.response = toProviderResponse(stream->status(), stream->headers());
            exchange.body = std::make_unique<HttpChunkStream>(std::move(stream));
            return exchange;
        };
}

}  // namespace velnor
