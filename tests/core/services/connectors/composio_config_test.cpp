#include "core/services/connectors/composio_config.h"

#include <gtest/gtest.h>

#include "core/models/composio_tool_map.h"

namespace velnor {
namespace {

using Env = std::map<std::string, std::string, std::less<>>;

const auto kWorkspace =
    TenantID<WorkspaceScope>(Uuid::fromLiteral("6F1C2B64-1D55-4A9E-9E8C-3C1A0B7E2F01"));
const ComposioConfig::AccessTokenProvider kToken = [](std::stop_token) {
    return std::optional<std::string>("token");
};

PropertyListDict plist(PropertyListValue value) {
    PropertyListDict dict;
    dict.set(std::string(ComposioConfig::infoPlistKey), std::move(value));
    return dict;
}

std::optional<std::string> resolvedURL(const Env& env, const PropertyListDict* info,
                                       const EnvironmentPolicy& policy) {
    const auto config = ComposioConfig::resolve(kWorkspace, kToken, env, info, policy);
    return config ? std::optional(config->baseURL) : std::nullopt;
}

TEST(ComposioConfig, TheEnvironmentOverridesOnlyInDevelopmentAndTests) {
    const auto info = plist("https://proxy.velnor.example");
    const Env env{{"COMPOSIO_PROXY_URL", "http://127.0.0.1:8080"}};
    const auto test = EnvironmentPolicy::unitTesting();
    const EnvironmentPolicy qa{RuntimeDataMode::qaFixtures("run"), false};
    const EnvironmentPolicy production{RuntimeDataMode::production("prod"), true};

    EXPECT_EQ(resolvedURL(env, &info, test), "http://127.0.0.1:8080");
    EXPECT_EQ(resolvedURL(env, &info, qa), "https://proxy.velnor.example");
    EXPECT_EQ(resolvedURL(env, &info, production), "https://proxy.velnor.example");
    EXPECT_EQ(resolvedURL(env, nullptr, production), std::nullopt);
    EXPECT_EQ(resolvedURL({{"COMPOSIO_PROXY_URL", ""}}, &info, test),
              "https://proxy.velnor.example");
}

// The proxy is sent the user's access token: never over plain http to another machine.
TEST(ComposioConfig, OnlyAddressesATokenMayTravelTo) {
    const auto test = EnvironmentPolicy::unitTesting();
    for (const char* bad : {"http://proxy.velnor.example", "ftp://proxy.velnor.example",
                            "https://user:pw@proxy.velnor.example", "not a url"}) {
        const auto info = plist(bad);
        EXPECT_EQ(resolvedURL({}, &info, test), std::nullopt) << bad;
        EXPECT_EQ(resolvedURL({{"COMPOSIO_PROXY_URL", bad}}, nullptr, test), std::nullopt) << bad;
    }
    const auto number = plist(PropertyListValue(42));
    EXPECT_EQ(resolvedURL({}, &number, test), std::nullopt);

    const auto info = plist("https://proxy.velnor.example");
    EXPECT_FALSE(ComposioConfig::resolve(std::nullopt, kToken, {}, &info, test));
    EXPECT_FALSE(ComposioConfig::resolve(kWorkspace, nullptr, {}, &info, test));
}

TEST(ComposioConfig, ToolMapAndConsentTexts) {
    EXPECT_EQ(ComposioToolMap::capabilityID("calendar_check"), "calendar.list_events");
    EXPECT_EQ(ComposioToolMap::capabilityID("calendar_check", {{"calendar_check", "x.y"}}), "x.y");
    EXPECT_EQ(ComposioToolMap::capabilityID("connect_google"), std::nullopt);
    EXPECT_TRUE(ComposioToolMap::isConnectorBacked("connect_google"));
    EXPECT_FALSE(ComposioToolMap::isConnectorBacked("Web_search"));

    using E = ConnectorConsentError;
    EXPECT_EQ(E(E::Kind::consentRequired, "email.send").description(),
              "Capability 'email.send' acts on the user's behalf and cannot be sent without a "
              "consent token.");
    EXPECT_EQ(E(E::Kind::consentNotApplicable, "drive.read").description(),
              "Capability 'drive.read' only reads; the proxy refuses a consent token for it.");
}

}  // namespace
}  // namespace velnor
