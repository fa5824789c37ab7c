/*
 * Keeps the sign-in phase in step with the resolved configuration. `apply` is the centre: it
 * builds or drops the client, session controller and transaction store together, then restores a
 * saved session on a background task whose result hops back to the store's thread. `authEpoch_`
 * marks which configuration or sign-out a late result belongs to, and results from an older epoch
 * are ignored. Signing out and entering the demo workspace also end any pending browser flow.
 */
#include "core/stores/auth_store.h"

#include <algorithm>
#include <stdexcept>

#include "core/foundation/log.h"
#include "core/platform/text/text.h"

namespace velnor {

// The returned function calls `completion` only when the browser could not be opened, with an
// empty result. After a successful opening it reports nothing, so the outcome of the flow has to
// arrive another way.
AuthStore::WebAuth AuthStore::defaultBrowser(UrlOpener openURL) {
    return [openURL = std::move(openURL)](const std::string& url, std::string_view,
                                          const WebAuthCompletion& completion) {
        log::info("auth", "sign-in: opening the default browser for Google authorization");
        if (!openURL(url)) {
            log::error("auth", "sign-in: the default browser could not be opened");
            if (completion)
                completion(std::nullopt);
        }
    };
}

std::shared_ptr<AuthStore> AuthStore::create(Dependencies dependencies) {
    if (!dependencies.resolveConfiguration || !dependencies.webAuth || !dependencies.tokenTransport)
        throw std::invalid_argument("AuthStore: every dependency is required");
    auto store = std::shared_ptr<AuthStore>(new AuthStore(std::move(dependencies)));
    // Must run after the `shared_ptr` exists: `apply` captures `weak_from_this`, which would be
    // empty inside the constructor, and the restored session would then be dropped.
    store->apply(store->deps_.resolveConfiguration());
    return store;
}

AuthStore::AuthStore(Dependencies dependencies)
    : deps_(std::move(dependencies)), hop_(deps_.executor) {}

// The tasks request stop as they are released and the hop closes, so late results go nowhere.
AuthStore::~AuthStore() {
    // The repositories stop getting tokens from a session only lingering workers still hold.
    deps_.sessionTokens.follow({});
}

ObservationToken AuthStore::observe(std::function<void(AuthStoreAspect)> callback) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return changes_.observe(std::move(callback));
}

ObservationToken AuthStore::observe(std::initializer_list<AuthStoreAspect> aspects,
                                    std::function<void()> callback) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return changes_.observe(aspects, std::move(callback));
}

const AuthPhase& AuthStore::phase() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return phase_;
}

bool AuthStore::isBrowserFlowActive() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return isBrowserFlowActive_;
}

const std::optional<ValidatedAuthConfiguration>& AuthStore::configuration() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return configuration_;
}

const std::optional<AuthConfigurationError>& AuthStore::configurationError() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return configurationError_;
}

const std::shared_ptr<AuthSessionController>& AuthStore::sessionController() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return sessionController_;
}

std::optional<SignedInIdentity> AuthStore::identity() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return phase_.identity;
}

// Without a configuration, whether blocked or unconfigured, there is nothing to sign in to, so no
// gate is required.
bool AuthStore::isGateRequired() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return configuration_ && !phase_.identity;
}

std::chrono::milliseconds AuthStore::browserFlowTimeout() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return browserFlowTimeout_;
}

void AuthStore::setBrowserFlowTimeout(std::chrono::milliseconds timeout) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    browserFlowTimeout_ = timeout;
}

const std::optional<std::string>& AuthStore::notice() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return notice_;
}

std::optional<std::string> AuthStore::blockedSupportCode() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (phase_.kind == AuthPhase::Kind::blocked)
        return phase_.supportCode;
    return std::nullopt;
}

bool AuthStore::isLocalDemoIdentity() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return phase_.kind == AuthPhase::Kind::signedIn && phase_.identity &&
           phase_.identity->userID == localDemoUserID;
}

void AuthStore::setPhase(AuthPhase phase) {
    changes_.set(phase_, std::move(phase), AuthStoreAspect::phase);
}

void AuthStore::setBrowserFlowActive(bool active) {
    changes_.set(isBrowserFlowActive_, active, AuthStoreAspect::browserFlow);
}

// Finished tasks are removed only when new work starts. Running ones stay in the list, which owns
// them; releasing a task requests its stop.
void AuthStore::startBackground(std::function<void(std::stop_token)> work) {
    std::erase_if(background_, [](const Task<void>& task) { return task.isFinished(); });
    background_.emplace_back(std::move(work));
}

// Applies the result even if it equals the previous one, so a ready configuration gets a new
// controller and a new restore each time.
void AuthStore::retryConfigurationResolution() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    apply(deps_.resolveConfiguration());
}

