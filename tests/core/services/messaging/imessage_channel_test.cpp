#include <gtest/gtest.h>

#include <thread>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/services/messaging/imessage_channel.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/log_capture.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;

// A loopback stand-in for the bridge under "/bridge": the inbound check says yes unless told
// otherwise, and sends succeed.
struct BridgeFixture {
    FixtureHttpServer bridge;
    ManualClock clock;
    std::shared_ptr<InMemoryIMessageSendLog> log = std::make_shared<InMemoryIMessageSendLog>();
    std::shared_ptr<CurlHttpTransport> transport = std::make_shared<CurlHttpTransport>();

    BridgeFixture() {
        bridge.on("GET", "/bridge/inbound", FixtureResponse::json(200, {{"inbound", true}}));
        bridge.on("POST", "/bridge/send", FixtureResponse::json(200, {{"ok", true}}));
    }

    IMessageChannel::Config config(std::optional<std::string> secret = "s3cret") const {
        IMessageChannel::Config c{bridge.url("/bridge"), std::nullopt};
        if (secret)
            c.sharedSecret = SecretString(*secret);
        return c;
    }
    IMessageChannel channel(std::optional<IMessageChannel::Config> config, int cap = 100) {
        return IMessageChannel(std::move(config), IMessageSendRails(cap, 2s, log, clock, clock),
                               transport);
    }
    IMessageChannel channel() { return channel(config()); }

    std::vector<std::string> outcomes() const {
        std::vector<std::string> out;
        for (const auto& entry : log->loadEntries())
            out.push_back(entry.outcome);
        return out;
    }
    std::size_t sendRequests() const {
        std::size_t count = 0;
        for (const auto& request : bridge.requests())
            count += request.path == "/bridge/send";
        return count;
    }
};

MessagingSendError sendError(IMessageChannel& channel, std::stop_token stop = {}) {
    try {
        channel.send("+15550100", "hi", stop);
    } catch (const MessagingSendError& e) {
        return e;
    }
    ADD_FAILURE() << "the send did not fail";
    return MessagingSendError::invalidResponse();
}

TEST(IMessageChannelConfig, AcceptsOnlySafeBridgeURLs) {
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"http://localhost:8080", true},
        {"http://127.0.0.1:8080/bridge", true},
        {"http://[::1]:8080", true},
        {"https://bridge.example.com", true},
        {"http://bridge.example.com", false},
        {"http://192.168.1.10:8080", false},
        {"https://user:pw@bridge.example.com", false},
        {"https://bridge.example.com/?", false},
        {"https://bridge.example.com/?a=b", false},
        {"https://bridge.example.com/#", false},
        {"ftp://localhost", false},
        {"localhost:8080", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IMessageChannel::Config::validatedBridgeURL(c.text).has_value(), c.accepted)
            << c.text;

    EXPECT_FALSE(IMessageChannel::Config::resolve({}));
    EXPECT_FALSE(IMessageChannel::Config::resolve({{"VELNOR_IMESSAGE_BRIDGE_URL", ""}}));
    const auto config =
        IMessageChannel::Config::resolve({{"VELNOR_IMESSAGE_BRIDGE_URL", "http://localhost:8080"},
                                          {"VELNOR_IMESSAGE_BRIDGE_SECRET", " s "}});
    ASSERT_TRUE(config);
    EXPECT_EQ(config->sharedSecret, SecretString(" s "));
    EXPECT_FALSE(
        IMessageChannel::Config::resolve({{"VELNOR_IMESSAGE_BRIDGE_URL", "http://localhost:8080"},
                                          {"VELNOR_IMESSAGE_BRIDGE_SECRET", ""}})
            ->sharedSecret);
}

TEST(IMessageChannel, SendsThroughTheBridgeAndLogsSent) {
    BridgeFixture f;
    auto channel = f.channel();
    const auto receipt = channel.send("+1 555 0100@x", "Meet at 5 & \"bring\" ID", {});
    EXPECT_EQ(receipt, (MessagingReceipt{std::nullopt, "imessage", f.clock.now()}));

    const auto requests = f.bridge.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/bridge/inbound");
    EXPECT_EQ(requests[0].query, "to=%2B1%20555%200100%40x");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer s3cret");
    EXPECT_EQ(requests[1].path, "/bridge/send");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer s3cret");
    EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[1].body, R"({"to":"+1 555 0100@x","text":"Meet at 5 & \"bring\" ID"})");
    EXPECT_EQ(f.log->loadEntries(),
              (std::vector<IMessageSendLogEntry>{
                  {IMessageSendRails::recipientHash("+1 555 0100@x"), f.clock.now(), "sent"}}));

    // Without a secret no credential is sent.
    BridgeFixture open;
    open.channel(open.config(std::nullopt)).send("+15550100", "hi", {});
    for (const auto& request : open.bridge.requests())
        EXPECT_FALSE(request.header("Authorization"));
}

