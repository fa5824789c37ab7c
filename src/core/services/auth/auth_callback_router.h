#pragma once

// Classifies every "velnor://" URL the application is asked to open: a sign-in callback with its
// payload, a connector callback, or a rejection with its reason. Never throws.

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace velnor {

struct AuthorizationCodePayload {
    std::string code;
    std::string state;
    bool operator==(const AuthorizationCodePayload&) const = default;
};

struct ProviderErrorPayload {
    std::string code;  // the provider's OAuth error code
    std::string state;
    bool operator==(const ProviderErrorPayload&) const = default;
};

using AuthCallbackPayload = std::variant<AuthorizationCodePayload, ProviderErrorPayload>;

enum class AuthCallbackRejectionReason {
    malformed,
    unsupportedScheme,
    wrongHost,
    wrongPath,
    forbiddenComponents,
    missingState,
    duplicateState,
    missingCodeOrError,
    duplicateCode,
    duplicateError,
    codeAndError,
    unrecognizedError,
};

constexpr auto enumNames(AuthCallbackRejectionReason) {
    using R = AuthCallbackRejectionReason;
    return std::array{std::pair{R::malformed, "malformed"},
                      std::pair{R::unsupportedScheme, "unsupportedScheme"},
                      std::pair{R::wrongHost, "wrongHost"},
                      std::pair{R::wrongPath, "wrongPath"},
                      std::pair{R::forbiddenComponents, "forbiddenComponents"},
                      std::pair{R::missingState, "missingState"},
                      std::pair{R::duplicateState, "duplicateState"},
                      std::pair{R::missingCodeOrError, "missingCodeOrError"},
                      std::pair{R::duplicateCode, "duplicateCode"},
                      std::pair{R::duplicateError, "duplicateError"},
                      std::pair{R::codeAndError, "codeAndError"},
                      std::pair{R::unrecognizedError, "unrecognizedError"}};
}

struct ComposioCallback {
    bool operator==(const ComposioCallback&) const = default;
};

// auth(payload), rejected(reason) or composio, in that order.
using AuthCallbackRoute =
    std::variant<AuthCallbackPayload, AuthCallbackRejectionReason, ComposioCallback>;

namespace auth_callback_router {
inline constexpr std::string_view scheme = "velnor";
inline constexpr std::string_view authHost = "auth";
inline constexpr std::string_view composioHost = "composio";
inline constexpr std::string_view callbackPath = "/callback";
// The authorization error codes of the OAuth 2.0 authorization endpoint.
inline constexpr std::array<std::string_view, 7> recognizedProviderErrors = {
    "access_denied",   "server_error",        "temporarily_unavailable",
    "invalid_request", "unauthorized_client", "unsupported_response_type",
    "invalid_scope"};

AuthCallbackRoute route(std::string_view url);
}  // namespace auth_callback_router

}  // namespace velnor
