#pragma once

// Every way the system texts a person outside the workspace (iMessage through the bridge, SMS,
// e-mail, and the ladder that chooses between them) is a MessagingChannel: a fixed identifier and
// name, whether it can be tried now, and one send of one text to one address.

#include <array>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "core/foundation/error.h"
#include "core/foundation/timestamp.h"
#include "core/services/release/feature_state.h"

namespace velnor {

// What a successful send returns.
struct MessagingReceipt {
    // The provider's message identifier, when it returned one.
    std::optional<std::string> providerMessageID;
    // The channel that actually delivered the text (for the ladder: the rung, never "ladder").
    std::string channelID;
    Timestamp sentAt;

    bool operator==(const MessagingReceipt&) const = default;
};

enum class MessagingSendErrorKind {
    channelUnavailable,
    httpStatus,
    invalidResponse,
    sendCapExceeded,
    recipientNeverInbound,
    messagesAppNotRunning,
};

constexpr auto enumNames(MessagingSendErrorKind) {
    using K = MessagingSendErrorKind;
    return std::array{std::pair{K::channelUnavailable, "channelUnavailable"},
                      std::pair{K::httpStatus, "httpStatus"},
                      std::pair{K::invalidResponse, "invalidResponse"},
                      std::pair{K::sendCapExceeded, "sendCapExceeded"},
                      std::pair{K::recipientNeverInbound, "recipientNeverInbound"},
                      std::pair{K::messagesAppNotRunning, "messagesAppNotRunning"}};
}

// The typed failures of every outside channel. `userMessage()` is the description shown to the
// model and the user. Compared by kind and payload.
class MessagingSendError : public Error {
  public:
    static MessagingSendError channelUnavailable(AvailabilityReason reason);
    static MessagingSendError httpStatus(int status);
    static MessagingSendError invalidResponse();
    static MessagingSendError sendCapExceeded();
    static MessagingSendError recipientNeverInbound();
    static MessagingSendError messagesAppNotRunning();

    MessagingSendErrorKind kind() const noexcept { return kind_; }
    // The reason of `channelUnavailable`; nothing for the other kinds.
    std::optional<AvailabilityReason> reason() const noexcept { return reason_; }
    // The status of `httpStatus`; nothing for the other kinds.
    std::optional<int> status() const noexcept { return status_; }
    const std::string& description() const noexcept { return userMessage(); }

    bool operator==(const MessagingSendError& other) const noexcept {
        return kind_ == other.kind_ && reason_ == other.reason_ && status_ == other.status_;
    }

    // The description of each kind, as a table for the user-facing copy.
    static std::string describe(MessagingSendErrorKind kind,
                                std::optional<AvailabilityReason> reason = std::nullopt,
                                std::optional<int> status = std::nullopt);

  private:
    MessagingSendError(MessagingSendErrorKind kind, std::optional<AvailabilityReason> reason,
                       std::optional<int> status);

    MessagingSendErrorKind kind_;
    std::optional<AvailabilityReason> reason_;
    std::optional<int> status_;
};

// One way of texting outside people. Implementations are safe to use from several threads at
// once and take care of their own serialisation (send logs, caps).
class MessagingChannel {
  public:
    virtual ~MessagingChannel() = default;

    // A fixed lower-case identifier of the channel kind ("imessage", "sms", ...).
    virtual std::string_view id() const = 0;
    // The name used in sentences ("iMessage", "SMS", ...).
    virtual std::string_view displayName() const = 0;
    // Nothing when the channel can be tried now; a reason when every send would fail at once.
    // Never contacts a server.
    virtual std::optional<AvailabilityReason> unavailableReason() const = 0;
    // Sends `body` to `to`. Throws MessagingSendError, CancelledError when `stop` is requested,
    // or another channel's own error (an SMS transport failure reaches the caller as it is).
    virtual MessagingReceipt send(const std::string& to, const std::string& body,
                                  std::stop_token stop) = 0;
};

// The rule that a text sent to a person does not begin with the agent's own name and a colon.
// The name is always trimmed of white space and line breaks first; characters are counted as
// user-perceived characters.
struct AgentSenderPrefix {
    // Whether `text` (not trimmed) begins with the name and ":", ignoring letter case. False for
    // an empty name.
    static bool isPrefixed(std::string_view text, std::string_view agentName);
    // The name, ": " and the text, unless the name is empty or the text is already prefixed.
    static std::string apply(std::string_view agentName, std::string_view text);
    // Removes every leading "name:" and the spaces and tabs around what is left.
    static std::string strip(std::string_view agentName, std::string_view text);
};

}  // namespace velnor
