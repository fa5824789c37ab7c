/*
 * Runs SupabaseAuthClient against a local HTTP server and checks the requests it sends, how
 * replies become sessions, and how failures become typed errors. The fixture wires the client to
 * that server, a manual clock and an in-memory keychain, so expiry times and stored items can be
 * compared exactly. The later tests need no server: they build the authorize URL or pass reply
 * text straight to sessionFromTokenResponse. The last one covers SupabaseSession itself.
 */
#include <gtest/gtest.h>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/platform/http/url.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/services/auth/auth_session_vault.h"
#include "core/services/auth/supabase_auth_client.h"
#include "tests/support/fixture_http_server.h"

namespace velnor {
namespace {

using K = AuthTransportErrorKind;

// A complete, valid reply that tests then alter. The lifetime has a fraction on purpose, to show
// that it is kept to the millisecond.
Json tokenAnswer(Json user = {{"id", "user-1"}, {"email", "ada@example.com"}}) {
    return {{"access_token", "access-1"},
            {"refresh_token", "refresh-1"},
            {"expires_in", 3600.5},
            {"token_type", "bearer"},
            {"user", user}};
}

struct ClientFixture : ::testing::Test {
    // Stands before the client, whose configuration asks the running server for its base URL.
    FixtureHttpServer server;
    ManualClock clock;
    std::shared_ptr<InMemoryKeychainStore> keychain = std::make_shared<InMemoryKeychainStore>();
    SupabaseAuthClient client{
        {server.baseUrl(), "anon-key"}, keychain, std::make_shared<CurlHttpTransport>(), clock};

