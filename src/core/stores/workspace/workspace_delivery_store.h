#pragma once

// How far the messages this device sent got, and sending a failed one again. The workspace store
// implements it.

#include <optional>

#include "core/stores/workspace/message_delivery.h"
#include "core/stores/workspace/workspace_store_reading.h"

namespace velnor {

class WorkspaceDeliveryStore : public virtual WorkspaceStoreReading {
  public:
    // None for a message this store did not send.
    virtual std::optional<MessageDelivery> delivery(const Uuid& messageID) const = 0;
    virtual void retryMessageDelivery(const Uuid& messageID) = 0;
};

}  // namespace velnor
