#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "core/services/messaging/inbound_message.h"

namespace velnor {

// Remembers, in memory only, which unknown addresses have had their one invitation: after a
// restart every address may be invited once more.
class InMemoryStrangerInviteTracker final : public StrangerInviteTracking {
  public:
    static constexpr std::string_view environmentKey = "VELNOR_STRANGER_INVITE";

    // A tracker when VELNOR_STRANGER_INVITE, trimmed of spaces and tabs, is "1" or "true" in any
    // case; otherwise nothing, and unknown senders are refused without an invitation.
    static std::shared_ptr<InMemoryStrangerInviteTracker> resolve(
        const std::map<std::string, std::string>& environment);

    // True the first time for a normalised address.
    bool claimInvite(const std::string& address) override;

  private:
    std::mutex mutex_;
    std::set<std::string, std::less<>> invited_;
};

}  // namespace velnor
