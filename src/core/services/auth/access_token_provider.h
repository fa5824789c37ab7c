#pragma once

// The one seam between the signed-in session and every backend repository: where a repository
// gets its bearer token, and how it retries once with a refreshed token after a 401.

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "core/foundation/error.h"
#include "core/foundation/secret.h"

namespace velnor {

// Where the backend repositories get the signed-in user's bearer token. The auth session token
// provider implements it; tests use small fakes. Both calls block, honour `stop` (CancelledError)
// and throw anything else when no token can be had. Callable from any thread.
class AccessTokenProviding {
  public:
    // Every backend call asks for a token with at least this much life left.
    static constexpr std::chrono::seconds minimumTTL{60};

    virtual ~AccessTokenProviding() = default;
    // A token valid for at least `minimumTTL` more.
    virtual SecretString validAccessToken(std::chrono::seconds minimumTTL,
                                          std::stop_token stop) = 0;
    // A token refreshed now, for a request the server has just refused with 401.
    virtual SecretString forceRefreshedAccessToken(std::stop_token stop) = 0;
};

// No session: every call fails, so a repository built before sign-in sends nothing.
class UnavailableAccessTokenProvider final : public AccessTokenProviding {
  public:
    SecretString validAccessToken(std::chrono::seconds, std::stop_token) override {
        throw Error("notSignedIn", "Sign in to continue.");
    }
    SecretString forceRefreshedAccessToken(std::stop_token) override {
        throw Error("notSignedIn", "Sign in to continue.");
    }
};

// Whether a repository was given a forced-refresh provider beside its current-token provider.
enum class ForcedRefresh { available, absent };

// What a request answered 401 does next: send again with a token refreshed now, send again with
// whatever the current-token provider gives once more, or leave the 401 answer as it is.
enum class AfterUnauthorized { forceRefresh, askAgain, giveUp };

namespace access_token_detail {

// A token holding a line break or NUL would end the Authorization header early and write
// whatever follows into the request: it is refused, as no token at all.
inline bool fitsAHeader(const SecretString& token) {
    return token.reveal().find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

template <typename Fetch>
std::optional<SecretString> fetch(Fetch&& fetchToken) {
    try {
        SecretString token = std::forward<Fetch>(fetchToken)();
        if (!fitsAHeader(token))
            return std::nullopt;
        return token;
    } catch (...) {  // a stopped fetch included: no token was had
        return std::nullopt;
    }
}

}  // namespace access_token_detail

// Sends a request authorised by the provider's current token: `send(token)` writes the token into
// the request's Authorization header, sends it and returns the response (anything with a
// `status`). Tokens go out exactly as the provider gives them. When the server answers 401, a new
// token is asked for once, as `after` says, and the request sent once more; a token fetch that
// fails or brings back the same token leaves the 401 answer as it is. When no token can be had at
// all (the fetch failed or was stopped), `signedOut()` is called and must throw the repository's
// own error. A token that does not fit a header counts as a failed fetch: nothing is sent with it.
template <typename Send, typename SignedOut>
auto sendWithAccessToken(AccessTokenProviding& tokens, const std::stop_token& stop, Send&& send,
                         SignedOut&& signedOut,
                         AfterUnauthorized after = AfterUnauthorized::forceRefresh) {
    const auto token = access_token_detail::fetch(
        [&] { return tokens.validAccessToken(AccessTokenProviding::minimumTTL, stop); });
    if (!token) {
        std::forward<SignedOut>(signedOut)();
        throw Error("notSignedIn", "Sign in to continue.");  // a signedOut() that did not throw
    }
    auto response = send(*token);
    if (response.status != 401 || after == AfterUnauthorized::giveUp)
        return response;
    const auto fresh = access_token_detail::fetch([&] {
        return after == AfterUnauthorized::forceRefresh
                   ? tokens.forceRefreshedAccessToken(stop)
                   : tokens.validAccessToken(AccessTokenProviding::minimumTTL, stop);
    });
    if (!fresh || *fresh == *token)
        return response;
    return send(*fresh);
}

}  // namespace velnor
