/*
 * Drives an AuthStore through restore, Google sign-in, failure, sign-out and the demo, with the
 * network, browser, keychain and clock replaced by doubles. A sign-in runs in steps:
 * continueWithGoogle opens an authorize URL that lands in `opened`, callbackFor turns it into the
 * provider's answer, handleCallback starts the code exchange, and the test scripts the exchange's
 * result. Worker results reach the store when the manual executor runs, so a test follows such a
 * step with settle. Time moves through executor.advance, which is how the watchdog is made to
 * fire.
 */
#include <gtest/gtest.h>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/http/url.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/stores/auth_store.h"
#include "tests/core/services/auth/scripted_auth_transport.h"
#include "tests/support/fake_http_transport.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_auth_store.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using P = AuthPhase::Kind;
namespace messages = auth_store_messages;

// Each call builds an equal configuration, so a test can call it again to find the keychain
// service the store writes to, or to fill that service through a vault of its own.
ValidatedAuthConfiguration config() {
    return ValidatedAuthConfiguration::development({"https://proj.example.co", "key"});
}

// No store exists until create(), which leaves a test room to set `webAuth` or `configuration`
// first. The store's callbacks capture the fixture, so the store must go before the other members
// do.
struct StoreFixture : ::testing::Test {
    ManualMainExecutor executor;
    std::shared_ptr<InMemoryKeychainStore> keychain = std::make_shared<InMemoryKeychainStore>();
    std::shared_ptr<testing::ScriptedAuthTransport> transport =
        std::make_shared<testing::ScriptedAuthTransport>();
    // Authorize URLs in the order they were opened. callbackFor reads the last one, so a test that
    // uses an in-app session has to push its URL here itself.
    std::vector<std::string> opened;
    bool browserOpens = true;  // what the default browser's opener answers
    AuthStore::WebAuth webAuth;
    // Read again at each resolution: a test can replace it and call retryConfigurationResolution
    // to move a live store to another result.
    AuthConfigurationResult configuration = config();
    // Shared with the store under test: once a session is signed in, this provider hands out that
    // session's access token.
    AuthSessionTokenProvider tokens;
    std::shared_ptr<AuthStore> store;

    // The web sign-in is picked here, once: an empty `webAuth` means the default browser with a
    // recording opener. Setting `webAuth` after this call has no effect, whereas `browserOpens` is
    // passed by address and can change at any time.
    void create() {
        store = AuthStore::create(
            {.resolveConfiguration = [this] { return configuration; },
             .keychain = keychain,
             .http = std::make_shared<FakeHttpTransport>(),
             .webAuth = webAuth ? webAuth
                                : AuthStore::defaultBrowser(
                                      testing::recordingOpener(&opened, &browserOpens)),
             .tokenTransport = [this](const auto&) { return transport; },
             .sessionTokens = tokens,
             .executor = executor,
             .clock = executor.clock(),
             .sleeper = executor.clock()});
    }
    ~StoreFixture() override {
        // The store goes first, so that its unfinished work is abandoned; the workers are then
        // joined while the executor and transport they may use still exist.
        store.reset();
        joinAbandonedWorkers();
    }
    // Runs main-thread work until the phase has this kind, and prints the actual kind as a number
    // if it never does. A fatal assertion in a helper leaves the helper and not the test, so the
    // lines after a failed settle still run.
    void settle(P kind) {
        ASSERT_TRUE(executor.runUntil([&] { return store->phase().kind == kind; }))
            << int(store->phase().kind);
    }
    // The expiry counts from the executor's clock, not from real time. The tag marks whose session
    // it is: "2" gives access-2, refresh-2 and the name "Ada 2".
    SupabaseSession session(std::chrono::seconds left, std::string tag = "1") {
        return {SecretString("access-" + tag),
                SecretString("refresh-" + tag),
                executor.clock().now() + left,
                {"user-1", "ada@example.com", "Ada " + tag, std::nullopt}};
    }
    // The callback the auth service would send for the last opened authorize URL.
    std::string callbackFor(const std::string& extra = "code=the-code") {
        const auto url = Url::parse(opened.back());
        for (const auto& item : *url->queryItems)
            if (item.name == "redirect_to")
                return *item.value + "&" + extra;
        return {};
    }
};

