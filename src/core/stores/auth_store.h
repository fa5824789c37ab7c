#pragma once

// The observable sign-in state of the application: applies the auth configuration, drives Google
// sign-in by PKCE through the default browser (or an injected web-authentication function), guards
// the flow with a watchdog, matches the returning callback to the pending transaction, and offers
// a local demo without a backend.
//
// Confined to the main thread. Background work (restore, code exchange, sign-out) runs on workers
// and hops back with the auth epoch it started under; a result whose epoch moved, or whose store is
// gone, is dropped.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platform/concurrency/clock.h"
#include "core/platform/concurrency/main_executor.h"
#include "core/platform/concurrency/observable.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/concurrency/thread_checker.h"
#include "core/platform/http/http_transport.h"
#include "core/platform/storage/keychain_storing.h"
#include "core/services/auth/auth_configuration.h"
#include "core/services/auth/auth_session_controller.h"
#include "core/services/auth/auth_session_token_provider.h"
#include "core/services/auth/oauth_transaction.h"
#include "core/services/auth/supabase_auth_client.h"
#include "core/stores/store_support.h"

namespace velnor {

// `notice`: something the user should be told that changes no state (see notice()).
enum class AuthStoreAspect { phase, browserFlow, notice };

struct AuthPhase {
    enum class Kind { signedOut, signingIn, signedIn, failed, blocked };
    Kind kind = Kind::signedOut;
    std::optional<SignedInIdentity> identity;  // signedIn
    std::string message;                       // failed: the text shown to the user
    std::string supportCode;                   // blocked

