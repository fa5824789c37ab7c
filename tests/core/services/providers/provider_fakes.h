#pragma once

// Scripted exchanges for unit tests of the provider clients; the loopback fixture-server tests
// cover the same clients over real HTTP.

#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/foundation/error.h"
#include "core/services/providers/common/provider_http.h"

namespace velnor::testing {

struct ScriptedReply {
    int status = 200;
    HeaderList headers;
    std::vector<std::string> chunks;  // the body, chunk by chunk
    bool cutAfterChunks = false;      // the connection drops after the last chunk
};

class ScriptedChunks final : public ByteChunkStream {
  public:
    explicit ScriptedChunks(ScriptedReply reply) : reply_(std::move(reply)) {}
    std::optional<std::string> next(std::stop_token stop) override {
        if (stop.stop_requested())
            throw CancelledError();
        if (index_ < reply_.chunks.size())
            return reply_.chunks[index_++];
        if (reply_.cutAfterChunks)
            throw std::runtime_error("connection reset by peer");
        return std::nullopt;
    }

  private:
    ScriptedReply reply_;
    std::size_t index_ = 0;
};

// Answers each request with the next scripted reply (the last one repeats) and records requests.
class ScriptedServer {
  public:
    explicit ScriptedServer(std::vector<ScriptedReply> replies)
        : replies_(replies.begin(), replies.end()) {}

    StreamTransport streamTransport() {
        return [this](const ProviderRequest& request, std::stop_token) {
            auto reply = take(request);
            StreamExchange exchange;
            exchange.response = ProviderResponse{reply.status, reply.headers};
            exchange.body = std::make_unique<ScriptedChunks>(std::move(reply));
            return exchange;
        };
    }

    DataTransport dataTransport() {
        return [this](const ProviderRequest& request, std::stop_token) {
            auto reply = take(request);
            std::string body;
            for (const auto& chunk : reply.chunks)
                body += chunk;
            return std::pair{body, ProviderResponse{reply.status, reply.headers}};
        };
    }

    std::vector<ProviderRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    ScriptedReply take(const ProviderRequest& request) {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        ScriptedReply reply = replies_.front();
        if (replies_.size() > 1)
            replies_.pop_front();
        return reply;
    }

    mutable std::mutex mutex_;
    std::deque<ScriptedReply> replies_;
    std::vector<ProviderRequest> requests_;
};

// Records every wait instead of sleeping.
class RecordingSleeper final : public Sleeper {
  public:
    void sleep(std::chrono::milliseconds duration, std::stop_token stop) override {
        if (stop.stop_requested())
            throw CancelledError();
        std::lock_guard lock(mutex_);
        waits_.push_back(duration);
    }
    std::vector<std::chrono::milliseconds> waits() const {
        std::lock_guard lock(mutex_);
        return waits_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::chrono::milliseconds> waits_;
};

inline ScriptedReply sse(std::vector<std::string> lines, int status = 200) {
    ScriptedReply reply;
    reply.status = status;
    for (auto& line : lines)
        reply.chunks.push_back(line + "\n");
    return reply;
}

inline ScriptedReply json(int status, std::string body, HeaderList headers = {}) {
    return ScriptedReply{status, std::move(headers), {std::move(body)}, false};
}

}  // namespace velnor::testing
