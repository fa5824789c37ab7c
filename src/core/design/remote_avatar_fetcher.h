#pragma once

// Fetches the picture of a remote avatar. A member's address is written by other people, so the
// picture is taken over https only, without following redirects, within a size and a time cap;
// anything else leaves the placeholder. Decoding (at display size) is the caller's.

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

#include "core/foundation/error.h"

namespace velnor {

class HttpTransport;

enum class RemoteAvatarErrorKind {
    notLoadable,  // no address, a legacy portrait, not a URL, or not https
    status,       // the server answered with a status other than 2xx
    tooLarge,     // more than the size cap
    timedOut,     // no progress within the time cap
    network,      // no complete answer
};

constexpr auto enumNames(RemoteAvatarErrorKind) {
    using K = RemoteAvatarErrorKind;
    return std::array{std::pair{K::notLoadable, "notLoadable"}, std::pair{K::status, "status"},
                      std::pair{K::tooLarge, "tooLarge"}, std::pair{K::timedOut, "timedOut"},
                      std::pair{K::network, "network"}};
}

class RemoteAvatarError : public Error {
  public:
    explicit RemoteAvatarError(RemoteAvatarErrorKind kind);
    RemoteAvatarErrorKind kind() const noexcept { return kind_; }

  private:
    RemoteAvatarErrorKind kind_;
};

class RemoteAvatarFetcher {
  public:
    struct Limits {
        std::size_t maxBytes = 2 * 1024 * 1024;
        std::chrono::milliseconds timeout{10'000};
    };

    explicit RemoteAvatarFetcher(HttpTransport& http) : RemoteAvatarFetcher(http, Limits{}) {}
    RemoteAvatarFetcher(HttpTransport& http, Limits limits) : http_(http), limits_(limits) {}

    // The picture's bytes for a member's address. Blocking: call on a worker. Throws
    // RemoteAvatarError, or CancelledError when `stop` is requested.
    std::string fetch(const std::optional<std::string>& address, std::stop_token stop) const;
    // The exchange itself for an address already checked: one GET, no redirects, the caps.
    std::string download(const std::string& url, std::stop_token stop) const;

    const Limits& limits() const { return limits_; }

  private:
    HttpTransport& http_;
    Limits limits_;
};

}  // namespace velnor
