/*
 * Drives an AuthViewModel over an AuthStore whose clock, executor, keychain, HTTP and token
 * transport are test doubles, so that a browser sign-in runs in one process. A test first replaces
 * the configuration if it wants another, then calls create(), then settle() to run the executor
 * until the store reaches a phase, and compares the model's properties and signals with that
 * phase. Signal spies are made or cleared just before the step they measure, since their counts
 * would otherwise include the set-up.
 */
#include "workspace/viewmodels/entry/auth_view_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/http/url.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "tests/core/services/auth/scripted_auth_transport.h"
#include "tests/support/fake_http_transport.h"
#include "tests/support/test_auth_store.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using P = AuthPhase::Kind;

struct AuthViewModelTest : ::testing::Test {
    ManualMainExecutor executor;
    std::shared_ptr<InMemoryKeychainStore> keychain = std::make_shared<InMemoryKeychainStore>();
    std::shared_ptr<testing::ScriptedAuthTransport> transport =
        std::make_shared<testing::ScriptedAuthTransport>();
    // Each address the store opens lands here in place of a browser; callback() reads the last
    // one.
    std::vector<std::string> opened;
    // The lambda in create() reads this field when the store calls it, so a test that wants
    // another configuration must assign it before create().
    AuthConfigurationResult configuration =
        ValidatedAuthConfiguration::development({"https://proj.example.co", "key"});
    AuthSessionTokenProvider tokens;
    std::shared_ptr<AuthStore> store;
    std::unique_ptr<AuthViewModel> model;

    void create() {
        // The store keeps callbacks that capture this and a pointer to opened, so it must not
        // outlive the fixture. Clock and sleeper both come from the manual executor, which is why
        // a test can pass a timeout without real waiting.
        store = AuthStore::create(
            {.resolveConfiguration = [this] { return configuration; },
             .keychain = keychain,
             .http = std::make_shared<FakeHttpTransport>(),
             .webAuth = AuthStore::defaultBrowser(testing::recordingOpener(&opened)),
             .tokenTransport = [this](const auto&) { return transport; },
             .sessionTokens = tokens,
             .executor = executor,
             .clock = executor.clock(),
             .sleeper = executor.clock()});
        model = std::make_unique<AuthViewModel>(store);
    }
    ~AuthViewModelTest() override {
        // The model observes the store and so goes first. The workers are joined last but still
        // inside this body, while the executor, the transport and the other members exist; those
        // are destroyed only after it returns.
        model.reset();
        store.reset();
        joinAbandonedWorkers();
    }
    void settle(P kind) {
        // A failed ASSERT returns from this helper only: the calling test records the failure and
        // goes on.
        ASSERT_TRUE(executor.runUntil([&] { return store->phase().kind == kind; }));
    }
    // Builds the address the browser would come back with: the redirect_to value of the last
    // opened address plus a code. The code is joined with "&", so the redirect address must
    // already carry a query. At least one address must have been opened.
    std::string callback() {
        const auto url = Url::parse(opened.back());
        for (const auto& item : *url->queryItems)
            if (item.name == "redirect_to")
                return *item.value + "&code=the-code";
        return {};
    }
};

// What the entry screen offers in each phase.
struct Offer {
    QString phase;
    bool busy;
    bool signInEnabled;
    bool localDemoEnabled;
    bool signOut;
    bool error;
};

// The expected phase is streamed into the later checks so that a mismatch in a bare true or false
// tells which offer it belongs to.
void expectOffer(const AuthViewModel& model, const Offer& offer) {
    EXPECT_EQ(model.phase(), offer.phase);
    EXPECT_EQ(model.busy(), offer.busy) << offer.phase.toStdString();
    EXPECT_EQ(model.signInEnabled(), offer.signInEnabled) << offer.phase.toStdString();
    EXPECT_EQ(model.localDemoEnabled(), offer.localDemoEnabled) << offer.phase.toStdString();
    EXPECT_EQ(model.signOutAvailable(), offer.signOut) << offer.phase.toStdString();
    EXPECT_EQ(model.messageIsError(), offer.error) << offer.phase.toStdString();
}

TEST_F(AuthViewModelTest, FollowsABrowserSignInWithItsSignals) {
    create();
    // Restoring a saved session: nothing to click but the demo waits too.
    expectOffer(*model, {"signingIn", true, false, false, false, false});
    EXPECT_EQ(model->message(), "Checking for your saved session…");

    // Made after create(), so they count only the step from restoring to signed out, which must
    // announce each property exactly once.
    QSignalSpy phase(model.get(), &AuthViewModel::phaseChanged);
    QSignalSpy message(model.get(), &AuthViewModel::messageChanged);
    QSignalSpy availability(model.get(), &AuthViewModel::availabilityChanged);
    settle(P::signedOut);
    EXPECT_EQ(phase.count(), 1);
    EXPECT_EQ(message.count(), 1);
    EXPECT_EQ(availability.count(), 1);
    expectOffer(*model, {"signedOut", false, true, true, false, false});
    EXPECT_TRUE(model->signInAvailable());
    EXPECT_EQ(model->message(), "Sign in to continue.");

    phase.clear();
    message.clear();
    model->signIn();
    model->signIn();  // a second click starts nothing
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(phase.count(), 1);
    EXPECT_GE(message.count(), 1);
    EXPECT_EQ(model->message(), "Finish signing in with Google in your browser.");
    // The browser may never come back: the demo stays open as a way out.
    expectOffer(*model, {"signingIn", true, false, true, false, false});

    // Not cleared again below, so the count runs on: 1 once the exchange has signed in, 2 after
    // the sign-out.
    phase.clear();
    store->handleCallback(callback());
    // The expiry is counted from the manual clock, 3600 seconds ahead, so the session is fresh by
    // the store's own time whatever the real time is.
    transport->answerExchange([&] {
        return SupabaseSession{SecretString("access"),
                               SecretString("refresh"),
                               executor.clock().now() + 3600s,
                               {"user-1", "ada@example.com", "Ada Lovelace", std::nullopt}};
    });
    settle(P::signedIn);
    EXPECT_EQ(phase.count(), 1);
    EXPECT_EQ(model->message(), "Signed in as Ada Lovelace.");
    expectOffer(*model, {"signedIn", false, false, false, true, false});
    EXPECT_FALSE(model->localDemoAvailable());

    // Signing out must take effect within the call: no settle() stands between it and the checks.
    model->signOut();
    EXPECT_EQ(phase.count(), 2);
    expectOffer(*model, {"signedOut", false, true, true, false, false});
}

