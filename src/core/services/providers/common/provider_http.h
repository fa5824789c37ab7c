#pragma once

// The HTTP seams of the model providers: each provider holds its exchange as a replaceable
// function value, so tests and callers can put another exchange in its place. The defaults run
// over the platform's HttpTransport.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/error.h"
#include "core/platform/concurrency/clock.h"
#include "core/platform/http/http_transport.h"
#include "core/services/providers/kimi/kimi_service_error.h"

namespace velnor {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct ProviderRequest {
    std::string url;
    std::string method = "POST";
    HeaderList headers;
    std::string body;
    std::chrono::milliseconds timeout = std::chrono::seconds(120);
    // The most a whole (non-streamed) answer may be: its text is kept to 100,000 characters, at
    // most 12 bytes each as escaped JSON, and its tool calls and framing fit in the rest. A larger
    // answer fails as too large instead of being read whole.
    static constexpr std::size_t kMaxWholeAnswerBytes = std::size_t{4} * 1024 * 1024;
    std::size_t maxResponseBytes = kMaxWholeAnswerBytes;

    std::optional<std::string> header(std::string_view name) const;
};

struct ProviderResponse {
    int status = 0;
    HeaderList headers;
    // Header names compare without regard to case.
    std::optional<std::string> header(std::string_view name) const;
};

// The body of a streamed response, chunk by chunk as it arrives.
class ByteChunkStream {
  public:
    virtual ~ByteChunkStream() = default;
    // The next chunk, or nothing at the end of the body; throws on a read failure or when `stop`
    // is requested (CancelledError).
    virtual std::optional<std::string> next(std::stop_token stop) = 0;
    // The same, into `chunk` (its storage reused from call to call); false, with `chunk` empty, at
    // the end of the body.
    virtual bool nextInto(std::string& chunk, std::stop_token stop) {
        auto next = this->next(stop);
        if (!next) {
            chunk.clear();
            return false;
        }
        chunk = std::move(*next);
        return true;
    }
};

struct StreamExchange {
    ProviderResponse response;
    std::unique_ptr<ByteChunkStream> body;
};

// Whole-body exchange of a non-streamed request.
using DataTransport = std::function<std::pair<std::string, ProviderResponse>(const ProviderRequest&,
                                                                             std::stop_token)>;
// Head-first exchange of a streamed request: returns once the response head has arrived.
using StreamTransport = std::function<StreamExchange(const ProviderRequest&, std::stop_token)>;

// Reads a chunk stream as text lines split at LF, CR or CRLF, line breaks removed.
class ChunkLineReader {
  public:
    explicit ChunkLineReader(ByteChunkStream& stream) : stream_(stream) {}
    // The next line, valid until the following call.
    std::optional<std::string_view> next(std::stop_token stop);
    // What follows "data:" on the next event-stream line that has it (untrimmed), skipping any
    // other line; nothing at the end. Throws CancelledError once `stop` is requested.
    std::optional<std::string_view> nextData(std::stop_token stop) {
        while (true) {
            if (stop.stop_requested())
                throw CancelledError();
            auto line = next(stop);
            if (!line)
                return std::nullopt;
            if (line->starts_with("data:"))
                return line->substr(5);
        }
    }

  private:
    ByteChunkStream& stream_;
    std::string buffer_;
    std::string chunk_;        // a chunk that continues a line, before it joins `buffer_`
    std::size_t start_ = 0;    // first byte not yet returned
    std::size_t scanned_ = 0;  // bytes before this hold no line break for the current line
    bool ended_ = false;
    bool skipLineFeed_ = false;
};

// Feeds a streamed body to `reader` (an event-stream parser with ingest(chunk, items), finish()
// and failure()) chunk by chunk and hands every item to `deliver`. A failure the reader reports
// ends the reading at once as KimiServiceError::http with status 200.
template <typename Reader, typename Deliver>
void readStreamBody(ByteChunkStream& body, Reader& reader, const Deliver& deliver,
                    std::stop_token stop) {
    std::vector<typename Reader::Output> items;
    const auto handOver = [&] {
        for (auto& item : items)
            deliver(std::move(item));
        items.clear();
        if (reader.failure())
            throw KimiServiceError::http(200, *reader.failure());
    };
    std::string chunk;  // one buffer for every chunk
    while (true) {
        if (stop.stop_requested())
            throw CancelledError();
        if (!body.nextInto(chunk, stop))
            break;
        reader.ingest(chunk, items);
        handOver();
    }
    items = reader.finish();
    handOver();
}

// Reads a whole error body, keeping appended pieces only while fewer than 600 characters are
// held. Lines (when `byLine`) are joined without separator; chunks are decoded with replacement.
// A read failure keeps what was gathered.
std::string collectErrorBody(ByteChunkStream& stream, bool byLine, std::stop_token stop);

// The wait a "Retry-After" header asks for: a whole-text decimal number that is finite and not
// negative; nothing otherwise (an HTTP date included).
std::optional<double> retryAfterSeconds(const ProviderResponse& response);

// Status retry of a non-streamed completion: 429 and 5xx are retried at most `maxRetries` times,
// waiting "Retry-After" or else 2, 4, then 8 seconds. All waits of one request together stay
// within `budget` (the request timeout): a wait that would pass it ends the retries. Returns the
// body of a 2xx response; throws KimiServiceError::http for any other final status, and passes
// transport failures through unchanged.
std::string exchangeWithStatusRetry(const std::function<ProviderRequest()>& buildRequest,
                                    const DataTransport& transport, std::int64_t maxRetries,
                                    Sleeper& sleeper, std::stop_token stop,
                                    std::chrono::milliseconds budget = std::chrono::seconds(120));

std::chrono::milliseconds secondsToMillis(double seconds);

// The default exchanges, over the platform's HTTP transport. The stream delivers the body a
// line at a time as it arrives: each chunk is the bytes up to and including a line feed, and a
// last line without one is the final chunk.
DataTransport makeDataTransport(std::shared_ptr<HttpTransport> transport);
StreamTransport makeStreamTransport(std::shared_ptr<HttpTransport> transport);

}  // namespace velnor