TEST(IMessageChannel, MapsEveryRefusalToItsErrorAndLogsOnlySendOutcomes) {
    struct Case {
        const char* name;
        std::function<void(BridgeFixture&)> arrange;
        MessagingSendError error;
        std::vector<std::string> outcomes;
        std::size_t sends;
    };
    const auto unavailable =
        MessagingSendError::channelUnavailable(AvailabilityReason::providerNotConfigured);
    const std::vector<Case> cases = {
        {"inbound check refused",
         [](auto& f) { f.bridge.on("GET", "/bridge/inbound", FixtureResponse::empty(502)); },
         MessagingSendError::httpStatus(502),
         {},
         0},
        {"inbound answer not a boolean",
         [](auto& f) {
             f.bridge.on("GET", "/bridge/inbound",
                         FixtureResponse::json(200, {{"inbound", "yes"}}));
         },
         MessagingSendError::invalidResponse(),
         {},
         0},
        {"inbound answer not JSON",
         [](auto& f) { f.bridge.on("GET", "/bridge/inbound", FixtureResponse::text(200, "ok")); },
         MessagingSendError::invalidResponse(),
         {},
         0},
        {"never texted in",
         [](auto& f) {
             f.bridge.on("GET", "/bridge/inbound",
                         FixtureResponse::json(200, {{"inbound", false}}));
         },
         MessagingSendError::recipientNeverInbound(),
         {},
         0},
        {"messages not running",
         [](auto& f) {
             f.bridge.on("POST", "/bridge/send",
                         FixtureResponse::text(500, "error: MESSAGES APP IS NOT RUNNING"));
         },
         MessagingSendError::messagesAppNotRunning(),
         {"messages-app-not-running"},
         1},
        {"send refused",
         [](auto& f) { f.bridge.on("POST", "/bridge/send", FixtureResponse::text(404, "no")); },
         MessagingSendError::httpStatus(404),
         {"http-404"},
         1},
        {"send cut off",
         [](auto& f) {
             f.bridge.on("POST", "/bridge/send",
                         FixtureResponse::stream({"a", "b"}).cutAfterChunks(1));
         },
         unavailable,
         {"unreachable"},
         1},
    };
    for (const auto& c : cases) {
        BridgeFixture f;
        c.arrange(f);
        auto channel = f.channel();
        EXPECT_EQ(sendError(channel), c.error) << c.name;
        EXPECT_EQ(f.outcomes(), c.outcomes) << c.name;
        EXPECT_EQ(f.sendRequests(), c.sends) << c.name;
    }

    // Not configured, capped, or the bridge down: nothing sent, nothing logged.
    BridgeFixture f;
    auto unconfigured = f.channel(std::nullopt);
    EXPECT_EQ(unconfigured.unavailableReason(), AvailabilityReason::providerNotConfigured);
    EXPECT_EQ(sendError(unconfigured), unavailable);
    auto capped = f.channel(f.config(), 0);
    EXPECT_EQ(sendError(capped), MessagingSendError::sendCapExceeded());
    EXPECT_EQ(f.bridge.requestCount(), 0u);
    f.bridge.stop();
    auto down = f.channel();
    EXPECT_EQ(sendError(down), unavailable);
    EXPECT_TRUE(f.outcomes().empty());
}

// A transfer that ends in a cancellation did not reach the bridge either: the channel is
// unavailable, and an interrupted send is logged as unreachable.
// The marker is looked for ignoring letter case as Unicode folds it, not only its ASCII letters.
TEST(IMessageChannel, TheNotRunningMarkerIsFoundInAnyLetterCase) {
    for (const char* body : {"error: Messages app is not running", "MESSAGES APP IS NOT RUNNING",
                             "Me\u017F\u017Fages app is not running", "Me\u00DFages app is NOT running"})
        EXPECT_TRUE(IMessageChannel::namesMessagesNotRunning(body)) << body;
    for (const char* body : {"Messages app is running", "", "Messages app is not"})
        EXPECT_FALSE(IMessageChannel::namesMessagesNotRunning(body)) << body;
}

TEST(IMessageChannel, ACancelledTransferIsAnUnreachableBridge) {
    struct CancellingTransport final : HttpTransport {
        bool cancelSend = false;
        std::shared_ptr<HttpTransport> inner;
        HttpResponse send(const HttpRequest& request, std::stop_token stop) override {
            if (request.method == "GET" ? !cancelSend : cancelSend)
                throw CancelledError();
            return inner->send(request, stop);
        }
        std::unique_ptr<HttpStream> open(const HttpRequest& request,
                                         std::stop_token stop) override {
            return inner->open(request, stop);
        }
    };
    const auto unavailable =
        MessagingSendError::channelUnavailable(AvailabilityReason::providerNotConfigured);
    for (const bool duringSend : {false, true}) {
        BridgeFixture f;
        auto cancelling = std::make_shared<CancellingTransport>();
        cancelling->cancelSend = duringSend;
        cancelling->inner = f.transport;
        IMessageChannel channel(f.config(), IMessageSendRails(100, 2s, f.log, f.clock, f.clock),
                                cancelling);
        EXPECT_EQ(sendError(channel), unavailable) << duringSend;
        EXPECT_EQ(f.outcomes(),
                  duringSend ? std::vector<std::string>{"unreachable"} : std::vector<std::string>{})
            << duringSend;
    }
}

