/*
 * Owns the current session and carries it through restore, sign-in, refresh and sign-out, keeping
 * the vault and the in-memory state in step. operationMutex_ serialises work on the vault and is
 * taken before stateMutex_, which guards session_, state_, generation_ and refreshTask_; the
 * reverse order could deadlock. Network calls run with neither held. Slow work therefore notes
 * generation_ first and commits only if it is unchanged. The number rises when a session is
 * loaded, adopted, signed out, refused or cannot be stored, but not on a successful refresh.
 */
#include "core/services/auth/auth_session_controller.h"

#include <algorithm>
#include <exception>

#include "core/foundation/log.h"
#include "core/platform/concurrency/task.h"

namespace velnor {
namespace {

std::string_view sessionErrorMessage(AuthSessionErrorKind kind) {
    switch (kind) {
        case AuthSessionErrorKind::notAuthenticated:
            return "You are not signed in.";
        case AuthSessionErrorKind::persistenceFailed:
            return "Your session couldn't be saved. Sign in again.";
        case AuthSessionErrorKind::superseded:
            return "Your session changed while this was in progress.";
    }
    return "";
}

}  // namespace

AuthSessionError::AuthSessionError(AuthSessionErrorKind kind)
    : Error(std::string(enumName(kind)), std::string(sessionErrorMessage(kind))), kind_(kind) {}

// Shared ownership is required: a refresh reaches the controller through weak_from_this(), which
// is empty for an object no shared_ptr owns, and each refresh would then end as superseded.
std::shared_ptr<AuthSessionController> AuthSessionController::create(
    AuthSessionVault vault, std::shared_ptr<AuthTokenTransport> transport, const Clock& clock,
    Sleeper& sleeper) {
    return std::shared_ptr<AuthSessionController>(
        new AuthSessionController(std::move(vault), std::move(transport), clock, sleeper));
}

AuthSessionController::AuthSessionController(AuthSessionVault vault,
                                             std::shared_ptr<AuthTokenTransport> transport,
                                             const Clock& clock, Sleeper& sleeper)
    : vault_(std::move(vault)),
      transport_(std::move(transport)),
      clock_(clock),
      sleeper_(sleeper) {}

AuthSessionState AuthSessionController::state() const {
    std::lock_guard lock(stateMutex_);
    return state_;
}

std::uint64_t AuthSessionController::sessionGeneration() const {
    std::lock_guard lock(stateMutex_);
    return generation_;
}

void AuthSessionController::setState(AuthSessionState state) {
    std::lock_guard lock(stateMutex_);
    state_ = std::move(state);
}

// Answers from the vault alone when the stored token has more than proactiveRefreshWindow left.
// Otherwise it tries a refresh and, if that fails without the session being refused, falls back on
// the token's remaining life.
AuthSessionState AuthSessionController::restore(std::stop_token stop) {
    using K = AuthSessionState::Kind;
    std::uint64_t restoredGeneration = 0;
    {
        // Both locks end with this block. The refresh task takes operationMutex_ to commit while
        // this thread waits for it, so holding it any longer would deadlock.
        std::lock_guard op(operationMutex_);
        setState(AuthSessionState::of(K::restoring));
        vault_.migrateLegacyIfNeeded(clock_.now());
        const auto loaded = vault_.load(clock_.now());
        const auto* record = std::get_if<AuthSessionRecordV2>(&loaded);
        std::lock_guard lock(stateMutex_);
        if (!record) {
            state_ = AuthSessionState::of(K::signedOut);
            return state_;
        }
        session_ = record->session;
        restoredGeneration = ++generation_;
        if (session_->expiresAt - clock_.now() > proactiveRefreshWindow) {
            state_ = AuthSessionState::authenticated(session_->identity);
            return state_;
        }
    }
    try {
        const auto refreshed = refreshDeduplicated(stop);
        std::lock_guard lock(stateMutex_);
        // The lock was free between the refresh returning and this point. If a sign-in or sign-out
        // slipped in, its state stands and is returned instead.
        if (generation_ == restoredGeneration)
            state_ = AuthSessionState::authenticated(refreshed.identity);
        return state_;
    } catch (const AuthTransportError& e) {
        // For a refusal of this session, handleRefreshTransportFailure has normally raised the
        // generation and set revoked already, so state_ is returned as it is. Network and server
        // errors go on to the offline decision below.
        if (e.endsSession()) {
            std::lock_guard lock(stateMutex_);
            if (generation_ == restoredGeneration)
                state_ = AuthSessionState::of(K::revoked);
            return state_;
        }
    } catch (const std::exception&) {
    }
    std::lock_guard op(operationMutex_);
    std::lock_guard lock(stateMutex_);
    // Another operation has already settled the state, for example a refreshed session that could
    // not be stored, which leaves signedOut.
    if (generation_ != restoredGeneration)
        return state_;
    // No refresh window applies here: offline, a token with one second left still counts as signed
    // in.
    if (session_ && session_->expiresAt > clock_.now()) {
        state_ = AuthSessionState::offlineAuthenticated(session_->identity);
    } else {
        // The record stays in the keychain: a later launch can try again.
        session_.reset();
        state_ = AuthSessionState::of(K::signedOut);
    }
    return state_;
}

void AuthSessionController::markAuthorizing() {
    std::lock_guard lock(stateMutex_);
    // With a session present the state is left alone, so starting another authorization does not
    // make a signed-in user look signed out.
    if (!session_)
        state_ = AuthSessionState::of(AuthSessionState::Kind::authorizing);
}

SignedInIdentity AuthSessionController::completeAuthorization(const SecretString& code,
                                                              const SecretString& codeVerifier,
                                                              std::stop_token stop) {
    // Noted before the blocking exchange. If a sign-out or another sign-in happens meanwhile, the
    // new session is dropped without being stored.
    const std::uint64_t generation = sessionGeneration();
    const SupabaseSession session = transport_->exchange(code, codeVerifier, stop);
    // generation_ is raised only under operationMutex_, so the comparison below still holds when
    // adoptLocked writes to the vault.
    std::lock_guard op(operationMutex_);
    if (sessionGeneration() != generation)
        throw AuthSessionError(AuthSessionErrorKind::superseded);
    adoptLocked(session);
    return session.identity;
}

void AuthSessionController::adopt(const SupabaseSession& session) {
    std::lock_guard op(operationMutex_);
    adoptLocked(session);
}

// The caller holds operationMutex_ but not stateMutex_, which is taken here. The vault is written
// first, so the session is not published in memory until it has been stored.
void AuthSessionController::adoptLocked(const SupabaseSession& session) {
    const auto outcome = vault_.store(session);
    std::lock_guard lock(stateMutex_);
    // Raised even when storing failed, so a refresh still running for the previous session can no
    // longer commit.
    ++generation_;
    if (outcome == AuthSessionStoreOutcome::stored) {
        session_ = session;
        state_ = AuthSessionState::authenticated(session.identity);
        return;
    }
    log::error("auth", "session: could not be stored ({})", enumName(outcome));
    session_.reset();
    state_ = AuthSessionState::of(AuthSessionState::Kind::signedOut);
    // The failed store may have left the previous record behind; clearing keeps a later launch
    // from restoring it.
    vault_.clear();
    throw AuthSessionError(AuthSessionErrorKind::persistenceFailed);
}

SecretString AuthSessionController::validAccessToken(std::chrono::seconds minimumTTL,
                                                     std::stop_token stop) {
    {
        std::lock_guard lock(stateMutex_);
        if (!session_)
            throw AuthSessionError(AuthSessionErrorKind::notAuthenticated);
        // minimumTTL can only widen the margin beyond proactiveRefreshWindow, never shrink it. A
        // token with exactly the margin left is refreshed.
        if (session_->expiresAt - clock_.now() > std::max(minimumTTL, proactiveRefreshWindow))
            return session_->accessToken;
    }
    // minimumTTL is passed on because another caller may finish a refresh once the lock above is
    // released; the test is then repeated and spares a second request.
    return refreshDeduplicated(stop, minimumTTL).accessToken;
}

SecretString AuthSessionController::forceRefreshedAccessToken(std::stop_token stop) {
    {
        std::lock_guard lock(stateMutex_);
        if (!session_)
            throw AuthSessionError(AuthSessionErrorKind::notAuthenticated);
    }
    // Without a minimum the remaining life of the token is not considered, but a refresh already
    // running is joined rather than doubled.
    return refreshDeduplicated(stop).accessToken;
}

// Lets concurrent callers share one request. The first starts a task and publishes it in
// refreshTask_, later ones wait on the same task, and each checks on its own afterwards that the
// session is still the one it asked about.
SupabaseSession AuthSessionController::refreshDeduplicated(
    std::stop_token stop, std::optional<std::chrono::seconds> validEnough) {
    std::uint64_t callerGeneration = 0;
    SharedTask<SupabaseSession> task;
    SharedTask<SupabaseSession> finished;  // released after the lock
    {
        std::lock_guard lock(stateMutex_);
        callerGeneration = generation_;
        // Only an unfinished task is joined; a finished one holds the result of an earlier
        // refresh.
        if (refreshTask_.isValid() && !refreshTask_.isFinished()) {
            task = refreshTask_;
        } else {
            if (!session_)
                throw AuthSessionError(AuthSessionErrorKind::notAuthenticated);
            if (validEnough &&
                session_->expiresAt - clock_.now() > std::max(*validEnough, proactiveRefreshWindow))
                return *session_;
            // The task holds the controller weakly, so a slow request does not keep it alive,
            // while the transport is shared and outlives the call. The token and generation are
            // copied under the lock and so belong to the same session.
            task = SharedTask<SupabaseSession>(
                [weak = weak_from_this(), transport = transport_, token = session_->refreshToken,
                 generation = callerGeneration](std::stop_token taskStop) -> SupabaseSession {
                    SupabaseSession refreshed;
                    try {
                        refreshed = transport->refresh(token, taskStop);
                    } catch (const AuthTransportError& e) {
                        if (auto self = weak.lock())
                            self->handleRefreshTransportFailure(e, generation);
                        throw;
                    }
                    auto self = weak.lock();
                    if (!self)
                        throw AuthSessionError(AuthSessionErrorKind::superseded);
                    return self->commitRefreshedSession(refreshed, generation);
                });
            finished = std::exchange(refreshTask_, task);
        }
    }
    std::exception_ptr error;
    SupabaseSession result;
    try {
        result = task.get(stop);
    } catch (...) {
        error = std::current_exception();
    }
    SharedTask<SupabaseSession> done;
    {
        // Removes the task only if it is still the published one and has finished. A caller that
        // stops waiting early must leave it for the others, and a newer task must not be thrown
        // away. `done` is declared outside so that the handle is released after the lock.
        std::lock_guard lock(stateMutex_);
        if (refreshTask_ == task && task.isFinished())
            done = std::exchange(refreshTask_, {});
    }
    if (error)
        std::rethrow_exception(error);
    std::lock_guard lock(stateMutex_);
    // The session may have been replaced or signed out after the task committed, so the result is
    // not handed out unchecked. A normal commit leaves the generation alone, which lets all
    // waiters pass.
    if (generation_ != callerGeneration || !session_)
        throw AuthSessionError(AuthSessionErrorKind::superseded);
    return result;
}

SupabaseSession AuthSessionController::commitRefreshedSession(const SupabaseSession& session,
                                                              std::uint64_t generation) {
    // Held from the check through the store. Otherwise a sign-out could clear the vault in between
    // and the store would put the signed-out session back.
    std::lock_guard op(operationMutex_);
    {
        std::lock_guard lock(stateMutex_);
        if (generation != generation_ || !session_)
            throw AuthSessionError(AuthSessionErrorKind::superseded);
    }
    const auto outcome = vault_.store(session);
    std::lock_guard lock(stateMutex_);
    if (outcome == AuthSessionStoreOutcome::stored) {
        session_ = session;
        state_ = AuthSessionState::authenticated(session.identity);
        return session;
    }
    log::error("auth", "session: refreshed session could not be stored ({})", enumName(outcome));
    session_.reset();
    // The session is gone, so callers still waiting on older work have to see a different
    // generation.
    ++generation_;
    vault_.clear();
    state_ = AuthSessionState::of(AuthSessionState::Kind::signedOut);
    throw AuthSessionError(AuthSessionErrorKind::persistenceFailed);
}

void AuthSessionController::handleRefreshTransportFailure(const AuthTransportError& error,
                                                          std::uint64_t generation) {
    // Only a refused session ends it; a temporary outage never signs the user out.
    if (!error.endsSession())
        return;
    std::lock_guard op(operationMutex_);
    std::lock_guard lock(stateMutex_);
    // A late refusal concerns the token of an earlier session and must not end the one that
    // replaced it.
    if (generation != generation_)
        return;
    log::info("auth", "session: refresh refused ({}); signing out", enumName(error.kind()));
    session_.reset();
    ++generation_;
    vault_.clear();
    state_ = AuthSessionState::of(AuthSessionState::Kind::revoked);
}

// Signs out locally first and then tells the server, for at most about `timeout`. A failed or slow
// server call therefore cannot keep the user signed in here.
void AuthSessionController::signOut(std::chrono::milliseconds timeout, std::stop_token stop) {
    std::optional<SecretString> accessToken;
    SharedTask<SupabaseSession> refresh;
    std::uint64_t signedOutGeneration = 0;
    {
        std::lock_guard op(operationMutex_);
        {
            std::lock_guard lock(stateMutex_);
            // Raised before anything else, so a refresh or code exchange under way fails its check
            // instead of bringing the session back.
            signedOutGeneration = ++generation_;
            refresh = std::exchange(refreshTask_, {});
            if (session_)
                accessToken = session_->accessToken;
            session_.reset();
            state_ = AuthSessionState::of(AuthSessionState::Kind::signedOut);
        }
        vault_.clear();
        // Nothing to tell the server: clear once more, still under the lock so that no sign-in
        // adopted meanwhile can be erased.
        if (!accessToken)
            vault_.clear();
    }
    // Cancelled after both locks are released, since the task itself may be waiting for them.
    if (refresh.isValid())
        refresh.cancel();
    refresh = {};
    if (!accessToken)
        return;

    std::stop_source logoutStop;
    // The caller's stop and the timer feed the same source, so the logout request ends on
    // whichever comes first.
    std::stop_callback callerStopped(stop, [&] { logoutStop.request_stop(); });
    {
        Task<void> timer([this, timeout, logoutStop](std::stop_token timerStop) mutable {
            try {
                sleeper_.sleep(timeout, timerStop);
            } catch (const CancelledError&) {
            }
            logoutStop.request_stop();
        });
        try {
            transport_->logout(*accessToken, logoutStop.get_token());
        } catch (const std::exception&) {
            // The local sign-out is complete; the server's answer changes nothing.
        }
        timer.cancel();
        timer.wait();  // it borrows this controller's sleeper
    }
    // A sign-in that happened while the server was being told keeps its new session.
    std::lock_guard op(operationMutex_);
    // Example: the sign-out set the generation to 5. If it is still 5, the vault is cleared again;
    // a sign-in since then made it 6, and its record is kept.
    if (sessionGeneration() == signedOutGeneration)
        vault_.clear();
}

}  // namespace velnor
