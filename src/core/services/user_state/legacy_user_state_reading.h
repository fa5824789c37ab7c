#pragma once

// The settings file "preferences.json" of the earlier storage-bucket sync, read only when the
// backend has no row yet so that settings written by older clients survive the first pull.

#include <optional>
#include <stop_token>
#include <string>

#include "core/models/remote_user_state.h"

namespace velnor {

class LegacyUserStateReading {
  public:
    virtual ~LegacyUserStateReading() = default;
    // Nothing when there is no file. Blocks; throws ChannelSyncError (objectNotAddressable for a
    // user ID that is not a UUID), HttpError and CancelledError.
    virtual std::optional<RemoteUserState> readLegacyUserState(const std::string& userID,
                                                               std::stop_token stop) = 0;
};

}  // namespace velnor
