/*
 * Runs a browser sign-in from the button press to a signed-in or failed phase.
 * continueWithGoogle() opens a transaction, arms the watchdog and shows the authorize URL; the
 * answer reaches handleCallback() from the web session's completion or from outside. There the
 * state value must match a stored transaction before the code goes to a worker, whose result is
 * posted back to the main thread. The phase, the watchdog generation and the auth epoch decide
 * whether a late event still counts.
 */
#include "core/stores/auth_store.h"

#include "core/foundation/log.h"
#include "core/services/auth/auth_callback_router.h"

// The browser sign-in: the authorize URL, the watchdog, and the callback matched to its
// transaction and exchanged on a worker.

namespace velnor {
namespace {

namespace messages = auth_store_messages;

}  // namespace

// Does nothing without a client and transaction store, or while an attempt is running, so a second
// press cannot begin a second transaction.
void AuthStore::continueWithGoogle() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!client_ || !transactionStore_)
        return;
    if (phase_.kind == AuthPhase::Kind::signingIn)
        return;
    OAuthTransaction transaction;
    try {
        transaction = transactionStore_->begin(deps_.clock.now());
    } catch (const OAuthTransactionError&) {
        log::error("auth", "sign-in: could not begin transaction");
        setPhase(AuthPhase::failed(std::string(messages::couldNotStart)));
        return;
    }
    // The phase turns to signingIn before the URL is built or shown, because failIfSigningIn()
    // ignores failures in any other phase and webAuth may report one before it returns.
    setPhase(AuthPhase::signingIn());
    setBrowserFlowActive(true);
    if (sessionController_)
        sessionController_->markAuthorizing();
    const auto url = client_->authorizeURL(transaction.codeVerifier, transaction.state);
    if (!url) {
        failIfSigningIn(messages::misconfigured);
        return;
    }
    // Armed before webAuth, so a completion that runs at once finds this watchdog and cancels it;
    // armed afterwards, it would outlive the attempt.
    startWatchdog();
    deps_.webAuth(
        *url, callbackScheme, [weak = weak_from_this()](std::optional<std::string> callback) {
            auto self = weak.lock();
            if (!self)
                return;
            if (callback) {
                self->handleCallback(*callback);
                return;
            }
            log::error("auth", "sign-in: authorization session closed without a callback");
            self->cancelWatchdog();
            self->failIfSigningIn(messages::cancelled);
        });
}

// Leaves other phases alone: a stray link that arrives while the user is signed in does not
// replace that phase with a failure.
void AuthStore::failIfSigningIn(std::string_view message) {
    if (phase_.kind != AuthPhase::Kind::signingIn)
        return;
    setBrowserFlowActive(false);
    setPhase(AuthPhase::failed(std::string(message)));
}

void AuthStore::startWatchdog() {
    const std::uint64_t generation = ++watchdogGeneration_;
    // The posted timer is never withdrawn, only outdated. If it was armed as generation 1 and
    // cancelWatchdog() moved the counter to 2, it wakes, compares 1 with 2 and returns.
    deps_.executor.postAfter(browserFlowTimeout_, [weak = weak_from_this(), generation] {
        auto self = weak.lock();
        if (!self || self->watchdogGeneration_ != generation)
            return;
        if (self->phase_.kind != AuthPhase::Kind::signingIn)
            return;
        log::error("auth",
                   "sign-in: no callback within the timeout; giving the gate back to the user");
        self->setBrowserFlowActive(false);
        self->setPhase(AuthPhase::failed(std::string(messages::timedOut)));
    });
}

void AuthStore::cancelWatchdog() {
    ++watchdogGeneration_;
}

void AuthStore::handleCallback(const std::string& url) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Comes first because the phase stays signingIn during the code exchange, and a running
    // watchdog could otherwise report a timeout in the middle of it.
    cancelWatchdog();
    log::info("auth", "sign-in: callback received by the app");
    if (!transactionStore_ || !sessionController_) {
        log::error("auth", "sign-in: callback arrived before auth was configured");
        return;
    }
    const auto route = auth_callback_router::route(url);
    const auto* payload = std::get_if<AuthCallbackPayload>(&route);
    if (!payload) {
        log::error("auth", "sign-in: callback URL did not match the auth route");
        failIfSigningIn(messages::foreignLink);
        return;
    }
    const std::string& state =
        std::visit([](const auto& p) -> const std::string& { return p.state; }, *payload);
    // Both payload kinds carry a state, so a provider error is also matched to a transaction
    // before it is reported as declined.
    const auto outcome = transactionStore_->consume(state, deps_.clock.now());
    const auto* transaction = std::get_if<OAuthTransaction>(&outcome);
    if (!transaction) {
        log::error("auth",
                   "sign-in: state did not match a live transaction (replay, expiry, or a second "
                   "attempt)");
        failIfSigningIn(messages::expired);
        return;
    }
    if (std::holds_alternative<ProviderErrorPayload>(*payload)) {
        log::error("auth", "sign-in: Google returned an error instead of a code");
        setBrowserFlowActive(false);
        setPhase(AuthPhase::failed(std::string(messages::declined)));
        return;
    }
    const SecretString code(std::get<AuthorizationCodePayload>(*payload).code);
    // The worker uses captured copies and its own reference to the controller, never the store's
    // members, which belong to the main thread.
    startBackground([weak = weak_from_this(), controller = sessionController_, epoch = authEpoch_,
                     hop = hop_.get(), code, verifier = transaction->codeVerifier,
                     signOutEnded = signOutEnded_](std::stop_token stop) {
        std::optional<SignedInIdentity> identity;
        std::string errorCode;
        int status = 0;
        try {
            // A default-made shared_future has no state and waiting on it is undefined, hence the
            // valid() check.
            if (signOutEnded.valid())
                signOutEnded.wait();  // bounded by the sign-out's own timeout
            identity = controller->completeAuthorization(code, verifier, stop);
        } catch (const AuthTransportError& e) {
            // Only this branch sets the status; after the other failures the log shows 0.
            errorCode = e.code();
            status = e.status();
        } catch (const Error& e) {
            errorCode = e.code();
        } catch (const std::exception&) {
            errorCode = "unexpected";
        }
        hop->post([weak, epoch, identity, errorCode, status] {
            auto self = weak.lock();
            // With epoch 4 captured and 5 current, the result is dropped whole: neither the phase
            // nor the browser flag is touched.
            if (!self || self->authEpoch_ != epoch)
                return;
            self->setBrowserFlowActive(false);
            if (identity) {
                log::info("auth", "sign-in: code exchanged, session established");
                self->setPhase(AuthPhase::signedIn(*identity));
            } else {
                // The category and status only: an error's text can quote answer bytes.
                log::error("auth", "sign-in: code exchange failed: {} (HTTP status {})", errorCode,
                           status);
                self->setPhase(AuthPhase::failed(std::string(messages::exchangeFailed)));
            }
        });
    });
}

}  // namespace velnor