// Sends started together used to read the same log and all pass a cap that only one fitted.
TEST(IMessageChannel, ConcurrentSendsPassTheCapOneAtATime) {
    BridgeFixture f;
    auto held = std::make_shared<FixtureGate>();
    f.bridge.on("POST", "/bridge/send", FixtureResponse::empty(200).headHeldBy(held));
    auto channel = f.channel(f.config(), 1);
    std::atomic<int> sent = 0, capped = 0;
    std::vector<std::thread> senders;
    for (int i = 0; i < 3; ++i)
        senders.emplace_back([&] {
            try {
                channel.send("+15550100", "hi", {});
                ++sent;
            } catch (const MessagingSendError& e) {
                EXPECT_EQ(e, MessagingSendError::sendCapExceeded());
                ++capped;
            }
        });
    ASSERT_TRUE(held->waitForArrivals(1));
    held->open();
    for (auto& sender : senders)
        sender.join();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(capped, 2);
    EXPECT_EQ(f.sendRequests(), 1u);
}

// A cancelled spacing pause ends early and the send goes on: what happens next is the
// transport's answer to the cancelled caller.
TEST(IMessageChannel, ACancelledSpacingWaitGoesOnToTheBridge) {
    // Carries every request through whatever the caller's stop says.
    struct HeedlessTransport final : HttpTransport {
        std::shared_ptr<HttpTransport> inner;
        HttpResponse send(const HttpRequest& request, std::stop_token) override {
            return inner->send(request, {});
        }
        std::unique_ptr<HttpStream> open(const HttpRequest& request, std::stop_token) override {
            return inner->open(request, {});
        }
    };
    for (const bool heedless : {false, true}) {
        BridgeFixture f;
        auto transport = std::make_shared<HeedlessTransport>();
        transport->inner = f.transport;
        IMessageChannel channel(f.config(), IMessageSendRails(100, 2s, f.log, f.clock, f.clock),
                                heedless ? std::shared_ptr<HttpTransport>(transport) : f.transport);
        channel.send("+15550100", "first", {});
        std::stop_source stop;
        std::optional<MessagingSendError> error;
        std::exception_ptr other;
        std::thread second([&] {
            try {
                channel.send("+15550100", "second", stop.get_token());
            } catch (const MessagingSendError& e) {
                error = e;
            } catch (...) {
                other = std::current_exception();
            }
        });
        ASSERT_TRUE(f.clock.waitForSleepers(1));
        stop.request_stop();
        second.join();
        EXPECT_FALSE(other) << heedless;
        if (heedless) {
            // The transport carried it through: the text went out in the pause's place.
            EXPECT_FALSE(error);
            EXPECT_EQ(f.sendRequests(), 2u);
            EXPECT_EQ(f.outcomes(), (std::vector<std::string>{"sent", "sent"}));
        } else {
            // The inbound check met the cancellation: the bridge counts as not reached.
            EXPECT_EQ(error, MessagingSendError::channelUnavailable(
                                 AvailabilityReason::providerNotConfigured));
            EXPECT_EQ(f.sendRequests(), 1u);
            EXPECT_EQ(f.outcomes(), std::vector<std::string>{"sent"});
        }
    }

    // Uncancelled, a send waits out the two seconds in virtual time and goes.
    BridgeFixture f;
    auto channel = f.channel();
    channel.send("+15550100", "first", {});
    std::thread third([&] { channel.send("+15550100", "third", {}); });
    ASSERT_TRUE(f.clock.waitForSleepers(1));
    f.clock.advance(2s);
    third.join();
    EXPECT_EQ(f.sendRequests(), 2u);
}

TEST(IMessageChannel, TheBridgeSecretNeverReachesTheLog) {
    testing::LogCapture capture;
    BridgeFixture f;
    f.bridge.on("POST", "/bridge/send", FixtureResponse::text(500, "s3cret"));
    auto channel = f.channel();
    const auto error = sendError(channel);
    EXPECT_EQ(error, MessagingSendError::httpStatus(500));
    EXPECT_EQ(error.description().find("s3cret"), std::string::npos);
    EXPECT_EQ(capture.text().find("s3cret"), std::string::npos);
    EXPECT_EQ(fmt::format("{}", *f.config().sharedSecret), "<redacted>");
}

}  // namespace
}  // namespace velnor
