#pragma once

// Texts as SMS through Twilio's Messages REST API: the ladder's second rung, so a person who
// never texted the Mac can still be reached.

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/foundation/secret.h"
#include "core/platform/concurrency/clock.h"
#include "core/platform/http/http_transport.h"
#include "core/services/messaging/messaging_channel.h"
#include "core/services/providers/common/agent_messaging.h"

namespace velnor {

class SMSChannel final : public MessagingChannel {
  public:
    static constexpr std::string_view channelID = "sms";
    // Twilio's public REST origin; tests point the channel at a loopback fixture instead.
    static constexpr std::string_view defaultAPIBase = "https://api.twilio.com";

    struct Config {
        std::string accountSID;
        // Only ever the password of the Basic credential; never logged, shown or stored.
        SecretString authToken;
        std::string fromNumber;

        bool operator==(const Config&) const = default;

        // TWILIO_ACCOUNT_SID, TWILIO_AUTH_TOKEN and TWILIO_FROM_NUMBER, all present and not
        // empty (taken as they stand); otherwise nothing.
        static std::optional<Config> resolve(const Environment& environment);
    };

    SMSChannel(std::optional<Config> config, std::shared_ptr<HttpTransport> transport,
               const Clock& clock = SystemClock::shared(),
               std::string apiBase = std::string(defaultAPIBase));

    std::string_view id() const override { return channelID; }
    std::string_view displayName() const override { return "SMS"; }
    std::optional<AvailabilityReason> unavailableReason() const override;
    // Transport failures reach the caller as the transport's own errors; a status outside
    // 200-299 is MessagingSendError::httpStatus.
    MessagingReceipt send(const std::string& to, const std::string& body,
                          std::stop_token stop) override;

    // POST <base>/2010-04-01/Accounts/<sid>/Messages.json with Basic credentials and the form
    // From, To, Body. Throws HttpError(invalidUrl) when the account cannot form a URL.
    static HttpRequest makeRequest(const Config& config, std::string_view to, std::string_view body,
                                   std::string_view apiBase = defaultAPIBase);
    // The "sid" string member of a JSON object body; nothing for any other body.
    static std::optional<std::string> decodeMessageSID(std::string_view body);

  private:
    std::optional<Config> config_;
    std::shared_ptr<HttpTransport> transport_;
    const Clock& clock_;
    std::string apiBase_;
};

}  // namespace velnor
