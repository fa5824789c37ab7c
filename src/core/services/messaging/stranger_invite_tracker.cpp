#include "core/services/messaging/stranger_invite_tracker.h"

#include "core/platform/text/ascii.h"
#include "core/services/messaging/sender_address_normalizer.h"

namespace velnor {

std::shared_ptr<InMemoryStrangerInviteTracker> InMemoryStrangerInviteTracker::resolve(
    const std::map<std::string, std::string>& environment) {
    const auto it = environment.find(std::string(environmentKey));
    const std::string_view value =
        text::trimBlanks(it == environment.end() ? std::string_view() : it->second);
    if (value == "1" || text::equalsIgnoringAsciiCase(value, "true"))
        return std::make_shared<InMemoryStrangerInviteTracker>();
    return nullptr;
}

bool InMemoryStrangerInviteTracker::claimInvite(const std::string& address) {
    std::string key = SenderAddressNormalizer::normalize(address);
    std::lock_guard lock(mutex_);
    return invited_.insert(std::move(key)).second;
}

}  // namespace velnor
