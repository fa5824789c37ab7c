#pragma once

#include <array>
#include <optional>
#include <utility>

#include "core/foundation/timestamp.h"
#include "core/platform/crypto/uuid.h"

namespace velnor {

// Where a message the user sent stands on its way to the other members of the channel.
enum class MessageDeliveryState {
    pending,  // on its way; retried with growing pauses after a failure
    sent,     // the server holds it (the device, in a workspace without a server)
    failed,   // every attempt failed; the user may try again
};

constexpr auto enumNames(MessageDeliveryState) {
    using S = MessageDeliveryState;
    return std::array{std::pair{S::pending, "pending"}, std::pair{S::sent, "sent"},
                      std::pair{S::failed, "failed"}};
}

struct MessageDelivery {
    Uuid channelID;
    MessageDeliveryState state = MessageDeliveryState::pending;
    int attempts = 0;                        // publish attempts made so far
    std::optional<Timestamp> nextAttemptAt;  // while a retry waits

    bool operator==(const MessageDelivery&) const = default;
};

}  // namespace velnor