    // Answers a refresh with the given status and returns the kind of the resulting error, also
    // checking that the error carries that status.
    AuthTransportErrorKind refreshError(int status) {
        server.on("POST", "/auth/v1/token", FixtureResponse::json(status, {{"error", "x"}}));
        try {
            client.refresh(SecretString("r"), {});
        } catch (const AuthTransportError& e) {
            EXPECT_EQ(e.status(), status);
            return e.kind();
        }
        ADD_FAILURE() << "no error for " << status;
        // Reached only when nothing was thrown. The test has already been marked failed, and the
        // function still has to return some value.
        return K::network;
    }
};

TEST_F(ClientFixture, ExchangesACodeOnTheWire) {
    server.on("POST", "/auth/v1/token", FixtureResponse::json(200, tokenAnswer()));
    const auto session =
        client.exchangeCode(SecretString("the-code"), SecretString("the-verifier"), {});
    EXPECT_EQ(session.accessToken.reveal(), "access-1");
    EXPECT_EQ(session.refreshToken.reveal(), "refresh-1");
    // 3600.5 seconds added to the manual clock, which does not move during the call, so the
    // comparison can be exact.
    EXPECT_EQ(session.expiresAt, clock.now() + std::chrono::milliseconds(3'600'500));
    // The reply has no name, so the display name comes from the part of the email before the @.
    EXPECT_EQ(session.identity,
              (SignedInIdentity{"user-1", "ada@example.com", "ada", std::nullopt}));

    const auto request = server.lastRequest();
    EXPECT_EQ(request.query, "grant_type=pkce");
    EXPECT_EQ(request.header("apikey"), "anon-key");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // There is no user token yet at this point; the key travels in the apikey header alone.
    EXPECT_FALSE(request.header("Authorization"));
    EXPECT_EQ(request.json(), (Json{{"auth_code", "the-code"}, {"code_verifier", "the-verifier"}}));

    // The transport's name for the exchange sends the same request.
    static_cast<AuthTokenTransport&>(client).exchange(SecretString("the-code"),
                                                      SecretString("the-verifier"), {});
    EXPECT_EQ(server.lastRequest().query, "grant_type=pkce");
    EXPECT_EQ(server.lastRequest().json(), request.json());

    client.refresh(SecretString("refresh-0"), {});
    EXPECT_EQ(server.lastRequest().query, "grant_type=refresh_token");
    EXPECT_EQ(server.lastRequest().json(), (Json{{"refresh_token", "refresh-0"}}));
    // A session refreshes with its own refresh token.
    client.refresh(session, {});
    EXPECT_EQ(server.lastRequest().query, "grant_type=refresh_token");
    EXPECT_EQ(server.lastRequest().json(), (Json{{"refresh_token", "refresh-1"}}));
}

// The kind decides whether the user is signed out. 400 and 401 mean the refresh token was refused,
// while the other statuses tested here say nothing about the token.
TEST_F(ClientFixture, OnlyARefusedGrantEndsTheSession) {
    EXPECT_EQ(refreshError(400), K::invalidGrant);
    EXPECT_EQ(refreshError(401), K::invalidGrant);
    EXPECT_EQ(refreshError(408), K::server) << "a timeout is temporary";
    EXPECT_EQ(refreshError(429), K::server) << "a rate limit is temporary";
    EXPECT_EQ(refreshError(500), K::server);
}

TEST_F(ClientFixture, MalformedAnswersAreDecodingErrorsWithoutAnswerText) {
    // The closing brace is missing, so parsing fails after the token text has been read. An error
    // message that quoted its input would carry the token into logs.
    server.on("POST", "/auth/v1/token",
              FixtureResponse::text(200, "{\"access_token\":\"SECRET-TOKEN\""));
    try {
        client.exchange(SecretString("c"), SecretString("v"), {});
        FAIL();
    } catch (const DecodingError& e) {
        EXPECT_EQ(std::string(e.what()).find("SECRET"), std::string::npos);
        EXPECT_EQ(e.detail().find("SECRET"), std::string::npos);
    }
    auto answer = tokenAnswer();
    answer.erase("refresh_token");
    server.on("POST", "/auth/v1/token", FixtureResponse::json(200, answer));
    // Valid JSON without a refresh token fails the same way as broken JSON, so no half-filled
    // session gets out.
    EXPECT_THROW(client.exchange(SecretString("c"), SecretString("v"), {}), DecodingError);
}

TEST_F(ClientFixture, LogoutSendsTheBearerAndMapsFailures) {
    server.on("POST", "/auth/v1/logout", FixtureResponse::empty(204));
    client.logout(SecretString("access-1"), {});
    EXPECT_EQ(server.lastRequest().header("Authorization"), "Bearer access-1");
    EXPECT_EQ(server.lastRequest().header("apikey"), "anon-key");
    EXPECT_EQ(server.lastRequest().body, "");

    server.on("POST", "/auth/v1/logout", FixtureResponse::empty(401));
    try {
        client.logout(SecretString("a"), {});
        FAIL();
    } catch (const AuthTransportError& e) {
        // For a logout, 401 is an ordinary server error with its status; for a refresh, the same
        // status means invalidGrant.
        EXPECT_EQ(e, AuthTransportError::server(401));
    }
    // The client keeps the old address, so the next request finds nobody listening and fails below
    // the HTTP level.
    server.stop();
    try {
        client.logout(SecretString("a"), {});
        FAIL();
    } catch (const AuthTransportError& e) {
        EXPECT_EQ(e.kind(), K::network) << "the same mapping as the token request";
    }
}

// The item the vault's one-time migration reads; a failing keychain never throws out of these.
TEST_F(ClientFixture, LegacySessionItem) {
    EXPECT_EQ(client.storedSession(), std::nullopt);
    const SupabaseSession session{SecretString("a"),
                                  SecretString("r"),
                                  timestampFromMillis(5'000'000),
                                  {"u", "e@x.io", "Ann"}};
    client.storeSession(session);
    EXPECT_EQ(client.storedSession(), session);
    // Ties the client to the vault: both must use the same service, account and JSON form, or the
    // migration would not find this item.
    EXPECT_EQ(
        keychain->readString(AuthSessionVault::legacyService, AuthSessionVault::legacyAccount),
        sessionToJson(session).dump());

    keychain->writeString("app.velnor.supabase", "session", "{not json");
    EXPECT_EQ(client.storedSession(), std::nullopt);
    EXPECT_TRUE(keychain->contains("app.velnor.supabase", "session")) << "left in place";

    // From here the keychain refuses its operations. Reading then looks like no session, and
    // storing and clearing give up quietly.
    keychain->setUnavailable(true);
    EXPECT_EQ(client.storedSession(), std::nullopt);
    EXPECT_NO_THROW(client.storeSession(session));
    EXPECT_NO_THROW(client.clearSession());
    keychain->setUnavailable(false);
    client.clearSession();
    // The clear that failed above left the item there, so this one, with the keychain back, is
    // what deletes it.
    EXPECT_FALSE(keychain->contains("app.velnor.supabase", "session"));
}

TEST(SupabaseAuthClient, AuthorizeUrl) {
    ManualClock clock;
    // Building the URL needs neither keychain nor transport, so both may be null here.
    SupabaseAuthClient client({"https://proj.example.co", "k"}, nullptr, nullptr, clock);
    const auto text = client.authorizeURL(SecretString("verifier"), SecretString("st&te"));
    ASSERT_TRUE(text);
    const auto url = Url::parse(*text);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->path, "/auth/v1/authorize");
    // The & in the state has to be escaped in the outer URL. Otherwise parsing would end
    // redirect_to at "state=st" and produce a fifth item.
    const std::vector<Url::QueryItem> expected = {
        {"provider", "google"},
        {"redirect_to", "velnor://auth/callback?state=st&te"},
        {"code_challenge", SupabaseAuthClient::codeChallenge("verifier")},
        {"code_challenge_method", "s256"}};
    EXPECT_EQ(url->queryItems, expected);
}

TEST(SupabaseAuthClient, IdentityFromTheTokenAnswer) {
    const Timestamp now = timestampFromMillis(0);
    const auto identity = [&](Json user) {
        return SupabaseAuthClient::sessionFromTokenResponse(tokenAnswer(user).dump(), now).identity;
    };
    // With neither metadata nor email, the display name falls back to "Member".
    EXPECT_EQ(identity({{"id", "u"}}), (SignedInIdentity{"u", "", "Member", std::nullopt}));
    // Nothing stands before the @, so the name is taken from what follows it and does not end up
    // empty.
    EXPECT_EQ(identity({{"id", "u"}, {"email", "@x.org"}}).displayName, "x.org");
    // Presence decides, not content: an empty full_name still wins over name, and avatar_url wins
    // over picture.
    EXPECT_EQ(
        identity({{"id", "u"},
                  {"user_metadata",
                   {{"full_name", ""}, {"name", "N"}, {"avatar_url", "A"}, {"picture", "P"}}}}),
        (SignedInIdentity{"u", "", "", "A"}));
    EXPECT_EQ(identity({{"id", "u"}, {"user_metadata", {{"name", "N"}, {"picture", "P"}}}}),
              (SignedInIdentity{"u", "", "N", "P"}));
    EXPECT_EQ(identity({{"id", "u"}, {"user_metadata", Json::object()}}).avatarURL, std::nullopt);
}

// Any lifetime the answer gives is taken, however long, up to what a stored session can hold.
TEST(SupabaseAuthClient, ExpiresInIsTakenAsGivenUpToTheStoredRange) {
    const Timestamp now = timestampFromMillis(1'700'000'000'000);
    const auto expiring = [&](double seconds) {
        auto answer = tokenAnswer();
        answer["expires_in"] = seconds;
        return SupabaseAuthClient::sessionFromTokenResponse(answer.dump(), now);
    };
    const double twentyYears = 20 * 365 * 86'400.0;
    const auto longLived = expiring(twentyYears);
    // Twenty years are 630'720'000 seconds, a whole number, so the cast loses nothing.
    EXPECT_EQ(longLived.expiresAt,
              now + std::chrono::milliseconds(static_cast<std::int64_t>(twentyYears) * 1000));
    EXPECT_EQ(sessionFromJson(sessionToJson(longLived)), longLived);
    // A negative lifetime is accepted and gives a session that ended 30'250 milliseconds before
    // now.
    EXPECT_EQ(expiring(-30.25).expiresAt, now - std::chrono::milliseconds(30'250));
    // Converting a double that does not fit an integer type is undefined behavior in C++, so a
    // value like 1e300 has to be refused while it is still a double.
    for (const double beyond : {1e13, -1e13, 1e300})
        EXPECT_THROW(expiring(beyond), DecodingError) << beyond;
}

TEST(SupabaseSession, ExpiryAndStoredForm) {
    const Timestamp now = timestampFromMillis(1'000'000);
    SupabaseSession s{
        SecretString("a"), SecretString("r"), now + std::chrono::seconds(59), {"u", "e", "d"}};
    // A session counts as expired shortly before its real end: with 59 seconds left it does, with
    // 61 it does not. Callers thus refresh before the token stops working.
    EXPECT_TRUE(s.isExpired(now));
    s.expiresAt = now + std::chrono::seconds(61);
    EXPECT_FALSE(s.isExpired(now));
    EXPECT_EQ(sessionFromJson(sessionToJson(s)), s);
    EXPECT_FALSE(sessionToJson(s)["identity"].contains("avatarURL"));
}

}  // namespace
}  // namespace velnor
