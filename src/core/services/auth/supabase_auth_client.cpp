/*
 * Talks to the auth service over HTTP and turns its answers into sessions. A code exchange or a
 * refresh goes through tokenRequest to post, which sets the size cap and translates transfer
 * failures; a 2xx body then goes to sessionFromTokenResponse, with the clock read once the answer
 * has arrived. logout shares post but reads nothing from the answer's body. The keychain functions
 * stand apart: no network call here loads or saves the stored item, so a caller that wants a
 * session kept must store it.
 */
#include "core/services/auth/supabase_auth_client.h"

#include <cmath>
#include <vector>

#include "core/platform/concurrency/clock.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/sha256.h"
#include "core/platform/http/http_transport.h"
#include "core/platform/http/url.h"
#include "core/platform/json/json_support.h"
#include "core/platform/storage/keychain_storing.h"

namespace velnor {

// The clock is held by reference and must outlive this client; the keychain and the transport are
// shared and stay alive with it.
SupabaseAuthClient::SupabaseAuthClient(SupabaseConfig config,
                                       std::shared_ptr<KeychainStoring> keychain,
                                       std::shared_ptr<HttpTransport> http, const Clock& clock)
    : config_(std::move(config)),
      keychain_(std::move(keychain)),
      http_(std::move(http)),
      clock_(clock) {}

std::optional<SupabaseSession> SupabaseAuthClient::storedSession() const {
    try {
        const auto text = keychain_->readString(legacySessionService, legacySessionAccount);
        if (!text)
            return std::nullopt;
        return sessionFromJson(parseJson(*text));
    } catch (...) {
        return std::nullopt;
    }
}

void SupabaseAuthClient::storeSession(const SupabaseSession& session) {
    // A session that does not encode, or a rejected write, is ignored.
    try {
        (void)keychain_->writeString(legacySessionService, legacySessionAccount,
                                     sessionToJson(session).dump());
    } catch (...) {
    }
}

void SupabaseAuthClient::clearSession() {
    keychain_->remove(legacySessionService, legacySessionAccount);
}

std::string SupabaseAuthClient::codeChallenge(std::string_view verifier) {
    return base64UrlEncode(sha256(asBytes(verifier)));
}

std::string SupabaseAuthClient::endpoint(std::string_view path) const {
    std::string url = config_.url;
    // The base may end in a slash or not: "host" and "host/" both give "host/auth/v1/token". Paths
    // are therefore passed without a leading slash.
    if (url.empty() || url.back() != '/')
        url.push_back('/');
    return url + std::string(path);
}

std::optional<std::string> SupabaseAuthClient::authorizeURL(const SecretString& codeVerifier,
                                                            const SecretString& state) const {
    auto url = Url::parse(endpoint("auth/v1/authorize"));
    if (!url)
        return std::nullopt;
    // The state sits inside the redirect_to value, not in an item of its own, so it belongs to the
    // callback address. Only the verifier's hash goes into the link; the verifier itself is first
    // sent by exchangeCode. Assigning the whole list also replaces any query parsed from the
    // configured URL.
    url->queryItems = std::vector<Url::QueryItem>{
        {"provider", "google"},
        {"redirect_to", std::string(callbackURL) + "?state=" + state.reveal()},
        {"code_challenge", codeChallenge(codeVerifier.reveal())},
        // Lower case, as the auth service expects.
        {"code_challenge_method", "s256"},
    };
    url->fragment.reset();
    return url->string();
}

SupabaseSession SupabaseAuthClient::sessionFromTokenResponse(std::string_view body, Timestamp now) {
    Json j;
    try {
        j = parseJson(body);
    } catch (const DecodingError&) {
        // The parser's message quotes the text around the fault, and that text holds tokens.
        throw DecodingError("token answer: not JSON");
    }
    requireObject(j, "token answer");
    SupabaseSession session;
    session.accessToken = SecretString(required<std::string>(j, "access_token"));
    session.refreshToken = SecretString(required<std::string>(j, "refresh_token"));
    const double expiresIn = required<double>(j, "expires_in");
    // Only an expiry a stored session can hold: beyond it the arithmetic is undefined, and the
    // session could not be read back once saved.
    if (!std::isfinite(expiresIn) || std::fabs(expiresIn) > 2 * kMaximumReferenceSeconds)
        throw DecodingError("expires_in: out of range");
    // Fractions are kept to the millisecond: 3599.5 becomes 3599500. The check above has to come
    // first, because llround has no defined result for NaN or a value too large for its type. A
    // negative lifetime within the range is accepted and gives a session that has already expired.
    session.expiresAt = now + std::chrono::milliseconds(std::llround(expiresIn * 1000.0));
    // The first bound is twice the limit because that is the widest gap between two storable
    // times, from the lowest to the highest. A lifetime that passes it can still push the sum past
    // the limit, so the sum is checked as well.
    if (std::fabs(referenceSeconds(session.expiresAt)) > kMaximumReferenceSeconds)
        throw DecodingError("expires_in: out of range");

    const Json& user = requireObject(requiredValue(j, "user"), "user");
    session.identity.userID = required<std::string>(user, "id");
    session.identity.email = optional<std::string>(user, "email").value_or("");

    std::optional<std::string> fullName, name, avatarURL, picture;
    const auto metadata = user.find("user_metadata");
    // A null user_metadata counts as absent: the display name then comes from the email, and the
    // avatar is not assigned.
    const bool hasMetadata = metadata != user.end() && !metadata->is_null();
    if (hasMetadata) {
        requireObject(*metadata, "user_metadata");
        fullName = optional<std::string>(*metadata, "full_name");
        name = optional<std::string>(*metadata, "name");
        avatarURL = optional<std::string>(*metadata, "avatar_url");
        picture = optional<std::string>(*metadata, "picture");
    }
    // Holds the first non-empty piece of the email between "@" signs: "ada@host" gives "ada",
    // while "@host" gives "host". An empty email or "@@" gives none, which leads to "Member"
    // below.
    std::optional<std::string> localPart;
    {
        const std::string& email = session.identity.email;
        std::size_t start = 0;
        while (start < email.size() && !localPart) {
            // With no further "@", find returns npos and min turns it into the email's length, so
            // the last piece runs to the end and the next start ends the loop.
            const std::size_t at = std::min(email.find('@', start), email.size());
            if (at > start)
                localPart = email.substr(start, at - start);
            start = at + 1;
        }
    }
    // Presence decides here, not content: a full_name that is present but empty would still win
    // over name and the email.
    session.identity.displayName = fullName    ? *fullName
                                   : name      ? *name
                                   : localPart ? *localPart
                                               : std::string("Member");
    if (hasMetadata)
        session.identity.avatarURL = avatarURL ? avatarURL : picture;
    return session;
}

HttpResponse SupabaseAuthClient::post(std::string url, HttpHeaders headers, std::string body,
                                      std::chrono::milliseconds timeout, std::stop_token stop) {
    HttpRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.body = std::move(body);
    request.timeout = timeout;
    request.maxResponseBytes = maximumAnswerBytes;
    // Only HttpError is translated, and its details are dropped; any other exception passes
    // through unchanged. An answer with an error status is returned normally, so each caller has
    // to check the status itself.
    try {
        return http_->send(request, stop);
    } catch (const HttpError&) {
        throw AuthTransportError(AuthTransportErrorKind::network);
    }
}

SupabaseSession SupabaseAuthClient::tokenRequest(std::string_view grantType, std::string body,
                                                 std::stop_token stop) {
    // The grant type is put into the query without escaping, so it must be plain URL text; both
    // callers pass fixed words.
    const auto response = post(endpoint("auth/v1/token") + "?grant_type=" + std::string(grantType),
                               {{"Content-Type", "application/json"}, {"apikey", config_.anonKey}},
                               std::move(body), tokenTimeout, std::move(stop));
    if (response.isSuccess())
        return sessionFromTokenResponse(response.body, clock_.now());
    // Only a refused grant ends a session; a timeout (408) or rate limit (429) is temporary.
    if (response.status == 400 || response.status == 401)
        throw AuthTransportError(AuthTransportErrorKind::invalidGrant, response.status);
    throw AuthTransportError::server(response.status);
}

// The verifier must be the one whose challenge went into the authorize link, since under PKCE the
// service hashes it and compares the two.
SupabaseSession SupabaseAuthClient::exchangeCode(const SecretString& code,
                                                 const SecretString& codeVerifier,
                                                 std::stop_token stop) {
    const Json body{{"auth_code", code.reveal()}, {"code_verifier", codeVerifier.reveal()}};
    return tokenRequest("pkce", body.dump(), std::move(stop));
}

SupabaseSession SupabaseAuthClient::refresh(const SecretString& refreshToken,
                                            std::stop_token stop) {
    const Json body{{"refresh_token", refreshToken.reveal()}};
    return tokenRequest("refresh_token", body.dump(), std::move(stop));
}

void SupabaseAuthClient::logout(const SecretString& accessToken, std::stop_token stop) {
    const auto response =
        post(endpoint("auth/v1/logout"),
             {{"apikey", config_.anonKey}, {"Authorization", "Bearer " + accessToken.reveal()}}, {},
             logoutTimeout, std::move(stop));
    // Unlike in tokenRequest, a 401 here is a plain server error, not invalidGrant.
    if (!response.isSuccess())
        throw AuthTransportError::server(response.status);
}

}  // namespace velnor
