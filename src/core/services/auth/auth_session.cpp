/*
 * Converts sessions to and from their stored JSON form and builds the transport error with its
 * user-facing text. sessionToJson and sessionFromJson must stay mirror images, with the identity
 * nested through the JSON library's to_json and from_json hooks.
 */
#include "core/services/auth/auth_session.h"

#include <cmath>
#include <string>

namespace velnor {
namespace {

// 2001-01-01T00:00:00Z in milliseconds since 1970.
constexpr std::int64_t kReferenceDateMillis = 978'307'200'000;

}  // namespace

double referenceSeconds(Timestamp t) {
    // The subtraction is done on whole milliseconds and only the result becomes a double, so 1,500
    // ms after the reference date gives 1.5.
    return static_cast<double>(millisSinceEpoch(t) - kReferenceDateMillis) / 1000.0;
}

Timestamp timestampFromReferenceSeconds(double seconds) {
    // Rounds to the nearest millisecond; truncation could lose one when the product lands just
    // below a whole number.
    return timestampFromMillis(static_cast<std::int64_t>(std::llround(seconds * 1000.0)) +
                               kReferenceDateMillis);
}

Timestamp requiredReferenceDate(const Json& j, std::string_view key) {
    const double seconds = required<double>(j, key);
    // The range is checked before llround, whose result is unspecified when it does not fit. NaN
    // needs the isfinite test because its comparison with the limit is false. At the limit, 1e12
    // seconds become 1e15 milliseconds, well inside 64 bits.
    if (!std::isfinite(seconds) || std::fabs(seconds) > kMaximumReferenceSeconds)
        throw DecodingError(std::string(key) + ": date out of range");
    return timestampFromReferenceSeconds(seconds);
}

void to_json(Json& j, const SignedInIdentity& identity) {
    j = Json{{"userID", identity.userID},
             {"email", identity.email},
             {"displayName", identity.displayName}};
    putOptional(j, "avatarURL", identity.avatarURL);
}

void from_json(const Json& j, SignedInIdentity& identity) {
    requireObject(j, "identity");
    identity.userID = required<std::string>(j, "userID");
    identity.email = required<std::string>(j, "email");
    identity.displayName = required<std::string>(j, "displayName");
    identity.avatarURL = optional<std::string>(j, "avatarURL");
}

Json sessionToJson(const SupabaseSession& session) {
    return Json{{"accessToken", session.accessToken.reveal()},
                {"refreshToken", session.refreshToken.reveal()},
                {"expiresAt", referenceSeconds(session.expiresAt)},
                {"identity", session.identity}};
}

SupabaseSession sessionFromJson(const Json& j) {
    requireObject(j, "session");
    SupabaseSession session;
    session.accessToken = SecretString(required<std::string>(j, "accessToken"));
    session.refreshToken = SecretString(required<std::string>(j, "refreshToken"));
    session.expiresAt = requiredReferenceDate(j, "expiresAt");
    session.identity = requiredValue(j, "identity").get<SignedInIdentity>();
    return session;
}

AuthTransportError::AuthTransportError(AuthTransportErrorKind kind, int status)
    : Error(std::string(enumName(kind)), kind == AuthTransportErrorKind::network
                                             ? "The sign-in service could not be reached."
                                             : "The sign-in service refused the request."),
      kind_(kind),
      status_(status) {}

}  // namespace velnor