TEST_F(StoreFixture, SignsInWithTheBrowserAndIgnoresAReplayedCallback) {
    create();
    // The store starts by trying to restore a session; the keychain is empty here, so it settles
    // as signed out.
    EXPECT_EQ(store->phase().kind, P::signingIn);
    settle(P::signedOut);
    EXPECT_TRUE(store->isGateRequired());

    store->continueWithGoogle();
    store->continueWithGoogle();  // a second click starts nothing
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(store->isBrowserFlowActive());
    const std::string callback = callbackFor();
    store->handleCallback(callback);
    ASSERT_TRUE(transport->waitForExchanges(1));
    transport->answerExchange([&] { return session(3600s); });
    settle(P::signedIn);
    EXPECT_EQ(store->identity()->displayName, "Ada 1");
    EXPECT_FALSE(store->isBrowserFlowActive());
    EXPECT_FALSE(store->isGateRequired());
    EXPECT_EQ(tokens.validAccessToken(AccessTokenProviding::minimumTTL, {}).reveal(), "access-1")
        << "the repositories' token provider follows the new session";

    testing::LogCapture log;
    // The first callback used up its transaction, so the same state now matches nothing and the
    // link ends in the log.
    store->handleCallback(callback);
    EXPECT_EQ(store->phase().kind, P::signedIn) << "a replay leaves the identity alone";
    EXPECT_NE(log.text().find("state did not match a live transaction"), std::string::npos);
}

TEST_F(StoreFixture, WatchdogFailsTheAttemptAndALateCallbackStillCompletes) {
    create();
    settle(P::signedOut);
    store->continueWithGoogle();
    executor.advance(120s);
    EXPECT_EQ(store->phase(), AuthPhase::failed(std::string(messages::timedOut)));
    EXPECT_FALSE(store->isBrowserFlowActive());

    // The timeout ends the attempt but not its pending transaction, so the state in this callback
    // is still accepted and its code exchanged.
    store->handleCallback(callbackFor());
    transport->answerExchange([&] { return session(3600s); });
    settle(P::signedIn);
}

// A browser that cannot be opened ends the attempt as a closed session does, without waiting for
// the watchdog; the next attempt starts afresh.
TEST_F(StoreFixture, ABrowserThatDoesNotOpenEndsTheAttemptAtOnce) {
    create();
    settle(P::signedOut);
    browserOpens = false;
    store->continueWithGoogle();
    // The opener records the URL before its refusal counts, so one entry shows that the browser
    // was tried.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(store->phase(), AuthPhase::failed(std::string(messages::cancelled)));
    EXPECT_FALSE(store->isBrowserFlowActive());
    // One second past the 120 at which the watchdog fires; a live one would have replaced the
    // message with timedOut.
    executor.advance(121s);
    EXPECT_EQ(store->phase(), AuthPhase::failed(std::string(messages::cancelled)))
        << "the attempt's watchdog is stopped";

    browserOpens = true;
    store->continueWithGoogle();
    EXPECT_EQ(store->phase().kind, P::signingIn);
    EXPECT_TRUE(store->isBrowserFlowActive());
    store->handleCallback(callbackFor());
    transport->answerExchange([&] { return session(3600s); });
    settle(P::signedIn);
}

TEST_F(StoreFixture, ApplyCancelsTheWatchdogOfTheOldAttempt) {
    create();
    settle(P::signedOut);
    store->continueWithGoogle();
    // A restore that will hang on its refresh, under a new configuration.
    ASSERT_EQ(AuthSessionVault(keychain, config()).store(session(100s)),
              AuthSessionStoreOutcome::stored);
    // The vault above wrote to the keychain the store restores from. With 100 seconds left the
    // session has to be refreshed first, so the restore stays in signingIn until the test answers.
    store->retryConfigurationResolution();
    EXPECT_FALSE(store->isBrowserFlowActive());
    ASSERT_TRUE(transport->waitForRefreshes(1));
    executor.advance(121s);
    EXPECT_EQ(store->phase().kind, P::signingIn) << "the old watchdog must not fail the restore";
    transport->answerRefresh([&] { return session(3600s, "2"); });
    settle(P::signedIn);
}

