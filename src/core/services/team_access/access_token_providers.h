#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

namespace velnor {

// Where the edge-function repositories get their bearer tokens. The auth session controller
// implements it; tests use small fakes. Both calls block, honour `stop` (CancelledError) and
// throw anything else when no token can be had.
class AccessTokenProviding {
  public:
    virtual ~AccessTokenProviding() = default;
    // A token valid for at least `minimumTTL` more.
    virtual std::string validAccessToken(std::chrono::seconds minimumTTL, std::stop_token stop) = 0;
    // A token refreshed now, for a request the server has just refused with 401.
    virtual std::string forceRefreshedAccessToken(std::stop_token stop) = 0;
};

// The backend project the edge functions live in: its base URL and public client key (sent as
// "apikey"). Filled from the validated auth configuration.
struct BackendEndpoint {
    std::string url;
    std::string anonKey;

    bool operator==(const BackendEndpoint&) const = default;
};

// The token functions of one repository. `forceRefreshed` may be empty: after a 401 the
// repository then has nothing better to try.
struct AccessTokenProviders {
    using Provider = std::function<std::string(std::stop_token)>;

    // Every backend call asks for a token with at least this much life left.
    static constexpr std::chrono::seconds minimumTTL{60};

    Provider current;
    Provider forceRefreshed;

    static AccessTokenProviders from(std::shared_ptr<AccessTokenProviding> source) {
        return {[source](std::stop_token stop) {
                    return source->validAccessToken(minimumTTL, std::move(stop));
                },
                [source](std::stop_token stop) {
                    return source->forceRefreshedAccessToken(std::move(stop));
                }};
    }
};

// "req_" and a new UUID's 32 lower-case hexadecimal digits: the client's request ID.
std::string makeEdgeFunctionRequestID();

}  // namespace velnor
