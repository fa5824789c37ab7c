#pragma once

// The order of a channel's snapshot pushes to sync: per channel one push runs at a time, a newer
// snapshot replaces one still waiting (an older snapshot never lands after a newer one), and a
// snapshot with nothing to push (only seeded messages) is never sent, so it cannot empty the
// remote channel. Pure: the caller runs the pushes and reports when each ends.

#include <map>
#include <optional>
#include <vector>

#include "core/models/workspace_message.h"
#include "core/platform/crypto/uuid.h"

namespace velnor {

class ChannelPushQueue {
  public:
    struct Push {
        Uuid channelID;
        std::vector<WorkspaceMessage> messages;  // seeded ones left out
        bool operator==(const Push&) const = default;
    };

    // The push to start now, if the channel has none running; otherwise it waits (replacing any
    // that waited) and none is returned. Nothing for a snapshot without messages to push.
    std::optional<Push> submit(const Uuid& channelID,
                               const std::vector<WorkspaceMessage>& messages);
    // The channel's running push ended (however it ended): the one waiting, to start now.
    std::optional<Push> finished(const Uuid& channelID);
    // Forgets every waiting push (sync stopped); running ones still report their end.
    void clearWaiting() { waiting_.clear(); }

    bool isRunning(const Uuid& channelID) const { return running_.contains(channelID); }
    bool hasWaiting(const Uuid& channelID) const { return waiting_.contains(channelID); }

  private:
    std::map<Uuid, bool> running_;
    std::map<Uuid, Push> waiting_;
};

}  // namespace velnor
