#include "workspace/app/inbound_messaging_wiring.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/crypto/sha256.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/services/messaging/webhook_signature.h"
#include "core/services/people/person_store.h"
#include "tests/support/log_capture.h"
#include "tests/support/silent_loopback_port.h"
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

    std::optional<std::filesystem::path> dataFolder = folder.path();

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
                .dataFolder = dataFolder,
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

// The bearer token reaches whoever answers on the bridge's port; a webhook secret that token can
// sign with, as an HTTP server reads the token and as HMAC keys with the secret, builds nothing.
TEST_F(WiringFixture, ABridgeTokenThatSignsLikeTheWebhookSecretBuildsNoRoad) {
    const std::string longSecret(80, 's');
    const auto digest = sha256(asBytes(longSecret));
    const std::string digestText(digest.begin(), digest.end());
    // A long secret whose digest ends in a zero byte: HMAC pads the digest with zeros, so the
    // digest without that byte signs alike.
    std::string zeroEndedSecret;
    std::string zeroEndedDigest;
    for (int i = 0; zeroEndedDigest.empty() || zeroEndedDigest.back() != '\0'; ++i) {
        zeroEndedSecret = longSecret + std::to_string(i);
        const auto d = sha256(asBytes(zeroEndedSecret));
        zeroEndedDigest.assign(d.begin(), d.end());
    }
    zeroEndedDigest.pop_back();
    // HMAC keys with a secret of the block's 64 bytes as it is: its digest is no key of it.
    const std::string blockSecret(64, 'b');
    const auto blockDigest = sha256(asBytes(blockSecret));
    const std::string blockDigestText(blockDigest.begin(), blockDigest.end());
    const struct {
        const char* name;
        std::string token;
        std::string secret;
        bool keyring;  // the secret from the keyring, which may hold any bytes
        bool builds;
    } cases[] = {
        {"equal", "webhook-secret", "webhook-secret", false, false},
        {"trailing space", "webhook-secret ", "webhook-secret", false, false},
        {"leading space", " webhook-secret", "webhook-secret", false, false},
        {"tab and line break", "\twebhook-secret\r\n", "webhook-secret", false, false},
        {"secret with trailing space", "webhook-secret", "webhook-secret ", false, true},
        {"zero byte after the secret", "webhook-secret", std::string("webhook-secret\0", 15), true,
         false},
        {"a long secret's digest", digestText, longSecret, false, false},
        // The digest keys in place of a long secret: a token holding it anywhere is refused.
        {"a long secret's digest and a byte", digestText + "x", longSecret, false, false},
        {"a byte and a long secret's digest", "x" + digestText, longSecret, false, false},
        {"a digest's zeros left off, inside", "x" + zeroEndedDigest + "x", zeroEndedSecret, false,
         false},
        {"a long secret inside", "x" + longSecret + "x", longSecret, false, false},
        {"another long secret's digest", "x" + digestText + "x", longSecret + "t", false, true},
        {"a block-long secret's digest", blockDigestText, blockSecret, false, true},
        // Zero bytes at the secret's end do not change how it signs, nor what a token holds.
        {"zero byte after the secret, token holds it", "Xwebhook-secretX",
         std::string("webhook-secret\0", 15), true, false},
        {"zero bytes after the secret, other token", "Xwebhook-secreX",
         std::string("webhook-secret\0\0", 16), true, true},
        // What a more generous trim than ours drops, before or after the secret.
        {"vertical tab", "webhook-secret\v", "webhook-secret", false, false},
        {"form feed", "\fwebhook-secret", "webhook-secret", false, false},
        {"next line", "webhook-secret\xC2\x85", "webhook-secret", false, false},
        {"no-break space", "webhook-secret\xC2\xA0", "webhook-secret", false, false},
        {"ogham space", "\xE1\x9A\x80webhook-secret", "webhook-secret", false, false},
        {"en quad", "webhook-secret\xE2\x80\x80", "webhook-secret", false, false},
        {"hair space", "webhook-secret\xE2\x80\x8A", "webhook-secret", false, false},
        {"line separator", "webhook-secret\xE2\x80\xA8", "webhook-secret", false, false},
        {"paragraph separator", "webhook-secret\xE2\x80\xA9", "webhook-secret", false, false},
        {"narrow no-break space", "webhook-secret\xE2\x80\xAF", "webhook-secret", false, false},
        {"math space", "webhook-secret\xE2\x81\x9F", "webhook-secret", false, false},
        {"ideographic space", "\xE3\x80\x80webhook-secret", "webhook-secret", false, false},
        {"byte-order mark", "\xEF\xBB\xBFwebhook-secret", "webhook-secret", false, false},
        {"mixed run", " \v\xC2\xA0webhook-secret\xEF\xBB\xBF\t\f", "webhook-secret", false, false},
        {"secret inside", "Xwebhook-secretX", "webhook-secret", false, false},
        {"other case", "Webhook-Secret", "webhook-secret", false, true},
        {"zero-width space is text", "webhook\xE2\x80\x8Bsecret", "webhook-secret", false, true},
        {"inner space", "webhook secret", "webhook-secret", false, true},
    };
    for (const auto& c : cases) {
        auto saved = environment;
        environment["VELNOR_IMESSAGE_BRIDGE_SECRET"] = c.token;
        if (c.keyring) {
            environment.erase("VELNOR_INBOUND_WEBHOOK_SECRET");
            keychain->writeString(InboundMessagingWiring::kWebhookSecretService,
                                  InboundMessagingWiring::kWebhookSecretAccount, c.secret);
        } else {
            environment["VELNOR_INBOUND_WEBHOOK_SECRET"] = c.secret;
        }
        std::string whyNot;
        EXPECT_EQ(build(whyNot).has_value(), c.builds) << c.name << ": " << whyNot;
        if (!c.builds) {
            EXPECT_NE(whyNot.find("signs like VELNOR_IMESSAGE_BRIDGE_SECRET"), std::string::npos)
                << c.name << ": " << whyNot;
        }
        environment = saved;
    }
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

// Named no folder, the road keeps its files where its stores keep them by default: the product
// folder in the user's data folder.
TEST_F(WiringFixture, WithoutANamedFolderTheFilesGoToTheUsersDataFolder) {
    dataFolder.reset();
    environment["XDG_DATA_HOME"] = folder.path().string();
    std::string whyNot;
    const auto road = build(whyNot);
    ASSERT_TRUE(road) << whyNot;
    JSONFilePersonStore people(folder.path() / "Velnor");
    ASSERT_EQ(people.loadIdentifiers().size(), 1u);
    EXPECT_TRUE(
        std::filesystem::exists(folder.path() / "Velnor" / "inbound-webhook-signatures.log"));
}

// The wiring makes no folder of its own: the product folder is made by the first file kept
// there, so a road left out for another reason leaves none behind, and one that cannot make it
// stops only where the accepted signatures would be kept.
TEST_F(WiringFixture, TheProductFolderIsMadeByTheFilesKeptThere) {
    dataFolder.reset();
    const auto data = folder.path() / "data";
    environment["XDG_DATA_HOME"] = data.string();
    std::string whyNot;
    environment.erase("ANTHROPIC_API_KEY");
    EXPECT_FALSE(build(whyNot));
    EXPECT_EQ(whyNot, "the agents have no completion model in this data mode");
    EXPECT_FALSE(std::filesystem::exists(data));

    // A plain file where the data folder would be: nothing can be kept below it.
    environment["ANTHROPIC_API_KEY"] = "sk-ant-test";
    std::ofstream(data) << "not a folder";
    environment.erase("VELNOR_INBOUND_SENDER_LINKS");
    environment["VELNOR_ACTIVATION_PHRASE"] = " ";
    EXPECT_FALSE(build(whyNot));
    EXPECT_EQ(whyNot, "no sender is linked and no activation phrase is set");
    environment.erase("VELNOR_ACTIVATION_PHRASE");
    EXPECT_FALSE(build(whyNot));
    EXPECT_NE(whyNot.find("the accepted signatures cannot be kept in"), std::string::npos)
        << whyNot;
}

// The road's connectors find their proxy where every other road does: a production build, which
// reads no proxy from the environment, takes it from the information dictionary.
TEST_F(WiringFixture, ConnectorsFindTheProxyInTheInformationDictionary) {
    const auto owner = "6F1C2B64-1D55-4A9E-9E8C-3C1A0B7E2F01";
    environment["VELNOR_OWNER_WORKSPACE_ID"] = owner;
    environment["COMPOSIO_PROXY_URL"] = "https://from-environment.example";
    PropertyListDict info;
    info.set("VelnorComposioProxyURL", std::string("https://proxy.velnor.example/v1"));
    const auto tokens = [](std::stop_token) { return std::optional<std::string>("t"); };
    const auto config = [&](EnvironmentPolicy policy, std::optional<PropertyListDict> dictionary) {
        InboundMessagingWiring::Inputs in{
            .environment = environment,
            .policy = std::move(policy),
            .keychain = keychain,
            .http = std::make_shared<CurlHttpTransport>(),
            .clock = clock,
            .sleeper = clock,
            .dataFolder = folder.path(),
            .infoDictionary = std::move(dictionary),
        };
        return InboundMessagingWiring::connectorConfig(in, tokens);
    };
    const auto production = config(EnvironmentPolicy::productionLike(), info);
    ASSERT_TRUE(production);
    EXPECT_EQ(production->baseURL, "https://proxy.velnor.example/v1");
    EXPECT_EQ(production->workspaceID, *TenantID<WorkspaceScope>::parse(owner));
    EXPECT_FALSE(config(EnvironmentPolicy::productionLike(), std::nullopt));
    // Tests and development may still point it elsewhere.
    EXPECT_EQ(config({RuntimeDataMode::unitTest("wiring"), false}, info)->baseURL,
              "https://from-environment.example");
}

// A text on the webhook road answered through a self-hosted model whose port nothing listens on:
// its token is not sent, the bridge hears that the agent failed, and the log says why.
TEST_F(WiringFixture, ATokenHeldBackFromTheModelServerFailsTheTurnAndTheLogSaysWhy) {
    const testing::SilentLoopbackPort silent;
    const std::string where = "127.0.0.1:" + std::to_string(silent.port());
    environment.erase("ANTHROPIC_API_KEY");
    environment["VELNOR_MODEL_PROVIDER"] = "selfhost";
    environment["VELNOR_SELFHOST_ENDPOINT"] = "http://" + where + "/v1";
    environment["VELNOR_SELFHOST_MODEL"] = "local/test-model";
    environment["VELNOR_SELFHOST_TOKEN"] = "model-token";
    std::string whyNot;
    auto road = build(whyNot);
    ASSERT_TRUE(road) << whyNot;
    road->receiver->start();
    ASSERT_TRUE(road->receiver->isListening());

    testing::LogCapture log;
    const std::string body =
        nlohmann::json{{"from", "ada@example.com"}, {"text", "hi"}, {"chatId", "chat-1"}}.dump();
    const std::string stamp = "1700000000";  // the fixture clock's now
    HttpRequest request;
    request.method = "POST";
    request.url =
        "http://127.0.0.1:" + std::to_string(road->receiver->port()) + "/inbound/imessage";
    request.headers.set("Content-Type", "application/json");
    request.headers.set(std::string(WebhookSignatureVerifier::timestampHeader), stamp);
    request.headers.set(std::string(WebhookSignatureVerifier::signatureHeader),
                        WebhookSignatureVerifier::sign(asBytes("webhook-secret"), stamp, body));
    request.body = body;
    const auto response = CurlHttpTransport().send(request, {});
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, R"({"outcome":"agentFailed"})");
    const std::string why = "nothing listens on " + where +
                            " (is the model server running?), so the model server's token was "
                            "not sent";
    EXPECT_NE(log.text().find(why), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("model-token"), std::string::npos);
    road.reset();
}

// A data folder another user made first (0777 in a shared XDG_DATA_HOME) could lose the accepted
// signatures to that user, and a replay would then be acted on twice: the road is not built,
// saying why, and nothing is written there.
TEST_F(WiringFixture, ADataFolderAnotherUserMadeBuildsNoRoad) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing a folder to another user needs root";
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    ASSERT_EQ(::chown(folder.path().c_str(), 65534, 65534), 0);
    std::string whyNot;
    EXPECT_FALSE(build(whyNot));
    EXPECT_NE(whyNot.find("belongs to another user (uid 65534)"), std::string::npos) << whyNot;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "inbound-webhook-signatures.log"));
    // Given back but still open to others: a folder the user named keeps the mode it has and is
    // not used; closed again, it is.
    ASSERT_EQ(::chown(folder.path().c_str(), ::geteuid(), ::getegid()), 0);
    EXPECT_FALSE(build(whyNot));
    EXPECT_NE(whyNot.find("others may write to it"), std::string::npos) << whyNot;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0700), 0);
    EXPECT_TRUE(build(whyNot)) << whyNot;
}

}  // namespace
}  // namespace velnor
