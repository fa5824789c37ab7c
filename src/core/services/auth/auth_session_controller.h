#pragma once

// The single owner of the signed-in backend session: restore at launch, completion after sign-in,
// valid tokens with one shared refresh for any number of callers, forced refresh, and sign-out
// with a bounded wait for the server.
//
// Operations are blocking calls for worker threads. Steps that read or change the session run one
// at a time (one operation lock, held for keychain access but never across network calls); state
// reads take only a short state lock. Work that waits on the network remembers the session
// generation it started under and drops its result when the generation moved meanwhile.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

#include "core/platform/concurrency/clock.h"
#include "core/platform/concurrency/shared_task.h"
#include "core/services/auth/auth_session.h"
#include "core/services/auth/auth_session_vault.h"

namespace velnor {

enum class AuthSessionErrorKind { notAuthenticated, persistenceFailed, superseded };

constexpr auto enumNames(AuthSessionErrorKind) {
    using K = AuthSessionErrorKind;
    return std::array{std::pair{K::notAuthenticated, "notAuthenticated"},
                      std::pair{K::persistenceFailed, "persistenceFailed"},
                      std::pair{K::superseded, "superseded"}};
}

class AuthSessionError : public Error {
  public:
    explicit AuthSessionError(AuthSessionErrorKind kind);
    AuthSessionErrorKind kind() const noexcept { return kind_; }

  private:
    AuthSessionErrorKind kind_;
};

struct AuthSessionState {
    enum class Kind {
        authenticated,
        offlineAuthenticated,
        configuring,
        restoring,
        signedOut,
        authorizing,
        revoked,
        blocked,
    };
    Kind kind = Kind::configuring;
    // Present for authenticated and offlineAuthenticated only.
    std::optional<SignedInIdentity> identity;

    static AuthSessionState of(Kind kind) { return {kind, std::nullopt}; }
    static AuthSessionState authenticated(SignedInIdentity id) {
        return {Kind::authenticated, std::move(id)};
    }
    static AuthSessionState offlineAuthenticated(SignedInIdentity id) {
        return {Kind::offlineAuthenticated, std::move(id)};
    }
    bool operator==(const AuthSessionState&) const = default;
};

constexpr auto enumNames(AuthSessionState::Kind) {
    using K = AuthSessionState::Kind;
    return std::array{std::pair{K::authenticated, "authenticated"},
                      std::pair{K::offlineAuthenticated, "offlineAuthenticated"},
                      std::pair{K::configuring, "configuring"},
                      std::pair{K::restoring, "restoring"},
                      std::pair{K::signedOut, "signedOut"},
                      std::pair{K::authorizing, "authorizing"},
                      std::pair{K::revoked, "revoked"},
                      std::pair{K::blocked, "blocked"}};
}

class AuthSessionController : public std::enable_shared_from_this<AuthSessionController> {
  public:
    // A token with this much time left or less is refreshed before use.
    static constexpr std::chrono::seconds proactiveRefreshWindow{300};
    static constexpr std::chrono::milliseconds logoutTimeout{3'000};

    // `clock` and `sleeper` must outlive the controller and its background work.
    static std::shared_ptr<AuthSessionController> create(
        AuthSessionVault vault, std::shared_ptr<AuthTokenTransport> transport, const Clock& clock,
        Sleeper& sleeper);

    AuthSessionState state() const;
    std::uint64_t sessionGeneration() const;
    std::optional<SignedInIdentity> identity() const { return state().identity; }

    // Never throws (a stop request ends it like a failed refresh).
    AuthSessionState restore(std::stop_token stop);
    void markAuthorizing();
    // Throws the transport's error, or AuthSessionError (superseded, persistenceFailed).
    SignedInIdentity completeAuthorization(const SecretString& code,
                                           const SecretString& codeVerifier, std::stop_token stop);
    // Throws AuthSessionError(persistenceFailed) when the session cannot be kept.
    void adopt(const SupabaseSession& session);

    // A token with more than max(minimumTTL, 300 s) left, refreshing first when needed.
    SecretString validAccessToken(std::chrono::seconds minimumTTL, std::stop_token stop);
    SecretString forceRefreshedAccessToken(std::stop_token stop);

    // Runs `operation` with a valid token; after an `unauthorized` failure refreshes once and
    // runs it once more.
    template <typename T>
    T performAuthorized(std::chrono::seconds minimumTTL,
                        const std::function<T(const SecretString&)>& operation,
                        std::stop_token stop) {
        const SecretString token = validAccessToken(minimumTTL, stop);
        try {
            return operation(token);
        } catch (const AuthTransportError& e) {
            if (e.kind() != AuthTransportErrorKind::unauthorized)
                throw;
        }
        const SecretString fresh = refreshDeduplicated(stop).accessToken;
        return operation(fresh);
    }

    // Signs out locally at once, then tells the server within `timeout`. Never throws.
    void signOut(std::chrono::milliseconds timeout, std::stop_token stop);

  private:
    AuthSessionController(AuthSessionVault vault, std::shared_ptr<AuthTokenTransport> transport,
                          const Clock& clock, Sleeper& sleeper);

    // `validEnough`: a caller that only needs a token with that much life left takes the current
    // session when a refresh that finished meanwhile already gave it one, instead of starting
    // another refresh.
    SupabaseSession refreshDeduplicated(std::stop_token stop,
                                        std::optional<std::chrono::seconds> validEnough = {});
    SupabaseSession commitRefreshedSession(const SupabaseSession& session,
                                           std::uint64_t generation);
    void handleRefreshTransportFailure(const AuthTransportError& error, std::uint64_t generation);
    // Requires operationMutex_.
    void adoptLocked(const SupabaseSession& session);
    void setState(AuthSessionState state);

    AuthSessionVault vault_;
    std::shared_ptr<AuthTokenTransport> transport_;
    const Clock& clock_;
    Sleeper& sleeper_;

    // One operation at a time: generation checks, keychain writes and the fields they decide.
    // Never held across a network call, nor while a refresh task handle is released.
    std::mutex operationMutex_;
    // Guards the fields below for quick reads. Taken after operationMutex_, never before.
    mutable std::mutex stateMutex_;
    AuthSessionState state_;
    std::uint64_t generation_ = 0;
    std::optional<SupabaseSession> session_;
    SharedTask<SupabaseSession> refreshTask_;
};

}  // namespace velnor