TEST_F(AuthViewModelTest, AFailedAttemptShowsTheStoreMessageAndOffersSignInAgain) {
    create();
    settle(P::signedOut);
    model->signIn();
    QSignalSpy message(model.get(), &AuthViewModel::messageChanged);
    // No callback is delivered, so moving the clock by the store's own limit is what ends the
    // attempt.
    executor.advance(AuthStore::defaultBrowserFlowTimeout);
    EXPECT_GE(message.count(), 1);
    EXPECT_EQ(model->message().toStdString(), auth_store_messages::timedOut);
    expectOffer(*model, {"failed", false, true, true, false, true});
}

TEST_F(AuthViewModelTest, ABlockedBuildOffersNothingButItsSupportCode) {
    configuration = AuthConfigurationError{AuthConfigurationErrorCode::secretKeyMaterial};
    create();
    expectOffer(*model, {"blocked", false, false, false, false, true});
    EXPECT_FALSE(model->signInAvailable());
    EXPECT_FALSE(model->localDemoAvailable());
    EXPECT_EQ(model->message(),
              "Sign-in isn't available on this build. Support code: AUTH-CONFIG-008");
    // Called although neither is offered, to show that the actions themselves leave the phase
    // alone and not just the buttons.
    model->signIn();
    model->enterLocalDemo();
    EXPECT_EQ(store->phase().kind, P::blocked);
}

TEST_F(AuthViewModelTest, TheNamedDemoSplitsTheNameAtTheFirstSpace) {
    create();
    settle(P::signedOut);
    QSignalSpy name(model.get(), &AuthViewModel::demoNameChanged);
    // The second call sets the same text and must stay silent, hence the single signal.
    model->setDemoName(QStringLiteral("  Ada   King Lovelace\u00a0"));
    model->setDemoName(QStringLiteral("  Ada   King Lovelace\u00a0"));
    EXPECT_EQ(name.count(), 1);

    QSignalSpy phase(model.get(), &AuthViewModel::phaseChanged);
    model->enterLocalDemo();
    EXPECT_EQ(phase.count(), 1);
    ASSERT_TRUE(store->identity());
    // The outer spaces, the no-break space included, are gone and the three spaces after "Ada"
    // have become one.
    EXPECT_EQ(store->identity()->displayName, "Ada King Lovelace");
    EXPECT_EQ(model->message(), "Signed in as Ada King Lovelace (local demo).");
    EXPECT_FALSE(model->signInAvailable()) << "the demo needs no backend";
    expectOffer(*model, {"signedIn", false, false, false, true, false});

    model->signOut();
    settle(P::signedOut);
    EXPECT_TRUE(model->signInAvailable()) << "leaving the demo offers sign-in again";
    EXPECT_EQ(model->message(), "Sign in to continue.");
}

// The store drops its configuration for the unnamed demo while its phase stays signed out, and
// announces nothing; the view model must still take the sign-in button away.
TEST_F(AuthViewModelTest, TheUnnamedDemoAnnouncesThatSignInIsGone) {
    create();
    settle(P::signedOut);
    // Nothing but white space, the no-break space included, counts as no name and leads to the
    // unnamed demo.
    model->setDemoName(QStringLiteral(" \u00a0 "));
    QSignalSpy availability(model.get(), &AuthViewModel::availabilityChanged);
    QSignalSpy message(model.get(), &AuthViewModel::messageChanged);
    model->enterLocalDemo();
    EXPECT_FALSE(store->isGateRequired());
    EXPECT_GE(availability.count(), 1);
    EXPECT_GE(message.count(), 1);
    EXPECT_FALSE(model->signInAvailable());
    EXPECT_EQ(model->message(), "Working locally, without an account.");
}

TEST_F(AuthViewModelTest, ABuildWithoutSignInSaysSoAndOffersTheDemo) {
    configuration = AuthConfigurationUnconfigured{};
    create();
    // No settle() comes first: without a configuration the store is signed out as soon as it is
    // created, whereas with a valid one it starts in signingIn.
    expectOffer(*model, {"signedOut", false, false, true, false, false});
    EXPECT_FALSE(model->signInAvailable());
    EXPECT_EQ(model->message(),
              "Sign-in isn't set up on this build. The local demo works without an account.");
    QSignalSpy message(model.get(), &AuthViewModel::messageChanged);
    model->enterLocalDemo();
    EXPECT_EQ(message.count(), 1);
    EXPECT_EQ(model->message(), "Working locally, without an account.");
}

TEST_F(AuthViewModelTest, ADestroyedViewModelNoLongerHearsTheStore) {
    create();
    // Destroyed while the session is still being restored, so both the change that settle() waits
    // for and the demo's sign-in happen after the model is gone.
    model.reset();
    settle(P::signedOut);  // would call into the destroyed view model if still subscribed
    store->enterDemoWorkspace("Ada", "");
    EXPECT_EQ(store->phase().kind, P::signedIn);
}

}  // namespace
}  // namespace velnor
