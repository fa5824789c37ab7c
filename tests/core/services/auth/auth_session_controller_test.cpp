#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/services/auth/auth_session_controller.h"
#include "core/services/auth/auth_session_token_provider.h"
#include "tests/core/services/auth/scripted_auth_transport.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using K = AuthSessionState::Kind;
using testing::ScriptedAuthTransport;

ValidatedAuthConfiguration config() {
    return ValidatedAuthConfiguration::development({"https://proj.example.co", "key"});
}

struct ControllerFixture : ::testing::Test {
    ManualClock clock;
    std::shared_ptr<InMemoryKeychainStore> keychain = std::make_shared<InMemoryKeychainStore>();
    std::shared_ptr<ScriptedAuthTransport> transport = std::make_shared<ScriptedAuthTransport>();
    AuthSessionVault vault{keychain, config()};
    std::shared_ptr<AuthSessionController> controller =
        AuthSessionController::create(vault, transport, clock, clock);

    SupabaseSession session(std::chrono::seconds left, std::string tag = "1") {
        return SupabaseSession{SecretString("access-" + tag),
                               SecretString("refresh-" + tag),
                               clock.now() + left,
                               {"user-1", "a@b.c", "User " + tag, std::nullopt}};
    }
    ScriptedAuthTransport::Answer gives(SupabaseSession s) {
        return [s] { return s; };
    }
    static ScriptedAuthTransport::Answer fails(AuthTransportError e) {
        return [e]() -> SupabaseSession { throw e; };
    }
    std::optional<SupabaseSession> stored() {
        const auto loaded = vault.load(clock.now());
        if (auto* r = std::get_if<AuthSessionRecordV2>(&loaded))
            return r->session;
        return std::nullopt;
    }
};

// Without a session in memory the sign-out sends nothing and clears the vault a second time, so
// a record whose first removal failed is still removed.
TEST_F(ControllerFixture, ASignOutWithoutASessionClearsTheVaultTwice) {
    ASSERT_EQ(vault.store(session(600s)), AuthSessionStoreOutcome::stored);
    keychain->failNext(KeychainOperation::remove, KeychainErrorKind::accessDenied);
    controller->signOut(3s, {});
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_EQ(transport->logoutCount(), 0);
}

TEST_F(ControllerFixture, ConcurrentCallersShareOneRefreshAndEachIsFilteredByItsGeneration) {
    controller->adopt(session(100s));
    std::vector<std::future<SecretString>> callers;
    for (int i = 0; i < 10; ++i)
        callers.push_back(
            std::async(std::launch::async, [&] { return controller->validAccessToken(60s, {}); }));
    ASSERT_TRUE(transport->waitForRefreshes(1));
    transport->answerRefresh(gives(session(3600s, "2")));
    for (auto& caller : callers)
        EXPECT_EQ(caller.get().reveal(), "access-2");
    EXPECT_EQ(transport->refreshCount(), 1);
    EXPECT_EQ(stored()->accessToken.reveal(), "access-2");
    EXPECT_EQ(controller->sessionGeneration(), 1u) << "a refresh keeps the generation";
}

TEST_F(ControllerFixture, RefreshWindowAndMinimumLifetime) {
    controller->adopt(session(400s));
    EXPECT_EQ(controller->validAccessToken(60s, {}).reveal(), "access-1");
    auto waiting =
        std::async(std::launch::async, [&] { return controller->validAccessToken(600s, {}); });
    ASSERT_TRUE(transport->waitForRefreshes(1));
    transport->answerRefresh(gives(session(3600s, "2")));
    EXPECT_EQ(waiting.get().reveal(), "access-2");

    controller->adopt(session(200s, "3"));
    waiting = std::async(std::launch::async, [&] { return controller->validAccessToken(60s, {}); });
    ASSERT_TRUE(transport->waitForRefreshes(2)) << "the 300 s window wins over 60 s";
    transport->answerRefresh(gives(session(3600s, "4")));
    EXPECT_EQ(waiting.get().reveal(), "access-4");
}