    static AuthPhase signedOut() { return {}; }
    static AuthPhase signingIn() { return {Kind::signingIn, std::nullopt, {}, {}}; }
    static AuthPhase signedIn(SignedInIdentity identity) {
        return {Kind::signedIn, std::move(identity), {}, {}};
    }
    static AuthPhase failed(std::string message) {
        return {Kind::failed, std::nullopt, std::move(message), {}};
    }
    static AuthPhase blocked(std::string code) {
        return {Kind::blocked, std::nullopt, {}, std::move(code)};
    }
    bool operator==(const AuthPhase&) const = default;
};

namespace auth_store_messages {
inline constexpr std::string_view couldNotStart = "Google sign-in couldn't start. Try again.";
inline constexpr std::string_view misconfigured =
    "Sign-in is misconfigured on this build. Try again after an update.";
inline constexpr std::string_view cancelled =
    "Sign-in was cancelled or didn't complete. Try again.";
inline constexpr std::string_view foreignLink = "That sign-in link wasn't for Velnor. Try again.";
inline constexpr std::string_view expired =
    "That sign-in attempt expired or was superseded. Try again.";
inline constexpr std::string_view declined = "Google declined the sign-in. Try again.";
inline constexpr std::string_view exchangeFailed =
    "Couldn't finish signing in. Check your connection and try again.";
inline constexpr std::string_view timedOut = "Sign-in didn't come back. Try again.";
}  // namespace auth_store_messages

class AuthStore : public std::enable_shared_from_this<AuthStore> {
  public:
    static constexpr std::string_view callbackScheme = "velnor";
    static constexpr std::string_view localDemoUserID = "local-demo";
    static constexpr std::string_view localDemoEmailDomain = "demo.velnor.invalid";
    static constexpr std::chrono::seconds defaultBrowserFlowTimeout{120};
    static constexpr std::chrono::milliseconds signOutTimeout{3'000};

    using ConfigurationResolver = std::function<AuthConfigurationResult()>;
    // Answers whether the URL was handed to an application that opens it.
    using UrlOpener = std::function<bool(const std::string& url)>;
    using WebAuthCompletion = std::function<void(std::optional<std::string> callbackURL)>;
    // Shows the authorize URL. An in-app session hands the callback URL (or nothing, when the user
    // closed it) to the completion; the default browser calls it only with nothing, at once, when
    // it could not be opened, and otherwise the callback arrives through handleCallback().
    using WebAuth = std::function<void(const std::string& url, std::string_view callbackScheme,
                                       WebAuthCompletion completion)>;
    // The transport that exchanges codes and refreshes sessions for a configuration's client.
    using TokenTransportFactory = std::function<std::shared_ptr<AuthTokenTransport>(
        const std::shared_ptr<SupabaseAuthClient>& client)>;

    // Sign-in in the default browser: opens the URL and leaves the callback to the link handler;
    // a browser that does not open ends the attempt at once.
    static WebAuth defaultBrowser(UrlOpener openURL);
    // The configuration's own auth client exchanges the codes.
    static std::shared_ptr<AuthTokenTransport> clientTransport(
        const std::shared_ptr<SupabaseAuthClient>& client) {
        return client;
    }

    struct Dependencies {
        ConfigurationResolver resolveConfiguration;
        Shared<KeychainStoring> keychain;
        Shared<HttpTransport> http;
        WebAuth webAuth;
        TokenTransportFactory tokenTransport = clientTransport;
        // Pointed at every new session, so the backend repositories sharing it use its tokens.
        AuthSessionTokenProvider& sessionTokens;
        MainExecutor& executor;
        const Clock& clock;
        Sleeper& sleeper;
    };

    // Calls the resolver once and applies its result. On the main thread.
    static std::shared_ptr<AuthStore> create(Dependencies dependencies);
    AuthStore(const AuthStore&) = delete;
    AuthStore& operator=(const AuthStore&) = delete;
    // Stops background work and returns; workers still running drop their results.
    ~AuthStore();

    [[nodiscard]] ObservationToken observe(std::function<void(AuthStoreAspect)> callback);
    [[nodiscard]] ObservationToken observe(std::initializer_list<AuthStoreAspect> aspects,
                                           std::function<void()> callback);

    const AuthPhase& phase() const;
    bool isBrowserFlowActive() const;
    const std::optional<ValidatedAuthConfiguration>& configuration() const;
    const std::optional<AuthConfigurationError>& configurationError() const;
    const std::shared_ptr<AuthSessionController>& sessionController() const;
    std::optional<SignedInIdentity> identity() const;
    bool isGateRequired() const;
    std::optional<std::string> blockedSupportCode() const;
    bool isLocalDemoIdentity() const;
    // The last thing the user should be told that changes no state; announced through
    // AuthStoreAspect::notice each time. A sign-in link that comes while sign-in is not set up is
    // only logged, so nothing sets it at present.
    const std::optional<std::string>& notice() const;
    std::chrono::milliseconds browserFlowTimeout() const;
    void setBrowserFlowTimeout(std::chrono::milliseconds timeout);

    void retryConfigurationResolution();
    void continueWithGoogle();
    void handleCallback(const std::string& url);
    void signOut();
    void enterDemoWorkspace();
    void enterDemoWorkspace(std::string_view firstName, std::string_view lastName);

  private:
    explicit AuthStore(Dependencies dependencies);

    void apply(const AuthConfigurationResult& result);
    void setPhase(AuthPhase phase);
    void setBrowserFlowActive(bool active);
    void failIfSigningIn(std::string_view message);
    void endPendingSignIn();
    void startWatchdog();
    void cancelWatchdog();
    void startBackground(std::function<void(std::stop_token)> work);

    ThreadChecker thread_;
    Dependencies deps_;
    StoreMainHopHandle hop_;
    Observable<AuthStoreAspect> changes_;
    AuthPhase phase_;
    bool isBrowserFlowActive_ = false;
    std::optional<ValidatedAuthConfiguration> configuration_;
    std::optional<AuthConfigurationError> configurationError_;
    std::optional<std::string> notice_;
    std::shared_ptr<AuthSessionController> sessionController_;
    std::shared_ptr<SupabaseAuthClient> client_;
    std::optional<PendingOAuthTransactionStore> transactionStore_;
    std::uint64_t authEpoch_ = 0;
    std::uint64_t watchdogGeneration_ = 0;  // a watchdog fires only while it is the newest one
    std::chrono::milliseconds browserFlowTimeout_ = defaultBrowserFlowTimeout;
    std::vector<Task<void>> background_;
    // The last sign-out's ending of the session on its worker: a sign-in made after it exchanges
    // its code only once that has run, or the late sign-out would supersede the new session.
    std::shared_future<void> signOutEnded_;
};

}  // namespace velnor
