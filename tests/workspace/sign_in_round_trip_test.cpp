/*
 * Drives browser sign-in end to end against a loopback HTTP server. The store opens an authorize
 * URL, the tests record it instead of starting a browser, and the redirect built from it returns
 * through the link dispatcher, once after being forwarded as a second process would. Work on the
 * manual executor moves only when a test runs it, so phases reached through the network are
 * awaited with settle. The last test needs no store and checks only which instance keeps the
 * shared name and receives links.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/platform/http/url.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/stores/auth_store.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/test_auth_store.h"
#include "workspace/services/auth_link_dispatcher.h"
#include "workspace/services/single_instance.h"

namespace velnor {
namespace {

using P = AuthPhase::Kind;

// The tag becomes the suffix of both tokens, so "1" yields access-1 and refresh-1, and a later
// assertion can tell which answer a token came from.
Json tokenAnswer(const std::string& tag) {
    return {{"access_token", "access-" + tag},
            {"refresh_token", "refresh-" + tag},
            {"expires_in", 3600},
            {"user",
             {{"id", "user-1"},
              {"email", "ada@example.com"},
              {"user_metadata", {{"full_name", "Ada"}}}}}};
}

struct RoundTrip : ::testing::Test {
    FixtureHttpServer server;
    ManualMainExecutor executor;
    std::shared_ptr<InMemoryKeychainStore> keychain = std::make_shared<InMemoryKeychainStore>();
    std::vector<std::string> opened;
    ValidatedAuthConfiguration configuration =
        ValidatedAuthConfiguration::development({server.baseUrl(), "anon-key"});
    AuthSessionTokenProvider tokens;
    std::shared_ptr<AuthStore> store;

    void SetUp() override {
        server.on("POST", "/auth/v1/token", [](const RecordedRequest& request) {
            // The code exchange is answered with tag 1 and any other grant with tag 2, so a token
            // ending in 2 proves that a refresh took place.
            const bool pkce = request.queryValue("grant_type") == "pkce";
            return FixtureResponse::json(200, tokenAnswer(pkce ? "1" : "2"));
        });
        server.on("POST", "/auth/v1/logout", FixtureResponse::empty(204));
        // The executor's clock serves as both clock and sleeper, so the store's time and its
        // delays come from one source.
        store = AuthStore::create(
            {.resolveConfiguration = [this] { return configuration; },
             .keychain = keychain,
             .http = std::make_shared<CurlHttpTransport>(),
             .webAuth = AuthStore::defaultBrowser(testing::recordingOpener(&opened)),
             .sessionTokens = tokens,
             .executor = executor,
             .clock = executor.clock(),
             .sleeper = executor.clock()});
    }

    ~RoundTrip() override {
        // A destructor body runs before the members are destroyed, so the store is released and
        // the workers are joined while the server, the executor and the configuration still exist.
        store.reset();
        joinAbandonedWorkers();
    }

    // Drains the executor before each look at the phase, while qWaitFor processes Qt events
    // between looks. Gives false if the phase is not reached before qWaitFor's default timeout.
    bool settle(P kind) {
        return QTest::qWaitFor([&] {
            executor.runUntilIdle();
            return store->phase().kind == kind;
        });
    }

    // Needs at least one opened URL, since back() on an empty vector is undefined. The code is
    // appended with "&", which relies on redirect_to already carrying a query; without a
    // redirect_to the result is empty.
    std::string callbackFromAuthorizeUrl() {
        const auto url = Url::parse(opened.back());
        for (const auto& item : *url->queryItems)
            if (item.name == "redirect_to")
                return *item.value + "&code=the-code";
        return {};
    }
};

TEST_F(RoundTrip, SignsInThroughTheSchemeHandlerRefreshesAndSignsOut) {
    ASSERT_TRUE(settle(P::signedOut));

    // The running instance listens; the browser's callback starts a second process.
    const QString name = QStringLiteral("velnor-test-%1").arg(QCoreApplication::applicationPid());
    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    AuthLinkDispatcher links;
    QObject::connect(&running, &SingleInstance::urlReceived,
                     [&](const QString& url) { links.open(url.toStdString()); });
    links.attach(store);

    store->continueWithGoogle();
    // Checked without draining the executor: the URL has to be opened within the call itself.
    ASSERT_EQ(opened.size(), 1u);
    const auto authorize = Url::parse(opened.back());
    ASSERT_TRUE(authorize);
    EXPECT_EQ(authorize->path, "/auth/v1/authorize");

    const QStringList arguments = {QStringLiteral("velnor"),
                                   QString::fromStdString(callbackFromAuthorizeUrl())};
    // A temporary object with the same name plays the second process. The program name is passed
    // along with the URL, as in a real argument list.
    EXPECT_TRUE(SingleInstance(name).forwardToRunningInstance(velnorUrlsFromArguments(arguments)));
    ASSERT_TRUE(settle(P::signedIn));
    EXPECT_EQ(store->identity()->displayName, "Ada");
    EXPECT_FALSE(store->isBrowserFlowActive());

    const auto exchange = server.lastRequest();
    EXPECT_EQ(exchange.json()["auth_code"], "the-code");
    const auto verifier = exchange.json()["code_verifier"].get<std::string>();
    // The challenge is read by position, as the third query item, so a change in the authorize
    // URL's parameter order breaks this line.
    EXPECT_EQ(authorize->queryItems->at(2).value, SupabaseAuthClient::codeChallenge(verifier))
        << "the challenge sent to the browser belongs to the verifier sent with the code";

    // Tokens live in the keychain only.
    EXPECT_TRUE(keychain->contains(configuration.keychainService(), "session.active.v2"));
    // The forced refresh sends refresh-1 from the exchange and gets the tag 2 answer, hence
    // access-2.
    EXPECT_EQ(store->sessionController()->forceRefreshedAccessToken({}).reveal(), "access-2");
    EXPECT_EQ(server.lastRequest().json()["refresh_token"], "refresh-1");

    store->signOut();
    EXPECT_EQ(store->phase().kind, P::signedOut);
    // The phase changes at once, but the logout request is awaited. The three requests are the
    // code exchange, the refresh and the logout.
    ASSERT_TRUE(server.waitForRequests(3));
    EXPECT_EQ(server.lastRequest().path, "/auth/v1/logout");
    EXPECT_EQ(server.lastRequest().header("Authorization"), "Bearer access-2");
    EXPECT_FALSE(keychain->contains(configuration.keychainService(), "session.active.v2"));
}

TEST_F(RoundTrip, LinksThatArriveBeforeTheStoreAreQueued) {
    ASSERT_TRUE(settle(P::signedOut));
    store->continueWithGoogle();
    AuthLinkDispatcher links;
    // A link that has nothing to do with sign-in is queued too, which makes the count 2; attaching
    // drains both and the sign-in still completes.
    links.open("velnor://elsewhere/x");
    links.open(callbackFromAuthorizeUrl());
    EXPECT_EQ(links.queuedCount(), 2u);
    links.attach(store);
    EXPECT_EQ(links.queuedCount(), 0u);
    ASSERT_TRUE(settle(P::signedIn));
}

// A second window started without links must not take the socket over: the browser's callback
// would then reach a process whose sign-in never began.
TEST(SingleInstanceTest, ASecondInstanceLeavesTheRunningOneItsLinks) {
    const QString name = QStringLiteral("velnor-test-%1").arg(QCoreApplication::applicationPid());
    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    SingleInstance second(name);
    EXPECT_FALSE(second.listen());

    QStringList received;
    QObject::connect(&running, &SingleInstance::urlReceived,
                     [&](const QString& url) { received.push_back(url); });
    QObject::connect(&second, &SingleInstance::urlReceived,
                     [](const QString&) { ADD_FAILURE() << "the second instance took a link"; });
    // Sent after the second instance's failed listen, so its arrival shows that the attempt left
    // the first one's socket working.
    ASSERT_TRUE(SingleInstance(name).forwardToRunningInstance({"velnor://auth/callback?x=1"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QStringList{"velnor://auth/callback?x=1"});
}

}  // namespace
}  // namespace velnor