TEST_F(StoreFixture, ExchangeFailureLogsTheCategoryNeverTheText) {
    create();
    settle(P::signedOut);
    testing::LogCapture log;
    store->continueWithGoogle();
    store->handleCallback(callbackFor());
    // The exception's text carries a marker that stands for a token; the log may name the error's
    // category but must not repeat the marker.
    transport->answerExchange(
        []() -> SupabaseSession { throw DecodingError("near 'tok-SECRET'"); });
    settle(P::failed);
    EXPECT_EQ(store->phase().message, messages::exchangeFailed);
    EXPECT_EQ(log.text().find("SECRET"), std::string::npos);
    EXPECT_NE(log.text().find("code exchange failed: decodingFailed"), std::string::npos);

    // A new attempt puts the phase back to signingIn, so the next settle cannot be met by the
    // first failure. A server error adds its HTTP status to the log.
    store->continueWithGoogle();
    store->handleCallback(callbackFor());
    transport->answerExchange([]() -> SupabaseSession { throw AuthTransportError::server(503); });
    settle(P::failed);
    EXPECT_NE(log.text().find("server (HTTP status 503)"), std::string::npos);
}

TEST_F(StoreFixture, CallbackOutcomes) {
    create();
    settle(P::signedOut);
    store->continueWithGoogle();
    // Two code values make the link malformed. Its state is wrong as well, yet the message is
    // foreignLink and not expired: the link's shape is judged before its state.
    store->handleCallback("velnor://auth/callback?state=S&code=C&code=D");
    EXPECT_EQ(store->phase(), AuthPhase::failed(std::string(messages::foreignLink)));

    store->continueWithGoogle();
    store->handleCallback("velnor://auth/callback?state=wrong&code=C");
    EXPECT_EQ(store->phase(), AuthPhase::failed(std::string(messages::expired)));

    store->continueWithGoogle();
    // The state is the live one here, so the provider's error is believed. None of these three
    // outcomes needs the executor, because no exchange is started.
    store->handleCallback(callbackFor("error=access_denied"));
    EXPECT_EQ(store->phase(), AuthPhase::failed(std::string(messages::declined)));
    EXPECT_FALSE(store->isBrowserFlowActive());
}

// A declined sign-in is the provider's final word on the attempt, even after the watchdog gave up.
TEST_F(StoreFixture, AProviderErrorFailsTheAttemptWhateverThePhase) {
    create();
    settle(P::signedOut);
    store->continueWithGoogle();
    executor.advance(120s);
    ASSERT_EQ(store->phase().message, messages::timedOut);
    store->handleCallback(callbackFor("error=access_denied"));
    EXPECT_EQ(store->phase(), AuthPhase::failed(std::string(messages::declined)));
}

TEST_F(StoreFixture, InAppSessionReturnsItsCallbackOrNothing) {
    // Plays the in-app browser: each completion is kept so that the test decides when the session
    // ends, with nullopt for a closed one.
    std::vector<std::pair<std::string, AuthStore::WebAuthCompletion>> sessions;
    webAuth = [&](const std::string& url, std::string_view scheme,
                  AuthStore::WebAuthCompletion completion) {
        EXPECT_EQ(scheme, "velnor");
        sessions.emplace_back(url, std::move(completion));
    };
    create();
    settle(P::signedOut);
    store->continueWithGoogle();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_TRUE(opened.empty()) << "the in-app session replaces the browser";
    sessions.back().second(std::nullopt);
    EXPECT_EQ(store->phase(), AuthPhase::failed(std::string(messages::cancelled)));
    EXPECT_FALSE(store->isBrowserFlowActive());

    store->continueWithGoogle();
    ASSERT_EQ(sessions.size(), 2u);
    // Lets callbackFor find the redirect address of the in-app session.
    opened.push_back(sessions.back().first);
    sessions.back().second(callbackFor());
    transport->answerExchange([&] { return session(3600s); });
    settle(P::signedIn);
    executor.advance(121s);
    EXPECT_EQ(store->phase().kind, P::signedIn) << "the callback stopped the watchdog";
}

