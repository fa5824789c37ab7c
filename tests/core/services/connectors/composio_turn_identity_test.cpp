#include "core/services/connectors/composio_turn_identity.h"

#include <gtest/gtest.h>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/sha256.h"
#include "core/platform/storage/in_memory_keychain_store.h"

namespace velnor {
namespace {

using Identity = ComposioTurnIdentity;

Bytes testKey() {
    Bytes key(32);
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(i + 1);
    return key;
}

std::vector<std::string> segments(const std::string& token) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (auto dot = token.find('.'); dot != std::string::npos; dot = token.find('.', start)) {
        parts.push_back(token.substr(start, dot - start));
        start = dot + 1;
    }
    parts.push_back(token.substr(start));
    return parts;
}

Json decodedSegment(const std::string& segment) {
    const auto bytes = base64UrlDecode(segment);
    EXPECT_TRUE(bytes);
    return Json::parse(std::string(bytes->begin(), bytes->end()));
}

TEST(ComposioTurnIdentity, TheEntityIDFollowsTheNormalisedAddress) {
    const auto id = Identity::entityID(" +1 (415) 555-0100 ");
    EXPECT_EQ(id, Identity::entityID("4155550100"));
    EXPECT_EQ(id, "person-" + hexEncode(sha256(asBytes(std::string("4155550100")))).substr(0, 16));
    EXPECT_EQ(id.size(), 23u);
    EXPECT_EQ(Identity::entityID("Ada@Example.org"), Identity::entityID("ada@example.org"));
}

TEST(ComposioTurnIdentity, TokensAreSignedShortLivedAndNeverUnsigned) {
    const auto key = testKey();
    const auto now = timestampFromMillis(1'700'000'000'999);
    const auto token = Identity::mintToken("person-0123456789abcdef", now, key);
    ASSERT_TRUE(token);
    const auto parts = segments(*token);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(decodedSegment(parts[0]), (Json{{"alg", "HS256"}, {"typ", "JWT"}}));
    const auto payload = decodedSegment(parts[1]);
    EXPECT_EQ(payload["sub"], "person-0123456789abcdef");
    EXPECT_EQ(payload["aud"], "authenticated");
    EXPECT_EQ(payload["exp"], 1'700'000'000 + 300);
    // The signature is HMAC-SHA256 over "header.payload" under the key, and verifies.
    const auto signature = base64UrlDecode(parts[2]);
    ASSERT_TRUE(signature);
    EXPECT_TRUE(isValidHmacSha256(key, asBytes(parts[0] + "." + parts[1]), *signature));
    for (const auto& part : parts)
        EXPECT_EQ(part.find('='), std::string::npos);
    EXPECT_EQ(Identity::mintToken("s", now, key), Identity::mintToken("s", now, key));
    // Whole seconds truncated toward zero, before 1970 too (-1.5 s is -1 s).
    EXPECT_EQ(decodedSegment(
                  segments(*Identity::mintToken("s", timestampFromMillis(-1500), key))[1])["exp"],
              -1 + 300);

    // No key of the right size, no token.
    EXPECT_FALSE(Identity::mintToken("s", now, {}));
    EXPECT_FALSE(Identity::mintToken("s", now, Bytes(31)));
    EXPECT_FALSE(Identity::mintToken("s", now, Bytes(33)));
}

TEST(ComposioTurnIdentity, TheKeyComesFromTheKeychainInEitherStoredForm) {
    InMemoryKeychainStore keychain;
    const InboundTurn turn{"chat-1", "+1 415 555 0100"};
    const auto now = timestampFromMillis(1'700'000'000'000);
    EXPECT_FALSE(Identity::tokenForTurn(turn, now, keychain));

    keychain.writeString(Identity::keychainService, Identity::signingKeyAccount, "too short");
    EXPECT_FALSE(Identity::tokenForTurn(turn, now, keychain));

    const auto key = testKey();
    keychain.writeString(Identity::keychainService, Identity::signingKeyAccount,
                         base64Encode(key) + "\n");
    const auto expected = Identity::mintToken(Identity::entityID("4155550100"), now, key);
    EXPECT_EQ(Identity::tokenForTurn(turn, now, keychain), expected);
    keychain.write(Identity::keychainService, Identity::signingKeyAccount, key);
    EXPECT_EQ(Identity::tokenForTurn(turn, now, keychain), expected);
    EXPECT_FALSE(Identity::tokenForTurn(std::nullopt, now, keychain));

    keychain.failNext(KeychainOperation::read, KeychainErrorKind::unavailable);
    EXPECT_FALSE(Identity::tokenForTurn(turn, now, keychain));
}

TEST(ComposioTurnIdentity, TheProviderHonoursTheDevelopmentTokenOnlyOutsideProduction) {
    InMemoryKeychainStore keychain;
    keychain.write(Identity::keychainService, Identity::signingKeyAccount, testKey());
    ManualClock clock;
    std::optional<InboundTurn> current;
    std::map<std::string, std::string, std::less<>> environment{
        {"VELNOR_COMPOSIO_DEV_TOKEN", "dev-token"}};
    const auto source = [&] { return current; };
    const auto read = [&](std::string_view name) -> std::optional<std::string> {
        const auto it = environment.find(name);
        return it == environment.end() ? std::nullopt : std::optional(it->second);
    };

    auto test = Identity::accessTokenProvider(source, keychain, clock, read,
                                              EnvironmentPolicy::unitTesting());
    auto production = Identity::accessTokenProvider(source, keychain, clock, read,
                                                    EnvironmentPolicy::productionLike());
    EXPECT_EQ(test({}), "dev-token");
    EXPECT_EQ(production({}), std::nullopt);
    // Read at each call, not when the provider was made.
    environment["VELNOR_COMPOSIO_DEV_TOKEN"] = "changed";
    EXPECT_EQ(test({}), "changed");
    environment["VELNOR_COMPOSIO_DEV_TOKEN"] = "dev-token";

    current = InboundTurn{"chat-1", "ada@example.org"};
    const auto expected = Identity::tokenForTurn(current, clock.now(), keychain);
    ASSERT_TRUE(expected);
    EXPECT_EQ(test({}), expected);
    EXPECT_EQ(production({}), expected);

    keychain.remove(Identity::keychainService, Identity::signingKeyAccount);
    EXPECT_EQ(test({}), std::nullopt);  // a turn never falls back to the development token

    // Set is set, even to nothing; unset gives no token.
    current.reset();
    environment["VELNOR_COMPOSIO_DEV_TOKEN"] = "";
    EXPECT_EQ(test({}), "");
    environment.clear();
    EXPECT_EQ(test({}), std::nullopt);
}

}  // namespace
}  // namespace velnor
