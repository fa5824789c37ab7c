/*
 * Checks the SMS and e-mail channels down to what they hand on. SMS goes through the real curl
 * transport to a local HTTP server, whose recorded request is then compared; e-mail goes to a
 * recording connector. Both are also sent through ChannelOutboundMessenger, which turns a failure
 * into a sentence for the user instead of throwing.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/services/messaging/channel_outbound_messenger.h"
#include "core/services/messaging/email_channel.h"
#include "core/services/messaging/sms_channel.h"
#include "tests/support/fixture_http_server.h"

namespace velnor {
namespace {

// The token contains a colon on purpose: in Basic credentials only the first colon separates user
// from password, so "AC123:tok:en" still carries the whole token.
const Environment kTwilio = {{"TWILIO_ACCOUNT_SID", "AC123"},
                             {"TWILIO_AUTH_TOKEN", "tok:en"},
                             {"TWILIO_FROM_NUMBER", "+15550199"}};

struct TwilioFixture {
    FixtureHttpServer twilio;
    ManualClock clock;
    std::shared_ptr<CurlHttpTransport> transport = std::make_shared<CurlHttpTransport>();
    static constexpr const char* path = "/2010-04-01/Accounts/AC123/Messages.json";

    // Leaving out the argument gives a configured channel, while passing std::nullopt gives one
    // without settings. Either way it is pointed at the local server.
    SMSChannel channel(
        std::optional<SMSChannel::Config> config = SMSChannel::Config::resolve(kTwilio)) {
        return SMSChannel(std::move(config), transport, clock, twilio.baseUrl());
    }
};

TEST(SMSChannel, ResolvesOnlyWithAllThreeSettings) {
    EXPECT_TRUE(SMSChannel::Config::resolve(kTwilio));
    for (const char* name : {"TWILIO_ACCOUNT_SID", "TWILIO_AUTH_TOKEN", "TWILIO_FROM_NUMBER"}) {
        // A fresh copy for each name, so only the setting under test is blank or absent. A blank
        // value counts as missing.
        auto environment = kTwilio;
        environment[name] = "";
        EXPECT_FALSE(SMSChannel::Config::resolve(environment)) << name;
        environment.erase(name);
        EXPECT_FALSE(SMSChannel::Config::resolve(environment)) << name;
    }
}

TEST(SMSChannel, PostsTheFormWithBasicCredentialsAndReadsTheSid) {
    TwilioFixture f;
    f.twilio.on("POST", TwilioFixture::path,
                FixtureResponse::json(201, {{"sid", "SM123"}, {"status", "queued"}}));
    auto channel = f.channel();
    EXPECT_EQ(channel.send("+1 555 0100", "Meet at 5 & bring ID? é\n", {}),
              (MessagingReceipt{"SM123", "sms", f.clock.now()}));
    const auto request = f.twilio.lastRequest();
    EXPECT_EQ(request.header("Authorization"),
              "Basic " + base64Encode(asBytes(std::string_view("AC123:tok:en"))));
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    // Spaces become %20, é its two UTF-8 bytes %C3%A9, and the line break %0A. The plus of a
    // number must be sent as %2B, since form decoding reads a bare plus as a space.
    EXPECT_EQ(request.body,
              "From=%2B15550199&To=%2B1%20555%200100&Body=Meet%20at%205%20%26%20bring%20ID%3F%20"
              "%C3%A9%0A");
    // The token travels only inside the credential.
    EXPECT_EQ(request.body.find("tok"), std::string::npos);
    EXPECT_EQ(request.query.find("tok"), std::string::npos);

    // Success is judged by the status: a 201 with an empty body is still a sent message, just one
    // without a provider id.
    f.twilio.on("POST", TwilioFixture::path, FixtureResponse::empty(201));
    EXPECT_EQ(channel.send("+15550100", "hi", {}).providerMessageID, std::nullopt);
}

TEST(SMSChannel, FailsWithoutConfigOnARefusalAndOnABadAccount) {
    TwilioFixture f;
    // The reply carries a sid although the status is 400, so a channel that looked only for a sid
    // would report this as sent.
    f.twilio.on("POST", TwilioFixture::path,
                FixtureResponse::json(400, {{"sid", "SM1"}, {"message", "bad"}}));
    auto channel = f.channel();
    try {
        channel.send("+15550100", "hi", {});
        FAIL();
    } catch (const MessagingSendError& e) {
        EXPECT_EQ(e, MessagingSendError::httpStatus(400));
    }
    auto unconfigured = f.channel(std::nullopt);
    EXPECT_EQ(unconfigured.unavailableReason(), AvailabilityReason::providerNotConfigured);
    EXPECT_THROW(unconfigured.send("+15550100", "hi", {}), MessagingSendError);
    // The account id is part of the request path, and this one holds a space and "/../". It fails
    // with HttpError rather than MessagingSendError.
    auto badAccount = f.channel(SMSChannel::Config{"AC 1/../x", SecretString("t"), "+1"});
    EXPECT_THROW(badAccount.send("+15550100", "hi", {}), HttpError);
    // The one request is the refused send at the top; neither the unconfigured channel nor the bad
    // account reached the server.
    EXPECT_EQ(f.twilio.requestCount(), 1u);
    // Through the messenger, an unconfigured channel is reported without a request.
    EXPECT_EQ(ChannelOutboundMessenger(std::make_shared<SMSChannel>(std::nullopt, f.transport))
                  .send("+1", "hi", {}),
              "SMS is not available: Not connected. Connect the provider before using this.");
}

// Returns the same outcome for every call and keeps the arguments for comparison. The mutex covers
// only execute(); tests read calls directly, so they must do so after the sends have returned.
class RecordingConnector final : public ConnectorExecuting {
  public:
    explicit RecordingConnector(ConnectorOutcome outcome) : outcome_(std::move(outcome)) {}
    ConnectorOutcome execute(const std::string& toolName, const nlohmann::json& arguments,
                             ConnectorApproval approval, std::stop_token) override {
        std::lock_guard guard(mutex_);
        calls.push_back({toolName, arguments, approval});
        return outcome_;
    }
    struct Call {
        std::string toolName;
        nlohmann::json arguments;
        ConnectorApproval approval;
    };
    std::vector<Call> calls;

  private:
    std::mutex mutex_;
    ConnectorOutcome outcome_;
};

TEST(EmailChannel, SendsThroughTheConnectorAndNeverCallsARefusalSent) {
    ManualClock clock;
    // The outcome's flag, true here, is what makes the send count as done. Its text "queued" does
    // not reach the receipt, which has no provider id.
    auto connector = std::make_shared<RecordingConnector>(ConnectorOutcome{"queued", true});
    EmailChannel channel(connector, ConnectorApproval::confirmedByUser, clock);
    EXPECT_EQ(channel.send(" ada@example.com", "hello", {}),
              (MessagingReceipt{std::nullopt, "email", clock.now()}));
    ASSERT_EQ(connector->calls.size(), 1u);
    EXPECT_EQ(connector->calls[0].toolName, "send_email");
    // The leading space is still there: the channel passes the address on untrimmed.
    EXPECT_EQ(connector->calls[0].arguments,
              (nlohmann::json{{"to", " ada@example.com"}, {"body", "hello"}}));
    EXPECT_EQ(connector->calls[0].approval, ConnectorApproval::confirmedByUser);

    // A refused action used to come back as "Message sent via Email.".
    auto refusing = std::make_shared<RecordingConnector>(
        ConnectorOutcome{"Connect your e-mail account first.", false});
    ChannelOutboundMessenger messenger(
        std::make_shared<EmailChannel>(refusing, ConnectorApproval::confirmedByUser, clock));
    // With the flag false, the connector's own text becomes the reason shown to the user.
    EXPECT_EQ(messenger.send("ada@example.com", "hello", {}),
              "Email send failed: Connect your e-mail account first.");

    // A null connector is allowed and means "not configured": unavailableReason() says so, and
    // send() throws an error with the same reason.
    EmailChannel unconnected(nullptr, ConnectorApproval::confirmedByUser, clock);
    EXPECT_EQ(unconnected.unavailableReason(), AvailabilityReason::providerNotConfigured);
    try {
        unconnected.send("a@b.c", "x", {});
        FAIL();
    } catch (const MessagingSendError& e) {
        EXPECT_EQ(
            e, MessagingSendError::channelUnavailable(AvailabilityReason::providerNotConfigured));
    }
}

}  // namespace
}  // namespace velnor
