#pragma once

// Texts as e-mail by asking the connector executor to run its "send_email" action. Addressing,
// subject, sender account and delivery belong to the connector.

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/foundation/error.h"
#include "core/platform/concurrency/clock.h"
#include "core/services/messaging/messaging_channel.h"
#include "core/services/runtime/agent_run_services.h"

namespace velnor {

// The connector answered that the e-mail action did not run (no mapping, not signed in, a
// refused request). Its user message is the connector's own account of why.
class EmailNotSentError : public Error {
  public:
    explicit EmailNotSentError(std::string connectorText)
        : Error("emailNotSent", std::move(connectorText)) {}
};

class EmailChannel final : public MessagingChannel {
  public:
    static constexpr std::string_view channelID = "email";

    // `connector` absent: every send fails at once. `approval` states whether sends through this
    // channel come only after the person confirmed them (the agent's send_message is confirmed
    // by the tool loop before it reaches the messenger); the connector refuses an unconfirmed
    // send on the person's behalf.
    EmailChannel(std::shared_ptr<ConnectorExecuting> connector, ConnectorApproval approval,
                 const Clock& clock = SystemClock::shared());

    std::string_view id() const override { return channelID; }
    std::string_view displayName() const override { return "Email"; }
    std::optional<AvailabilityReason> unavailableReason() const override;
    // Throws EmailNotSentError when the connector reports that the action did not run, so a
    // refusal is never reported as a sent message.
    MessagingReceipt send(const std::string& to, const std::string& body,
                          std::stop_token stop) override;

  private:
    std::shared_ptr<ConnectorExecuting> connector_;
    ConnectorApproval approval_;
    const Clock& clock_;
};

}  // namespace velnor
