/*
 * Checks how the relay address is chosen and how the stream endpoint is built from it. Candidates
 * go through InferenceRelayConfig::resolve in order: the environment variable where the policy
 * lets it count, then the property list, then no config at all. A missing workspace or token
 * provider also gives no config. The shared constants supply a valid workspace, token source and
 * property list, so a test can vary one input at a time.
 */
#include "core/services/providers/relay/inference_relay_config.h"

#include <gtest/gtest.h>

#include "tests/support/fake_access_tokens.h"

namespace velnor {
namespace {

const TenantID<WorkspaceScope> kWorkspace{
    Uuid::fromLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")};
const std::shared_ptr<AccessTokenProviding> kToken = std::make_shared<testing::FakeTokens>();
const EnvironmentPolicy kDevelopment{{RuntimeDataMode::Kind::localDevelopment, "dev"}, false};
const EnvironmentPolicy kProduction{{RuntimeDataMode::Kind::production, "prod"}, true};
InfoDictionary plist(std::string key, PropertyListValue value) {
    InfoDictionary dict;
    dict.set(std::move(key), std::move(value));
    return dict;
}
const InfoDictionary kPlist =
    plist("VelnorInferenceRelayURL", " https://relay.example/functions/v1\n");

std::optional<std::string> baseOf(const Environment& env,
                                  const std::optional<InfoDictionary>& plist,
                                  const EnvironmentPolicy& policy = kDevelopment) {
    // Reduces the result to the chosen URL, with nullopt when no config comes back, so the tables
    // can compare plain strings.
    auto config = InferenceRelayConfig::resolve(kWorkspace, kToken, env, plist, policy);
    return config ? std::optional(config->baseURL) : std::nullopt;
}

TEST(InferenceRelayConfig, ResolveTable) {
    EXPECT_EQ(baseOf({{"VELNOR_INFERENCE_RELAY_URL", "https://dev.example/x"}}, kPlist),
              "https://dev.example/x");
    // A blank or unparsable override counts as absent, so the property list decides; its value
    // loses the leading space and the line feed.
    EXPECT_EQ(baseOf({{"VELNOR_INFERENCE_RELAY_URL", "   "}}, kPlist),
              "https://relay.example/functions/v1");
    EXPECT_EQ(baseOf({{"VELNOR_INFERENCE_RELAY_URL", "not a url"}}, kPlist),
              "https://relay.example/functions/v1");
    EXPECT_EQ(baseOf({{"VELNOR_INFERENCE_RELAY_URL", "not a url"}}, std::nullopt), std::nullopt);
    // A value of the wrong type, here an integer, reads as no URL.
    EXPECT_EQ(baseOf({}, plist("VelnorInferenceRelayURL", std::int64_t{3})), std::nullopt);
    EXPECT_EQ(baseOf({}, std::nullopt), std::nullopt);
    EXPECT_FALSE(InferenceRelayConfig::resolve(std::nullopt, kToken, {}, kPlist, kDevelopment));
    EXPECT_FALSE(InferenceRelayConfig::resolve(kWorkspace, nullptr, {}, kPlist, kDevelopment));
}

TEST(InferenceRelayConfig, EnvironmentOverrideOnlyInDevelopmentAndOnlyToSafeHosts) {
    const Environment attacker{{"VELNOR_INFERENCE_RELAY_URL", "https://attacker.example"}};
    EXPECT_EQ(baseOf(attacker, kPlist, kProduction), "https://relay.example/functions/v1");
    // With the override ignored in staging and no property list, nothing remains to fall back on.
    EXPECT_EQ(baseOf(attacker, std::nullopt,
                     EnvironmentPolicy{{RuntimeDataMode::Kind::staging, "s"}, true}),
              std::nullopt);
    // Plain http only to a loopback host; anything else falls back to the built-in URL.
    EXPECT_EQ(baseOf({{"VELNOR_INFERENCE_RELAY_URL", "http://relay.example"}}, kPlist),
              "https://relay.example/functions/v1");
    EXPECT_EQ(baseOf({{"VELNOR_INFERENCE_RELAY_URL", "http://127.0.0.1:5454/"}}, kPlist),
              "http://127.0.0.1:5454/");
    // The host rule binds the property list too, and here no further candidate is left.
    EXPECT_EQ(baseOf({}, plist("VelnorInferenceRelayURL", "http://relay.example")), std::nullopt);
}

TEST(InferenceRelayConfig, StreamEndpointHasOneSeparator) {
    // One base ends in a slash and the other does not, yet both must give the same endpoint.
    InferenceRelayConfig a{"https://r.example/v1/", kWorkspace, kToken};
    InferenceRelayConfig b{"https://r.example/v1", kWorkspace, kToken};
    EXPECT_EQ(a.streamEndpoint(), "https://r.example/v1/inference/stream");
    EXPECT_EQ(a.streamEndpoint(), b.streamEndpoint());
    // The path grows; a query of the base stays at the end.
    InferenceRelayConfig withQuery{"https://r.example/v1/?region=eu", kWorkspace, kToken};
    EXPECT_EQ(withQuery.streamEndpoint(), "https://r.example/v1/inference/stream?region=eu");
}

}  // namespace
}  // namespace velnor