TEST_F(ControllerFixture, OnlyARefusedRefreshEndsTheSession) {
    controller->adopt(session(100s));
    for (const auto& temporary :
         {AuthTransportError::server(503), AuthTransportError::server(429),
          AuthTransportError::server(408), AuthTransportError(AuthTransportErrorKind::network)}) {
        auto waiting = std::async(std::launch::async,
                                  [&] { return controller->forceRefreshedAccessToken({}); });
        transport->answerRefresh(fails(temporary));
        EXPECT_THROW(waiting.get(), AuthTransportError);
        EXPECT_EQ(controller->state().kind, K::authenticated);
        EXPECT_TRUE(stored()) << "a temporary outage never signs out";
    }
    auto malformed =
        std::async(std::launch::async, [&] { return controller->forceRefreshedAccessToken({}); });
    transport->answerRefresh([]() -> SupabaseSession { throw DecodingError("token answer"); });
    EXPECT_THROW(malformed.get(), DecodingError);
    EXPECT_EQ(controller->state().kind, K::authenticated);
    EXPECT_EQ(stored()->accessToken.reveal(), "access-1") << "a malformed answer changes nothing";

    auto waiting =
        std::async(std::launch::async, [&] { return controller->forceRefreshedAccessToken({}); });
    transport->answerRefresh(fails(AuthTransportError(AuthTransportErrorKind::invalidGrant, 400)));
    EXPECT_THROW(waiting.get(), AuthTransportError);
    EXPECT_EQ(controller->state().kind, K::revoked);
    EXPECT_FALSE(stored());
    EXPECT_THROW(controller->validAccessToken(60s, {}), AuthSessionError);
}

TEST_F(ControllerFixture, SignOutDuringARefreshIsNeverUndone) {
    controller->adopt(session(100s));
    auto waiting =
        std::async(std::launch::async, [&] { return controller->validAccessToken(60s, {}); });
    ASSERT_TRUE(transport->waitForRefreshes(1));
    auto signingOut = std::async(std::launch::async, [&] { controller->signOut(3s, {}); });
    ASSERT_TRUE(transport->waitForLogouts(1));
    // The refresh was cancelled: its caller gets the cancellation, nothing is stored.
    EXPECT_THROW(waiting.get(), CancelledError);
    transport->answerLogout([] { return SupabaseSession{}; });
    signingOut.get();
    EXPECT_EQ(controller->state().kind, K::signedOut);
    EXPECT_FALSE(stored());
}

TEST_F(ControllerFixture, ALateRefreshAnswerIsSuperseded) {
    controller->adopt(session(100s));
    // The refresh has its answer but its commit waits behind a sign-out.
    auto waiting =
        std::async(std::launch::async, [&] { return controller->validAccessToken(60s, {}); });
    ASSERT_TRUE(transport->waitForRefreshes(1));
    controller->adopt(session(3600s, "new"));  // a new sign-in replaces the session meanwhile
    transport->answerRefresh(gives(session(3600s, "late")));
    EXPECT_THROW(
        try { waiting.get(); } catch (const AuthSessionError& e) {
            EXPECT_EQ(e.kind(), AuthSessionErrorKind::superseded);
            throw;
        },
        AuthSessionError);
    EXPECT_EQ(stored()->accessToken.reveal(), "access-new");
}

TEST_F(ControllerFixture, SignOutWaitsAtMostTheTimeoutForTheServer) {
    controller->adopt(session(3600s));
    auto signingOut = std::async(std::launch::async, [&] { controller->signOut(3s, {}); });
    ASSERT_TRUE(transport->waitForLogouts(1));
    EXPECT_EQ(controller->state().kind, K::signedOut) << "local sign-out happens first";
    EXPECT_FALSE(stored());
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advance(3s);
    signingOut.get();  // the unanswered logout was cancelled by the timer

    // Without a session nothing is sent.
    controller->signOut(3s, {});
    EXPECT_EQ(transport->logoutCount(), 1);
}

TEST_F(ControllerFixture, ASignInDuringTheLogoutWaitKeepsItsSession) {
    controller->adopt(session(3600s));
    auto signingOut = std::async(std::launch::async, [&] { controller->signOut(3s, {}); });
    ASSERT_TRUE(transport->waitForLogouts(1));
    controller->adopt(session(3600s, "again"));
    transport->answerLogout([] { return SupabaseSession{}; });
    signingOut.get();
    EXPECT_EQ(stored()->accessToken.reveal(), "access-again");
}

TEST_F(ControllerFixture, ExchangeFinishingAfterSignOutIsSupersededAndNotStored) {
    auto completing = std::async(std::launch::async, [&] {
        return controller->completeAuthorization(SecretString("code"), SecretString("v"), {});
    });
    ASSERT_TRUE(transport->waitForExchanges(1));
    controller->signOut(3s, {});
    transport->answerExchange(gives(session(3600s)));
    EXPECT_THROW(completing.get(), AuthSessionError);
    EXPECT_FALSE(stored());
    EXPECT_EQ(controller->state().kind, K::signedOut);
}

