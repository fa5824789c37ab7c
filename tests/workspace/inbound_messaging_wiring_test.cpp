#include "workspace/app/inbound_messaging_wiring.h"

#include <gtest/gtest.h>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/services/people/person_store.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

struct WiringFixture : ::testing::Test {
    testing::TempDir folder;
    ManualClock clock;
    std::shared_ptr<InMemoryKeychainStore> keychain = std::make_shared<InMemoryKeychainStore>();
    std::map<std::string, std::string> environment{
        {"VELNOR_IMESSAGE_BRIDGE_URL", "http://127.0.0.1:9"},
        {"VELNOR_IMESSAGE_BRIDGE_SECRET", "bridge-secret"},
        {"VELNOR_INBOUND_WEBHOOK_SECRET", "webhook-secret"},
        {"ANTHROPIC_API_KEY", "sk-ant-test"},
        {"VELNOR_INBOUND_SENDER_LINKS", "ada@example.com=Ada"},
    };

    std::optional<InboundMessagingWiring::Road> build(std::string& whyNot) {
        InboundWebhookReceiver::Options listener;
        listener.port = 0;
        return InboundMessagingWiring::build(
            {
                .environment = environment,
                .policy = {RuntimeDataMode::unitTest("wiring"), false},
                .keychain = keychain,
                .http = std::make_shared<CurlHttpTransport>(),
                .clock = clock,
                .sleeper = clock,
                .dataFolder = folder.path(),
                .desktopApproval = nullptr,
                .listener = listener,
            },
            whyNot);
    }
};

TEST_F(WiringFixture, EachMissingPieceLeavesTheRoadOutAndTouchesNoFile) {
    const std::pair<const char*, std::optional<std::string>> removals[] = {
        {"VELNOR_IMESSAGE_BRIDGE_URL", std::nullopt},
        {"VELNOR_INBOUND_WEBHOOK_SECRET", std::nullopt},
        // The bridge's bearer token, which leaves the machine, can never sign a request.
        {"VELNOR_INBOUND_WEBHOOK_SECRET", "bridge-secret"},
        {"ANTHROPIC_API_KEY", std::nullopt},
        // No links and a blank phrase: nobody could ever text in.
        {"VELNOR_INBOUND_SENDER_LINKS", " "},
    };
    for (const auto& [key, replacement] : removals) {
        auto saved = environment;
        environment.erase(key);
        if (replacement) {
            environment[key] = *replacement;
            environment["VELNOR_ACTIVATION_PHRASE"] = " ";
        }
        std::string whyNot;
        EXPECT_FALSE(build(whyNot)) << key;
        EXPECT_FALSE(whyNot.empty()) << key;
        EXPECT_EQ(whyNot.find("bridge-secret"), std::string::npos);
        EXPECT_EQ(whyNot.find("webhook-secret"), std::string::npos);
        environment = saved;
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(WiringFixture, BuildsAStoppedListenerAndSeedsPeopleFromTheLinks) {
    std::string whyNot;
    auto road = build(whyNot);
    ASSERT_TRUE(road) << whyNot;
    EXPECT_FALSE(road->receiver->isListening());
    JSONFilePersonStore people(folder.path());
    const auto identifiers = people.loadIdentifiers();
    ASSERT_EQ(identifiers.size(), 1u);
    EXPECT_EQ(identifiers[0].value, "ada@example.com");
    EXPECT_EQ(identifiers[0].kind, IdentifierKind::email);
    EXPECT_EQ(identifiers[0].trust, IdentityTrust::verified);
    EXPECT_EQ(identifiers[0].source, "imessage-link");
    road->receiver->start();
    EXPECT_TRUE(road->receiver->isListening());
    // Accepted signatures are kept beside the other files of the road, for this user only.
    const auto memory = folder.path() / "inbound-webhook-signatures.log";
    ASSERT_TRUE(std::filesystem::exists(memory));
    EXPECT_EQ(std::filesystem::status(memory).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // An activation phrase alone is enough to build the road.
    environment.erase("VELNOR_INBOUND_SENDER_LINKS");
    environment["VELNOR_ACTIVATION_PHRASE"] = "open sesame";
    road.reset();
    EXPECT_TRUE(build(whyNot));

    // The webhook secret may live in the keyring instead of the environment.
    environment.erase("VELNOR_INBOUND_WEBHOOK_SECRET");
    EXPECT_FALSE(build(whyNot));
    keychain->writeString(InboundMessagingWiring::kWebhookSecretService,
                          InboundMessagingWiring::kWebhookSecretAccount, "webhook-secret");
    EXPECT_TRUE(build(whyNot)) << whyNot;
}

}  // namespace
}  // namespace velnor
