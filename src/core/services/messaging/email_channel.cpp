/*
 * Hands a message to the connector's "send_email" action and builds a receipt only if the action
 * ran.
 */
#include "core/services/messaging/email_channel.h"

namespace velnor {

EmailChannel::EmailChannel(std::shared_ptr<ConnectorExecuting> connector,
                           ConnectorApproval approval, const Clock& clock)
    : connector_(std::move(connector)), approval_(approval), clock_(clock) {}

std::optional<AvailabilityReason> EmailChannel::unavailableReason() const {
    if (!connector_)
        return AvailabilityReason::providerNotConfigured;
    return std::nullopt;
}

MessagingReceipt EmailChannel::send(const std::string& to, const std::string& body,
                                    std::stop_token stop) {
    // Repeats the test in unavailableReason, so a caller that did not ask first gets an exception
    // instead of a null dereference.
    if (!connector_)
        throw MessagingSendError::channelUnavailable(AvailabilityReason::providerNotConfigured);
    const ConnectorOutcome outcome = connector_->execute(
        "send_email", nlohmann::json{{"to", to}, {"body", body}}, approval_, std::move(stop));
    if (!outcome.ran)
        throw EmailNotSentError(outcome.text);
    // The receipt carries no provider message id, and its time is read after the connector has
    // returned.
    return MessagingReceipt{std::nullopt, std::string(channelID), clock_.now()};
}

}  // namespace velnor