void AuthStore::apply(const AuthConfigurationResult& result) {
    // Invalidates a restore still running for the previous configuration.
    ++authEpoch_;
    // A watchdog or browser flow of the previous configuration must not outlive it.
    cancelWatchdog();
    setBrowserFlowActive(false);
    if (const auto* ready = std::get_if<ValidatedAuthConfiguration>(&result)) {
        configuration_ = *ready;
        configurationError_.reset();
        // The same client is handed to the token transport below.
        client_ = std::make_shared<SupabaseAuthClient>(
            ready->supabaseConfig(), deps_.keychain.pointer(), deps_.http.pointer(), deps_.clock);
        sessionController_ = AuthSessionController::create(
            AuthSessionVault(deps_.keychain.pointer(), *ready), deps_.tokenTransport(client_),
            deps_.clock, deps_.sleeper);
        deps_.sessionTokens.follow(sessionController_);
        transactionStore_.emplace(deps_.keychain.pointer(), ready->keychainService(),
                                  ready->projectRef, ready->callbackURL());
        setPhase(AuthPhase::signingIn());
        // The worker holds the controller strongly and the store only weakly, so the restore can
        // finish after the store is gone without touching it.
        startBackground([weak = weak_from_this(), controller = sessionController_,
                         epoch = authEpoch_, hop = hop_.get()](std::stop_token stop) {
            const AuthSessionState state = controller->restore(stop);
            hop->post([weak, controller, epoch, state] {
                auto self = weak.lock();
                // Both tests are needed. A new configuration replaces the controller, but
                // `signOut` keeps it and only moves the epoch: a restore started at epoch 1 and
                // followed by a sign-out finds epoch 2, and its identity is not published.
                if (!self || self->sessionController_ != controller || self->authEpoch_ != epoch)
                    return;
                self->setPhase(state.identity ? AuthPhase::signedIn(*state.identity)
                                              : AuthPhase::signedOut());
            });
        });
        return;
    }
    // Everything tied to a session goes together, so no controller, client or token source of the
    // old configuration stays behind in the store.
    configuration_.reset();
    client_.reset();
    sessionController_.reset();
    deps_.sessionTokens.follow({});
    transactionStore_.reset();
    if (const auto* error = std::get_if<AuthConfigurationError>(&result)) {
        configurationError_ = *error;
        // An error blocks with its support code; the unconfigured result ends signed out with no
        // error.
        setPhase(AuthPhase::blocked(error->supportCode()));
    } else {
        configurationError_.reset();
        setPhase(AuthPhase::signedOut());
    }
}

void AuthStore::signOut() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    ++authEpoch_;
    if (auto controller = sessionController_) {
        // Held through a `shared_ptr` because `std::function` needs a copyable callable and a
        // promise can only be moved.
        auto ended = std::make_shared<std::promise<void>>();
        signOutEnded_ = ended->get_future().share();
        startBackground([controller, ended](std::stop_token stop) {
            try {
                controller->signOut(signOutTimeout, stop);
            } catch (...) {
                // Fulfilled on failure too, so whoever waits on `signOutEnded_` is released. The
                // future carries no exception; the rethrow leaves that to the task.
                ended->set_value();
                throw;
            }
            ended->set_value();
        });
    }
    // From here on the local sign-out does not wait for the worker: the phase becomes signed out
    // at once, while the controller's sign-out continues in the background.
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
    VELNOR_ASSERT_ON_THREAD(thread_);
    log::info("auth", "gate: entering the local demo workspace (no session)");
    // Must come before `apply`, which drops `transactionStore_` without calling `clear` on it.
    endPendingSignIn();
    apply(AuthConfigurationUnconfigured{});
}

void AuthStore::enterDemoWorkspace(std::string_view firstName, std::string_view lastName) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Unicode white space too: a name of only no-break spaces is still an empty name.
    const std::string first = text::trimmed(firstName);
    const std::string last = text::trimmed(lastName);
    // Returns before anything is touched, so an empty first name leaves the pending sign-in and
    // the current phase as they were.
    if (first.empty())
        return;
    log::info("auth", "gate: entering the named local demo workspace (no session)");
    endPendingSignIn();
    apply(AuthConfigurationUnconfigured{});
    // First name "Mia" and last name "Stone" give the local part "mia.stone" and the display name
    // "Mia Stone"; without a last name they are "mia" and "Mia".
    std::string local = text::lowercased(first);
    if (!last.empty())
        local += "." + text::lowercased(last);
    // Set after `apply`, which has just published signed out and would otherwise overwrite this
    // identity. `configuration_` is empty by now, so `isGateRequired` is false.
    setPhase(AuthPhase::signedIn(SignedInIdentity{
        std::string(localDemoUserID), local + "@" + std::string(localDemoEmailDomain),
        last.empty() ? first : first + " " + last, std::nullopt}));
}

}  // namespace velnor