TEST_F(ControllerFixture, AKeychainThatRejectsWritesSignsOut) {
    keychain->failNext(KeychainOperation::write, KeychainErrorKind::accessDenied);
    auto completing = std::async(std::launch::async, [&] {
        return controller->completeAuthorization(SecretString("code"), SecretString("v"), {});
    });
    transport->answerExchange(gives(session(3600s)));
    EXPECT_THROW(completing.get(), AuthSessionError);
    EXPECT_EQ(controller->state().kind, K::signedOut);
    EXPECT_EQ(keychain->itemCount(), 0u);
}

TEST_F(ControllerFixture, Restore) {
    EXPECT_EQ(controller->restore({}).kind, K::signedOut);

    ASSERT_EQ(vault.store(session(600s)), AuthSessionStoreOutcome::stored);
    EXPECT_EQ(controller->restore({}).kind, K::authenticated) << "ten minutes left: no request";
    EXPECT_EQ(transport->refreshCount(), 0);

    const auto restoring = [&](std::chrono::seconds left, ScriptedAuthTransport::Answer answer) {
        EXPECT_EQ(vault.store(session(left)), AuthSessionStoreOutcome::stored);
        auto c = AuthSessionController::create(vault, transport, clock, clock);
        auto result = std::async(std::launch::async, [&] { return c->restore({}); });
        transport->answerRefresh(std::move(answer));
        return result.get();
    };
    const AuthTransportError offline(AuthTransportErrorKind::network);
    AuthSessionState state;
    state = restoring(120s, fails(offline));
    EXPECT_EQ(state.kind, K::offlineAuthenticated);
    state = restoring(-3600s, fails(offline));
    EXPECT_EQ(state.kind, K::signedOut);
    EXPECT_TRUE(stored()) << "the record stays for the next launch";
    state = restoring(120s, gives(session(3600s, "2")));
    EXPECT_EQ(state, AuthSessionState::authenticated(session(0s, "2").identity));
    state = restoring(120s, fails(AuthTransportError(AuthTransportErrorKind::invalidGrant, 401)));
    EXPECT_EQ(state.kind, K::revoked);
    EXPECT_FALSE(stored());
}

TEST_F(ControllerFixture, PerformAuthorizedRetriesOnceAfterUnauthorized) {
    controller->adopt(session(3600s));
    int runs = 0;
    auto result = std::async(std::launch::async, [&] {
        return controller->performAuthorized<int>(
            60s,
            [&](const SecretString&) -> int {
                ++runs;
                throw AuthTransportError(AuthTransportErrorKind::unauthorized);
            },
            {});
    });
    transport->answerRefresh(gives(session(3600s, "2")));
    EXPECT_THROW(result.get(), AuthTransportError);
    EXPECT_EQ(runs, 2);

    controller->markAuthorizing();
    EXPECT_EQ(controller->state().kind, K::authenticated) << "a held session is not dropped";
}

// The backend repositories take their bearer tokens through this adapter: a forced refresh really
// refreshes, a torn-down session gives an error rather than a stale token, and the adapter follows
// the session it is pointed at next.
TEST_F(ControllerFixture, TokenProviderServesRepositoriesUntilTheSessionIsGone) {
    controller->adopt(session(3600s));
    auto provider = std::make_shared<AuthSessionTokenProvider>(controller);
    const auto minimum = AccessTokenProviding::minimumTTL;
    EXPECT_EQ(provider->validAccessToken(minimum, {}).reveal(), "access-1");

    auto forced =
        std::async(std::launch::async, [&] { return provider->forceRefreshedAccessToken({}); });
    ASSERT_TRUE(transport->waitForRefreshes(1));
    transport->answerRefresh(gives(session(3600s, "2")));
    EXPECT_EQ(forced.get().reveal(), "access-2");

    const auto expectSignedOut = [&] {
        try {
            provider->validAccessToken(minimum, {});
            FAIL() << "expected notAuthenticated";
        } catch (const AuthSessionError& e) {
            EXPECT_EQ(e.kind(), AuthSessionErrorKind::notAuthenticated);
        }
    };
    auto held = controller;
    provider->follow({});
    expectSignedOut();
    provider->follow(held);
    EXPECT_EQ(provider->validAccessToken(minimum, {}).reveal(), "access-2");
    held.reset();
    controller.reset();
    expectSignedOut();
}

}  // namespace
}  // namespace velnor
