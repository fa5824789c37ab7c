#pragma once

// Texts over iMessage through the bridge, a separate program on a Mac signed in to Messages. Each
// send passes the rails (daily cap and spacing), asks the bridge whether the recipient ever texted
// this Mac (only people who texted first are texted), then asks it to send, and logs the outcome
// of the send request.

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/foundation/secret.h"
#include "core/platform/http/http_transport.h"
#include "core/services/messaging/imessage_send_rails.h"
#include "core/services/messaging/messaging_channel.h"
#include "core/services/providers/common/agent_messaging.h"

namespace velnor {

class IMessageChannel final : public MessagingChannel {
  public:
    static constexpr std::string_view channelID = "imessage";
    // Searched for, ignoring letter case, in the body of a refused send.
    static constexpr std::string_view messagesNotRunningMarker = "Messages app is not running";

    struct Config {
        std::string bridgeURL;  // validated
        // Sent as a bearer credential on both requests; never logged, shown or stored.
        std::optional<SecretString> sharedSecret;

        bool operator==(const Config&) const = default;

        // VELNOR_IMESSAGE_BRIDGE_URL, validated; the secret from VELNOR_IMESSAGE_BRIDGE_SECRET
        // when present and not empty (unchanged). Nothing without a valid URL.
        static std::optional<Config> resolve(const Environment& environment);
        // The URL when it is https (any host) or http to exactly "localhost", "127.0.0.1" or
        // "::1", with a host and without user, password, query or fragment (even empty ones).
        static std::optional<std::string> validatedBridgeURL(std::string_view text);
    };

    // `config` absent: the bridge is not configured and every send fails at once.
    IMessageChannel(std::optional<Config> config, IMessageSendRails rails,
                    std::shared_ptr<HttpTransport> transport);

    std::string_view id() const override { return channelID; }
    std::string_view displayName() const override { return "iMessage"; }
    std::optional<AvailabilityReason> unavailableReason() const override;
    MessagingReceipt send(const std::string& to, const std::string& body,
                          std::stop_token stop) override;

    const IMessageSendRails& rails() const { return rails_; }

    static HttpRequest makeInboundRequest(const Config& config, std::string_view to);
    static HttpRequest makeSendRequest(const Config& config, std::string_view to,
                                       std::string_view body);

    // The "inbound" boolean of the bridge's answer to an inbound check; nothing when the body is
    // not a JSON object with a boolean "inbound" member.
    static std::optional<bool> decodeInboundAnswer(std::string_view body);
    // Whether a refused send's body names the stopped Messages app.
    static bool namesMessagesNotRunning(std::string_view body);

  private:
    void requireInboundHistory(const std::string& to, std::stop_token stop);

    std::optional<Config> config_;
    IMessageSendRails rails_;
    std::shared_ptr<HttpTransport> transport_;
};

}  // namespace velnor
