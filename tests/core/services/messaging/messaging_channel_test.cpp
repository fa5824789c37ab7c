/*
 * Pins the wording that people and the agent see when a message is sent: the text of each send
 * error, the single sentence a messenger makes of a channel's result, and the name prefix on
 * outgoing texts. The recording channel is told in advance to be unavailable, fail or succeed, and
 * keeps what it was asked to send. The messenger returns a sentence in all these cases instead of
 * letting the channel's error escape.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/platform/http/http_transport.h"
#include "core/services/messaging/channel_outbound_messenger.h"
#include "core/services/messaging/messaging_channel.h"
#include "tests/core/services/messaging/recording_messaging_channel.h"

namespace velnor {
namespace {

using testing::RecordingMessagingChannel;

TEST(MessagingSendError, DescribesEachCase) {
    // Both channelUnavailable rows share a code and differ only in the reason's own sentence,
    // which follows the fixed opening.
    const struct {
        MessagingSendError error;
        const char* code;
        const char* text;
    } cases[] = {
        {MessagingSendError::channelUnavailable(AvailabilityReason::providerNotConfigured),
         "channelUnavailable",
         "Channel is not available: Not connected. Connect the provider before using this."},
        {MessagingSendError::channelUnavailable(AvailabilityReason::notInPlan),
         "channelUnavailable",
         "Channel is not available: Not included in this plan. Ask a workspace owner about "
         "upgrading."},
        {MessagingSendError::httpStatus(503), "httpStatus",
         "Provider rejected the send (HTTP 503)."},
        {MessagingSendError::invalidResponse(), "invalidResponse",
         "Provider returned an unreadable response."},
        {MessagingSendError::sendCapExceeded(), "sendCapExceeded",
         "Send cap reached for the last 24 hours. The cap exists to protect the sender's Apple "
         "account \xE2\x80\x94 wait before sending more."},
        {MessagingSendError::recipientNeverInbound(), "recipientNeverInbound",
         "This recipient has never messaged this Mac. iMessage sends are inbound-first "
         "\xE2\x80\x94 ask them to message you first."},
        {MessagingSendError::messagesAppNotRunning(), "messagesAppNotRunning",
         "Messages isn't running on the relay Mac. Open Messages.app there, then try again."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.code(), c.code);
        EXPECT_EQ(c.error.description(), c.text);
    }
    // Equality takes in the value as well as the case, so two HTTP errors with different statuses
    // differ.
    EXPECT_EQ(MessagingSendError::httpStatus(500), MessagingSendError::httpStatus(500));
    EXPECT_NE(MessagingSendError::httpStatus(500), MessagingSendError::httpStatus(502));
    EXPECT_NE(MessagingSendError::channelUnavailable(AvailabilityReason::notInPlan),
              MessagingSendError::channelUnavailable(AvailabilityReason::notLaunched));
}

TEST(ChannelOutboundMessenger, TurnsEveryOutcomeIntoOneSentence) {
    // A null channel is accepted and gives a messenger that answers with the fixed notice.
    EXPECT_EQ(makeOutboundMessenger(nullptr)->send("+1", "hi", {}),
              std::string(OutboundMessenger::notConnectedMessage));

    auto sms = std::make_shared<RecordingMessagingChannel>("sms", "SMS");
    auto messenger = makeOutboundMessenger(sms);
    // Availability is asked before sending: the reason comes back as the answer and the channel
    // records no send.
    sms->setUnavailable(AvailabilityReason::providerNotConfigured);
    EXPECT_EQ(messenger->send("+1", "hi", {}),
              "SMS is not available: Not connected. Connect the provider before using this.");
    EXPECT_TRUE(sms->sent().empty());

    // Clearing the reason lets the next call reach the channel, whose error then follows "SMS send
    // failed: ".
    sms->setUnavailable(std::nullopt);
    sms->fail(MessagingSendError::httpStatus(503));
    EXPECT_EQ(messenger->send("+1", "hi", {}),
              "SMS send failed: Provider rejected the send (HTTP 503).");

    auto imessage = std::make_shared<RecordingMessagingChannel>();
    // The receipt has no provider id, so the sentence leaves that part out.
    imessage->succeed({std::nullopt, "imessage", Timestamp{}});
    EXPECT_EQ(makeOutboundMessenger(imessage)->send(" +1 ", " hi ", {}),
              "Message sent via iMessage.");
    // Both arguments pass through untouched.
    EXPECT_EQ(imessage->sent().front(), (RecordingMessagingChannel::Sent{" +1 ", " hi "}));

    auto ladder = std::make_shared<RecordingMessagingChannel>("ladder", "Velnor messaging");
    // This receipt has an id and names sms while the channel itself is "ladder", so the sentence
    // adds both the id and the means of delivery.
    ladder->succeed({"SM123", "sms", Timestamp{}});
    EXPECT_EQ(makeOutboundMessenger(ladder)->send("+1", "hi", {}),
              "Message sent via Velnor messaging (provider id: SM123). Delivered over sms.");

    // Errors that are not the channel's own are reported with their own wording.
    auto broken = std::make_shared<RecordingMessagingChannel>("sms", "SMS");
    broken->fail(HttpError(HttpErrorKind::cannotConnect, "refused"));
    // The expected text comes from an error built without "refused", so that detail must not show
    // up in the sentence.
    EXPECT_EQ(makeOutboundMessenger(broken)->send("+1", "hi", {}),
              "SMS send failed: " + HttpError(HttpErrorKind::cannotConnect).userMessage());
}

TEST(AgentSenderPrefix, StripsEveryLeadingNameAndColon) {
    // The name is trimmed and compared without regard to case, and it counts only with a colon
    // right after it, so "Solinette" is left alone. Spaces after the colon go with the prefix, and
    // stripping repeats until no prefix is left: "Soline: soline: hi" becomes "hi". A name that is
    // empty or only whitespace strips nothing.
    const struct {
        const char* name;
        const char* text;
        const char* stripped;
    } cases[] = {
        {" Soline ", "SOLINE:   hello", "hello"},
        {"Soline", "  Soline: hello", "  Soline: hello"},  // leading spaces: not prefixed
        {"Soline", "Soline:\nhello", "\nhello"},           // line breaks are not trimmed
        {"Soline", "Soline: soline: hi", "hi"},
        {"Soline", "Solinette: hi", "Solinette: hi"},
        {"", "Soline: hi", "Soline: hi"},
        {" \n", "Soline: hi", "Soline: hi"},
        {"Zoé", "ZOÉ: salut", "salut"},  // characters, not bytes
        {"Soline", "Soline:", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgentSenderPrefix::strip(c.name, c.text), c.stripped) << c.text;

    // Text that already has the prefix is returned as written, in its own case, so applying twice
    // does not double the name.
    EXPECT_EQ(AgentSenderPrefix::apply("Soline", "soline: hi"), "soline: hi");
    EXPECT_EQ(AgentSenderPrefix::apply("Soline", "hi"), "Soline: hi");
    // A blank name adds nothing, not even a lone colon.
    EXPECT_EQ(AgentSenderPrefix::apply(" ", "hi"), "hi");
    // The text comes first here, unlike in strip and apply. The name without its colon is no
    // prefix.
    EXPECT_FALSE(AgentSenderPrefix::isPrefixed("Soline hi", "Soline"));
    // Text shorter than the name must give false, not be matched on the part they share.
    EXPECT_FALSE(AgentSenderPrefix::isPrefixed("Sol", "Soline"));
}

}  // namespace
}  // namespace velnor
