/*
 * Exercises the two halves of an OAuth sign-in: the store that holds one pending transaction in
 * the keychain, and the router that sorts a callback URL into a payload or a rejection. A
 * transaction is begun, its state travels out and back, and consume compares that state and
 * deletes the record before giving it out. The tests share the keychain with the store, so they
 * can replace the record or make single operations fail. Time is passed in as an argument, so
 * expiry is tested without waiting.
 */
#include <gtest/gtest.h>

#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/services/auth/auth_callback_router.h"
#include "core/services/auth/oauth_transaction.h"
#include "core/services/auth/supabase_auth_client.h"

namespace velnor {
namespace {

using F = OAuthTransactionConsumeFailure;
using R = AuthCallbackRejectionReason;

struct TransactionFixture : ::testing::Test {
    // Comes before the store, which is constructed from it.
    std::shared_ptr<InMemoryKeychainStore> keychain = std::make_shared<InMemoryKeychainStore>();
    PendingOAuthTransactionStore store{keychain, "app.velnor.auth.proj", "proj",
                                       "velnor://auth/callback"};
    Timestamp now = timestampFromMillis(1'700'000'000'000);
};

TEST(Pkce, ChallengeMatchesThePublishedExample) {
    // RFC 7636, Appendix B.
    EXPECT_EQ(SupabaseAuthClient::codeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST_F(TransactionFixture, BeginsAndConsumesOnce) {
    const auto t = store.begin(now);
    // 43 characters is what 32 bytes take in unpadded base64url, and also the shortest verifier
    // that PKCE permits.
    EXPECT_EQ(t.codeVerifier.reveal().size(), 43u);
    EXPECT_EQ(t.state.reveal().size(), 43u);
    EXPECT_NE(t.codeVerifier, t.state);
    EXPECT_EQ(t.expiresAt - t.createdAt, std::chrono::seconds(600));

    // One second inside the 600-second lifetime. The end itself is tested separately, with
    // expiresAt as the time.
    const auto outcome = store.consume(t.state.reveal(), now + std::chrono::seconds(599));
    ASSERT_TRUE(std::holds_alternative<OAuthTransaction>(outcome));
    EXPECT_EQ(std::get<OAuthTransaction>(outcome), t) << "round trip through the keychain";
    // The right state and an earlier time no longer help, because the first consume removed the
    // record.
    EXPECT_EQ(store.consume(t.state.reveal(), now), OAuthTransactionConsumeOutcome(F::missing));
}

TEST_F(TransactionFixture, AFailingGeneratorIsAnErrorAndStoresNothing) {
    // The generator is injected and reports failure by returning false. The keychain is the
    // fixture's, so the item count below covers this store too.
    PendingOAuthTransactionStore failing{keychain, "app.velnor.auth.proj", "proj",
                                         "velnor://auth/callback",
                                         [](std::span<std::uint8_t>) { return false; }};
    try {
        failing.begin(now);
        // Needed because a begin that returned normally would otherwise let the test pass without
        // checking anything.
        ADD_FAILURE() << "expected randomGenerationFailed";
    } catch (const OAuthTransactionError& error) {
        EXPECT_EQ(error.kind(), OAuthTransactionErrorKind::randomGenerationFailed);
        EXPECT_EQ(error.userMessage(), "Google sign-in couldn't start. Try again.");
    }
    EXPECT_EQ(keychain->itemCount(), 0u);
}

TEST_F(TransactionFixture, OnlyTheNewestAttemptLivesAndEveryOutcomeRemovesIt) {
    const auto first = store.begin(now);
    // Both attempts use the same keychain item, so this one overwrites the first.
    const auto second = store.begin(now);
    EXPECT_EQ(store.consume(first.state.reveal(), now),
              OAuthTransactionConsumeOutcome(F::stateMismatch));
    // The mismatch above already cost the second attempt its record. Even its correct state now
    // finds nothing, so a wrong guess cannot be followed by another try.
    EXPECT_EQ(store.consume(second.state.reveal(), now),
              OAuthTransactionConsumeOutcome(F::missing));

    const auto t = store.begin(now);
    // The lifetime excludes its end: a callback arriving exactly at expiresAt is too late.
    EXPECT_EQ(store.consume(t.state.reveal(), t.expiresAt),
              OAuthTransactionConsumeOutcome(F::expired));
    EXPECT_FALSE(keychain->contains("app.velnor.auth.proj", "oauth.pending.v2"));

    // A state that is a prefix of the real one is no match.
    const auto u = store.begin(now);
    // 42 of the 43 characters agree, so a comparison over the shorter length would accept this
    // state.
    EXPECT_EQ(store.consume(u.state.reveal().substr(0, 42), now),
              OAuthTransactionConsumeOutcome(F::stateMismatch));
}

TEST_F(TransactionFixture, ForeignOversizedOrUndecodableRecordsAreMalformed) {
    // Starts from a real transaction so that its state and times are valid and only the project
    // differs.
    OAuthTransaction foreign = store.begin(now);
    foreign.projectRef = "other";
    const std::vector<std::string> texts = {encodeOAuthTransaction(foreign), "{}", "not json",
                                            std::string(16385, ' ')};
    for (const auto& text : texts) {
        keychain->writeString("app.velnor.auth.proj", "oauth.pending.v2", text);
        // The state passed in is the one from the real transaction, so the refusal comes from the
        // stored text and not from a state mismatch.
        EXPECT_EQ(store.consume(foreign.state.reveal(), now),
                  OAuthTransactionConsumeOutcome(F::malformed));
        EXPECT_FALSE(keychain->contains("app.velnor.auth.proj", "oauth.pending.v2"));
    }
}

TEST_F(TransactionFixture, KeychainFailuresNeverHandOutAReusableRecord) {
    keychain->failNext(KeychainOperation::write, KeychainErrorKind::unavailable);
    EXPECT_THROW(store.begin(now), OAuthTransactionError);

    const auto t = store.begin(now);
    keychain->failNext(KeychainOperation::remove, KeychainErrorKind::accessDenied);
    // State and time are both right. The failed delete alone turns the result into missing,
    // because a transaction is handed out only after its record is gone.
    EXPECT_EQ(store.consume(t.state.reveal(), now), OAuthTransactionConsumeOutcome(F::missing))
        << "a record that could not be deleted could be replayed";
    EXPECT_TRUE(keychain->contains("app.velnor.auth.proj", "oauth.pending.v2"));
    keychain->setUnavailable(true);
    // With the whole keychain unavailable, consume still answers with an outcome and does not
    // throw.
    EXPECT_EQ(store.consume(t.state.reveal(), now), OAuthTransactionConsumeOutcome(F::missing));
    EXPECT_NO_THROW(store.clear());
}

TEST(AuthSecurity, ConstantTimeEquals) {
    EXPECT_TRUE(auth_security::constantTimeEquals("", ""));
    EXPECT_TRUE(auth_security::constantTimeEquals("abc", "abc"));
    EXPECT_FALSE(auth_security::constantTimeEquals("abc", "abcd"));
    EXPECT_FALSE(auth_security::constantTimeEquals("abc", "abd"));
    // The length 2 keeps the zero byte in the string. A comparison that stopped at the first zero
    // byte would call the two equal.
    EXPECT_FALSE(auth_security::constantTimeEquals(std::string("a\0", 2), "a"));
}

TEST(AuthCallbackRouter, RoutesEveryShapeOfUrl) {
    const auto code = [](std::string c, std::string s) {
        return AuthCallbackRoute(AuthCallbackPayload(AuthorizationCodePayload{c, s}));
    };
    const auto error = [](std::string c, std::string s) {
        return AuthCallbackRoute(AuthCallbackPayload(ProviderErrorPayload{c, s}));
    };
    // The table also pins down the order of the checks. A bare callback lacks both state and code
    // but is reported as missingState, so state is examined first. An empty code counts as present
    // when an error stands beside it, giving codeAndError, but as absent when it is alone, giving
    // missingCodeOrError. Values are decoded after the query is split, so C%26x arrives as C&x.
    // Scheme and path must match exactly, including letter case and a trailing slash. Text that is
    // no URL falls under unsupportedScheme.
    const std::vector<std::pair<std::string, AuthCallbackRoute>> cases = {
        {"velnor://auth/callback?state=S&code=C", code("C", "S")},
        {"velnor://auth/callback?code=C%26x&state=S&error_description=z", code("C&x", "S")},
        {"velnor://auth/callback?state=S&error=access_denied", error("access_denied", "S")},
        {"velnor://auth/callback?state=S&error=login_required", R::unrecognizedError},
        {"velnor://auth/callback?state=S&error", R::unrecognizedError},
        {"velnor://auth/callback?code=C", R::missingState},
        {"velnor://auth/callback?state=&code=C", R::missingState},
        {"velnor://auth/callback?state=S&state=T&code=C", R::duplicateState},
        {"velnor://auth/callback?state=S&code=C&error=access_denied", R::codeAndError},
        {"velnor://auth/callback?state=S&code=C&code=D", R::duplicateCode},
        {"velnor://auth/callback?state=S&error=access_denied&error=server_error",
         R::duplicateError},
        {"velnor://auth/callback?state=S&code=", R::missingCodeOrError},
        {"velnor://auth/callback?state=S&code=&error=access_denied", R::codeAndError},
        {"velnor://auth/callback?state=S", R::missingCodeOrError},
        {"velnor://auth/callback", R::missingState},
        {"velnor://auth/callback/?state=S&code=C", R::wrongPath},
        {"velnor://auth/other", R::wrongPath},
        {"velnor://evil/callback?state=S&code=C", R::wrongHost},
        {"velnor:///callback", R::wrongHost},
        {"velnor://auth/callback?state=S&code=C#", R::forbiddenComponents},
        {"velnor://auth:1/callback?state=S&code=C", R::forbiddenComponents},
        // An empty port names no port: the authority is the auth host alone.
        {"velnor://auth:/callback?state=S&code=C", code("C", "S")},
        {"velnor://u:p@auth/callback?state=S&code=C", R::forbiddenComponents},
        {"VELNOR://auth/callback?state=S&code=C", R::unsupportedScheme},
        {"https://auth/callback?state=S&code=C", R::unsupportedScheme},
        {"velnor://auth/callback?state=a b", R::unsupportedScheme},
        {"", R::unsupportedScheme},
        {"velnor://composio/callback?anything=1&&", ComposioCallback{}},
        {"velnor://composio/other", R::wrongPath},
    };
    // The URL is printed on failure because all rows share this one assertion.
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(auth_callback_router::route(url), expected) << url;
}

}  // namespace
}  // namespace velnor
