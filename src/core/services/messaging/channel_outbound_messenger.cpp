/*
 * Turns a channel send into text for the agent: availability is checked first, then the send runs,
 * and a receipt or a caught exception is worded with the channel's display name.
 */
#include "core/services/messaging/channel_outbound_messenger.h"

#include <exception>
#include <stdexcept>

namespace velnor {

ChannelOutboundMessenger::ChannelOutboundMessenger(std::shared_ptr<MessagingChannel> channel)
    : channel_(std::move(channel)) {
    if (!channel_)
        throw std::invalid_argument("ChannelOutboundMessenger needs a channel");
}

std::string ChannelOutboundMessenger::send(const std::string& to, const std::string& body,
                                           std::stop_token stop) {
    const std::string name(channel_->displayName());
    if (const auto reason = channel_->unavailableReason())
        return name + " is not available: " + std::string(headline(*reason)) + ". " +
               std::string(nextStep(*reason));
    try {
        const MessagingReceipt receipt = channel_->send(to, body, std::move(stop));
        std::string text = "Message sent via " + name;
        text += receipt.providerMessageID ? " (provider id: " + *receipt.providerMessageID + ")."
                                          : std::string(".");
        // A ladder's receipt names the rung that delivered. When its email rung does, the text
        // reads "Message sent via Velnor messaging. Delivered over email."
        if (receipt.channelID != channel_->id())
            text += " Delivered over " + receipt.channelID + ".";
        return text;
    } catch (const Error& e) {
        // Tried before the std::exception handler so that an Error is worded by its userMessage()
        // rather than what().
        return name + " send failed: " + e.userMessage();
    } catch (const std::exception& e) {
        return name + " send failed: " + e.what();
    }
}

std::shared_ptr<OutboundMessenger> makeOutboundMessenger(
    std::shared_ptr<MessagingChannel> channel) {
    // Tested here because the ChannelOutboundMessenger constructor throws on a null channel.
    if (!channel)
        return std::make_shared<UnconnectedOutboundMessenger>();
    return std::make_shared<ChannelOutboundMessenger>(std::move(channel));
}

}  // namespace velnor
