#include "core/stores/auth_store.h"

#include <algorithm>

#include "core/foundation/log.h"
#include "core/platform/http/http_transport.h"
#include "core/platform/storage/keychain_storing.h"
#include "core/platform/text/text.h"
#include "core/services/auth/auth_callback_router.h"

namespace velnor {
namespace {

namespace messages = auth_store_messages;

}  // namespace

std::shared_ptr<AuthStore> AuthStore::create(Dependencies dependencies) {
    auto store = std::shared_ptr<AuthStore>(new AuthStore(std::move(dependencies)));
    store->apply(store->deps_.resolveConfiguration());
    return store;
}

AuthStore::AuthStore(Dependencies dependencies) : deps_(std::move(dependencies)) {}

AuthStore::~AuthStore() {
    // Each task observes its stop token; their hops back find the store gone.
    for (auto& task : background_)
        task.cancel();
}

std::optional<std::string> AuthStore::blockedSupportCode() const {
    if (phase_.kind == AuthPhase::Kind::blocked)
        return phase_.supportCode;
    return std::nullopt;
}

bool AuthStore::isLocalDemoIdentity() const {
    return phase_.kind == AuthPhase::Kind::signedIn && phase_.identity &&
           phase_.identity->userID == localDemoUserID;
}

void AuthStore::setPhase(AuthPhase phase) {
    changes_.set(phase_, std::move(phase), AuthStoreAspect::phase);
}

void AuthStore::setBrowserFlowActive(bool active) {
    changes_.set(isBrowserFlowActive_, active, AuthStoreAspect::browserFlow);
}

void AuthStore::startBackground(std::function<void(std::stop_token)> work) {
    std::erase_if(background_, [](const Task<void>& task) { return task.isFinished(); });
    background_.emplace_back(std::move(work));
}

void AuthStore::retryConfigurationResolution() {
    apply(deps_.resolveConfiguration());
}

void AuthStore::apply(const AuthConfigurationResult& result) {
    ++authEpoch_;
    // A watchdog or browser flow of the previous configuration must not outlive it.
    cancelWatchdog();
    setBrowserFlowActive(false);
    if (const auto* ready = std::get_if<ValidatedAuthConfiguration>(&result)) {
        configuration_ = *ready;
        configurationError_.reset();
        client_ =
            std::make_shared<SupabaseAuthClient>(ready->supabaseConfig(), deps_.http, *deps_.clock);
        std::shared_ptr<AuthTokenTransport> transport = deps_.transportOverride;
        if (!transport)
            transport = client_;
        sessionController_ = AuthSessionController::create(AuthSessionVault(deps_.keychain, *ready),
                                                           transport, *deps_.clock, *deps_.sleeper);
        transactionStore_.emplace(deps_.keychain, ready->keychainService(), ready->projectRef,
                                  ready->callbackURL());
        setPhase(AuthPhase::signingIn());
        startBackground([weak = weak_from_this(), controller = sessionController_,
                         epoch = authEpoch_, executor = deps_.executor](std::stop_token stop) {
            const AuthSessionState state = controller->restore(stop);
            executor->post([weak, controller, epoch, state] {
                auto self = weak.lock();
                if (!self || self->sessionController_ != controller || self->authEpoch_ != epoch)
                    return;
                self->setPhase(state.identity ? AuthPhase::signedIn(*state.identity)
                                              : AuthPhase::signedOut());
            });
        });
        return;
    }
    configuration_.reset();
    client_.reset();
    sessionController_.reset();
    transactionStore_.reset();
    if (const auto* error = std::get_if<AuthConfigurationError>(&result)) {
        configurationError_ = *error;
        setPhase(AuthPhase::blocked(error->supportCode()));
    } else {
        configurationError_.reset();
        setPhase(AuthPhase::signedOut());
    }
}

void AuthStore::continueWithGoogle() {
    if (!client_ || !transactionStore_)
        return;
    if (phase_.kind == AuthPhase::Kind::signingIn)
        return;
    OAuthTransaction transaction;
    try {
        transaction = transactionStore_->begin(deps_.clock->now());
    } catch (const OAuthTransactionError&) {
        log::error("auth", "sign-in: could not begin transaction");
        setPhase(AuthPhase::failed(std::string(messages::couldNotStart)));
        return;
    }
    setPhase(AuthPhase::signingIn());
    setBrowserFlowActive(true);
    if (sessionController_)
        sessionController_->markAuthorizing();
    const auto url = client_->authorizeURL(transaction.codeVerifier, transaction.state);
    if (!url) {
        failIfSigningIn(messages::misconfigured);
        return;
    }
    startWatchdog();
    if (deps_.webAuth) {
        log::info("auth", "sign-in: presenting the in-app authorization session");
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
    } else {
        log::info("auth", "sign-in: opening the default browser for Google authorization");
        deps_.openURL(*url);
    }
}

void AuthStore::failIfSigningIn(std::string_view message) {
    if (phase_.kind != AuthPhase::Kind::signingIn)
        return;
    setBrowserFlowActive(false);
    setPhase(AuthPhase::failed(std::string(message)));
}

void AuthStore::startWatchdog() {
    const std::uint64_t generation = ++watchdogGeneration_;
    deps_.executor->postAfter(browserFlowTimeout_, [weak = weak_from_this(), generation] {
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
    const auto outcome = transactionStore_->consume(state, deps_.clock->now());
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
    startBackground([weak = weak_from_this(), controller = sessionController_, epoch = authEpoch_,
                     executor = deps_.executor, code,
                     verifier = transaction->codeVerifier](std::stop_token stop) {
        std::optional<SignedInIdentity> identity;
        std::string errorCode;
        int status = 0;
        try {
            identity = controller->completeAuthorization(code, verifier, stop);
        } catch (const AuthTransportError& e) {
            errorCode = e.code();
            status = e.status();
        } catch (const Error& e) {
            errorCode = e.code();
        } catch (const std::exception&) {
            errorCode = "unexpected";
        }
        executor->post([weak, epoch, identity, errorCode, status] {
            auto self = weak.lock();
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

void AuthStore::signOut() {
    ++authEpoch_;
    if (auto controller = sessionController_) {
        startBackground(
            [controller](std::stop_token stop) { controller->signOut(signOutTimeout, stop); });
    }
    if (transactionStore_)
        transactionStore_->clear();
    cancelWatchdog();
    setBrowserFlowActive(false);
    setPhase(AuthPhase::signedOut());
}

void AuthStore::endPendingSignIn() {
    // The pending transaction goes with the attempt: a browser callback that arrives later, even
    // after this build's sign-in is offered again, finds nothing to complete and cannot replace
    // the demo identity.
    if (transactionStore_)
        transactionStore_->clear();
    cancelWatchdog();
    setBrowserFlowActive(false);
}

void AuthStore::enterDemoWorkspace() {
    log::info("auth", "gate: entering the local demo workspace (no session)");
    endPendingSignIn();
    apply(AuthConfigurationUnconfigured{});
}

void AuthStore::enterDemoWorkspace(std::string_view firstName, std::string_view lastName) {
    // Unicode white space too: a name of only no-break spaces is still an empty name.
    const std::string first = text::trimmed(firstName);
    const std::string last = text::trimmed(lastName);
    if (first.empty())
        return;
    log::info("auth", "gate: entering the named local demo workspace (no session)");
    endPendingSignIn();
    apply(AuthConfigurationUnconfigured{});
    std::string local = text::lowercased(first);
    if (!last.empty())
        local += "." + text::lowercased(last);
    setPhase(AuthPhase::signedIn(SignedInIdentity{
        std::string(localDemoUserID), local + "@" + std::string(localDemoEmailDomain),
        last.empty() ? first : first + " " + last, std::nullopt}));
}

}  // namespace velnor
