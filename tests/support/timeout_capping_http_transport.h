#pragma once

// Lets a client that always asks for a long timeout meet a real timeout over loopback quickly:
// every request goes through with its timeout cut to `cap`, and the timeout it asked for is kept.

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

#include "core/platform/http/http_transport.h"

namespace velnor::testing {

class TimeoutCappingHttpTransport final : public HttpTransport {
  public:
    TimeoutCappingHttpTransport(std::shared_ptr<HttpTransport> inner, std::chrono::milliseconds cap)
        : inner_(std::move(inner)), cap_(cap) {}

    HttpResponse send(const HttpRequest& request, std::stop_token stop) override {
        return inner_->send(capped(request), std::move(stop));
    }
    std::unique_ptr<HttpStream> open(const HttpRequest& request, std::stop_token stop) override {
        return inner_->open(capped(request), std::move(stop));
    }

    std::vector<std::chrono::milliseconds> requestedTimeouts() const {
        std::lock_guard lock(mutex_);
        return requested_;
    }

  private:
    HttpRequest capped(const HttpRequest& request) {
        {
            std::lock_guard lock(mutex_);
            requested_.push_back(request.timeout);
        }
        HttpRequest copy = request;
        copy.timeout = std::min(copy.timeout, cap_);
        return copy;
    }

    std::shared_ptr<HttpTransport> inner_;
    std::chrono::milliseconds cap_;
    mutable std::mutex mutex_;
    std::vector<std::chrono::milliseconds> requested_;
};

}  // namespace velnor::testing