TEST_F(StoreFixture, SignOutDropsAnExchangeInFlight) {
    create();
    settle(P::signedOut);
    store->continueWithGoogle();
    store->handleCallback(callbackFor());
    ASSERT_TRUE(transport->waitForExchanges(1));
    store->signOut();
    EXPECT_FALSE(keychain->contains(config().keychainService(), "oauth.pending.v2"));
    transport->answerExchange([&] { return session(3600s); });
    // Without this wait the executor could be idle because the result had not arrived yet, and the
    // test would pass without delivering it.
    ASSERT_TRUE(executor.waitForPending(1));  // the exchange's result hops back
    executor.runUntilIdle();
    EXPECT_EQ(store->phase().kind, P::signedOut);
}

TEST_F(StoreFixture, EnteringTheDemoEndsAPendingGoogleSignIn) {
    create();
    settle(P::signedOut);
    store->continueWithGoogle();
    const std::string callback = callbackFor();
    store->enterDemoWorkspace("Ada", "");
    EXPECT_TRUE(store->isLocalDemoIdentity());
    EXPECT_FALSE(store->isBrowserFlowActive());
    EXPECT_FALSE(keychain->contains(config().keychainService(), "oauth.pending.v2"));

    // The browser comes back late, during the demo and again once sign-in is offered anew.
    store->handleCallback(callback);
    EXPECT_TRUE(store->isLocalDemoIdentity());
    // Signing out ends the demo, and resolving the configuration again brings sign-in back. The
    // old callback is then tried against a store that could take one.
    store->signOut();
    store->retryConfigurationResolution();
    settle(P::signedOut);
    testing::LogCapture log;
    store->handleCallback(callback);
    EXPECT_NE(log.text().find("state did not match a live transaction"), std::string::npos)
        << "the code is never exchanged";
    EXPECT_EQ(store->phase(), AuthPhase::signedOut()) << "no live attempt: nothing to fail";
    executor.advance(AuthStore::defaultBrowserFlowTimeout);
    EXPECT_EQ(store->phase(), AuthPhase::signedOut()) << "the old watchdog is gone too";
}

TEST_F(StoreFixture, BlockedUnconfiguredAndDemo) {
    configuration = AuthConfigurationError{AuthConfigurationErrorCode::invalidEndpoint};
    create();
    EXPECT_EQ(store->blockedSupportCode(), "AUTH-CONFIG-005");
    EXPECT_FALSE(store->isGateRequired());
    store->handleCallback("velnor://auth/callback?state=S&code=C");
    EXPECT_EQ(store->phase().kind, P::blocked) << "a callback before configuration changes nothing";
    EXPECT_EQ(store->notice(), std::nullopt) << "it is only logged";

    store->enterDemoWorkspace("", "Lovelace");
    EXPECT_EQ(store->phase().kind, P::blocked);
    // No-break and ideographic spaces are white space too: still no first name.
    store->enterDemoWorkspace("\u00A0\u3000\u2028", "Lovelace");
    EXPECT_EQ(store->phase().kind, P::blocked);
    // White space is trimmed from both names, and an empty last name is left out of the address.
    // With " Lovelace" below, the lower-case parts are joined by a dot: ada.lovelace.
    store->enterDemoWorkspace("\u00A0 Ada \n", "\u2003");
    EXPECT_TRUE(store->isLocalDemoIdentity());
    EXPECT_EQ(store->identity(),
              (SignedInIdentity{"local-demo", "ada@demo.velnor.invalid", "Ada", std::nullopt}));
    store->enterDemoWorkspace("Ada", " Lovelace");
    EXPECT_EQ(store->identity()->email, "ada.lovelace@demo.velnor.invalid");
    EXPECT_FALSE(store->isGateRequired());
    EXPECT_THROW(tokens.validAccessToken(AccessTokenProviding::minimumTTL, {}), AuthSessionError)
        << "the demo has no session to hand tokens from";

    configuration = config();
    // A usable configuration replaces the demo with an ordinary restore, which finds no session.
    store->retryConfigurationResolution();
    EXPECT_EQ(store->phase().kind, P::signingIn);
    settle(P::signedOut);
}

}  // namespace
}  // namespace velnor
