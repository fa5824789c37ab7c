#pragma once

// The HTTP client of the hosted auth service: the Google authorize URL with its PKCE challenge,
// the code exchange, the refresh and the logout.

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/foundation/secret.h"
#include "core/services/auth/auth_session.h"

namespace velnor {

class Clock;
class HttpHeaders;
class HttpTransport;
class KeychainStoring;
struct HttpResponse;

class SupabaseAuthClient final : public AuthTokenTransport {
  public:
    static constexpr std::string_view callbackURL = "velnor://auth/callback";
    static constexpr std::chrono::milliseconds tokenTimeout{60'000};
    static constexpr std::chrono::milliseconds logoutTimeout{3'000};
    // A token answer is a few kilobytes; refuse to buffer more than this.
    static constexpr std::size_t maximumAnswerBytes = 1024 * 1024;

    // The keychain item of the sessions kept before the session vault; only the vault's migration
    // still reads it.
    static constexpr std::string_view legacySessionService = "app.velnor.supabase";
    static constexpr std::string_view legacySessionAccount = "session";

    SupabaseAuthClient(SupabaseConfig config, std::shared_ptr<KeychainStoring> keychain,
                       std::shared_ptr<HttpTransport> http, const Clock& clock);

    // The PKCE S256 challenge: base64url (unpadded) of SHA-256 of the verifier's UTF-8 bytes.
    static std::string codeChallenge(std::string_view verifier);

    // provider, redirect_to (carrying the state), code_challenge, code_challenge_method, in that
    // order; nothing when no URL can be formed from the project URL.
    std::optional<std::string> authorizeURL(const SecretString& codeVerifier,
                                            const SecretString& state) const;

    // Token calls. A failed transfer is AuthTransportError(network); status 400 and 401 (the
    // refused grant) are invalidGrant; every other status, 408 and 429 included, is
    // server(status), which never ends a session. A 2xx answer that does not decode throws
    // DecodingError whose detail never holds answer text.
    SupabaseSession exchangeCode(const SecretString& code, const SecretString& codeVerifier,
                                 std::stop_token stop);
    SupabaseSession exchange(const SecretString& code, const SecretString& codeVerifier,
                             std::stop_token stop) override {
        return exchangeCode(code, codeVerifier, std::move(stop));
    }
    SupabaseSession refresh(const SecretString& refreshToken, std::stop_token stop) override;
    // The same refresh, with the session's refresh token.
    SupabaseSession refresh(const SupabaseSession& session, std::stop_token stop) {
        return refresh(session.refreshToken, std::move(stop));
    }
    // A failed transfer is network; any non-2xx status is server(status).
    void logout(const SecretString& accessToken, std::stop_token stop) override;

    // Builds a session from a token answer's body, expiring `expires_in` seconds after `now`.
    // Throws DecodingError.
    static SupabaseSession sessionFromTokenResponse(std::string_view body, Timestamp now);

    const SupabaseConfig& config() const { return config_; }

    // The legacy session item. None of them throws: an absent, unreadable or undecodable item is
    // none (and left in place); a failed write or removal is ignored.
    std::optional<SupabaseSession> storedSession() const;
    void storeSession(const SupabaseSession& session);
    void clearSession();

  private:
    // POSTs to the auth API; a transfer that brings no answer is AuthTransportError(network).
    HttpResponse post(std::string url, HttpHeaders headers, std::string body,
                      std::chrono::milliseconds timeout, std::stop_token stop);
    SupabaseSession tokenRequest(std::string_view grantType, std::string body,
                                 std::stop_token stop);
    std::string endpoint(std::string_view path) const;

    SupabaseConfig config_;
    std::shared_ptr<KeychainStoring> keychain_;
    std::shared_ptr<HttpTransport> http_;
    const Clock& clock_;
};

}  // namespace velnor
