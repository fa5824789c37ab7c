#pragma once

// The values of a signed-in backend session, the backend endpoint, and the seam of the three auth
// calls (exchange, refresh, logout) with the errors their callers see.

#include <array>
#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "core/foundation/error.h"
#include "core/foundation/secret.h"
#include "core/foundation/timestamp.h"
#include "core/platform/json/json_support.h"
#include "core/services/auth/supabase_config.h"

namespace velnor {

struct SignedInIdentity {
    std::string userID;
    std::string email;  // empty when the auth service gave none
    std::string displayName;
    std::optional<std::string> avatarURL;

    bool operator==(const SignedInIdentity&) const = default;
};

void to_json(Json& j, const SignedInIdentity& identity);
void from_json(const Json& j, SignedInIdentity& identity);

struct SupabaseSession {
    SecretString accessToken;
    SecretString refreshToken;
    Timestamp expiresAt;
    SignedInIdentity identity;

    // Fewer than 60 seconds left, or already past.
    bool isExpired(Timestamp now) const { return expiresAt - now < std::chrono::seconds(60); }

    bool operator==(const SupabaseSession&) const = default;
};

// Stored form: keys equal to the field names, all required; "expiresAt" as seconds since
// 2001-01-01T00:00:00Z (the form earlier versions of the application wrote). Encoding reveals the
// tokens, so only the keychain ever receives the text.
Json sessionToJson(const SupabaseSession& session);
// Throws DecodingError.
SupabaseSession sessionFromJson(const Json& j);

// Seconds since 2001-01-01T00:00:00Z, the reference date of the stored records.
double referenceSeconds(Timestamp t);
Timestamp timestampFromReferenceSeconds(double seconds);
// The farthest date, either side of the reference date, a stored record holds: far outside any
// real expiry, and the conversion to milliseconds stays defined.
inline constexpr double kMaximumReferenceSeconds = 1e12;
// A required JSON number of reference seconds, within kMaximumReferenceSeconds; throws
// DecodingError.
Timestamp requiredReferenceDate(const Json& j, std::string_view key);

enum class AuthTransportErrorKind {
    server,        // the server answered with `status`
    network,       // no HTTP answer arrived
    unauthorized,  // a request was refused with the current token; worth one refresh
    invalidGrant,  // the authorization code or refresh token was refused
};

constexpr auto enumNames(AuthTransportErrorKind) {
    using K = AuthTransportErrorKind;
    return std::array{std::pair{K::server, "server"}, std::pair{K::network, "network"},
                      std::pair{K::unauthorized, "unauthorized"},
                      std::pair{K::invalidGrant, "invalidGrant"}};
}

class AuthTransportError : public Error {
  public:
    explicit AuthTransportError(AuthTransportErrorKind kind, int status = 0);
    static AuthTransportError server(int status) {
        return AuthTransportError(AuthTransportErrorKind::server, status);
    }

    AuthTransportErrorKind kind() const noexcept { return kind_; }
    // The HTTP status of `server` (and of the answer behind `invalidGrant`, when there was one).
    int status() const noexcept { return status_; }
    // Whether the session itself was refused, so keeping it is pointless.
    bool endsSession() const noexcept {
        return kind_ == AuthTransportErrorKind::unauthorized ||
               kind_ == AuthTransportErrorKind::invalidGrant;
    }

    bool operator==(const AuthTransportError& other) const {
        return kind_ == other.kind_ &&
               (kind_ != AuthTransportErrorKind::server || status_ == other.status_);
    }

  private:
    AuthTransportErrorKind kind_;
    int status_;
};

// The three auth calls. Blocking; each honours its stop token (CancelledError).
class AuthTokenTransport {
  public:
    virtual ~AuthTokenTransport() = default;

    // Turns an authorization code and its PKCE verifier into a session.
    virtual SupabaseSession exchange(const SecretString& code, const SecretString& codeVerifier,
                                     std::stop_token stop) = 0;
    virtual SupabaseSession refresh(const SecretString& refreshToken, std::stop_token stop) = 0;
    // Ends the session on the server.
    virtual void logout(const SecretString& accessToken, std::stop_token stop) = 0;
};

}  // namespace velnor
