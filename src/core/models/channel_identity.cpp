/*
 * Supplies the application's rule for how fresh a stored channel identity is.
 */
#include "core/models/channel_identity.h"

namespace velnor {

const ChannelIdentityFreshnessPolicy& ChannelIdentityFreshnessPolicy::app() {
    // Built on the first call, which the language makes thread-safe, and shared afterwards, so the
    // returned reference stays valid.
    static const ChannelIdentityFreshnessPolicy policy{
        [](const WorkspaceChannel::IdentityRecord& record) {
            if (!record.verifiedAt)
                return Classification::unknown;
            if (!record.sourceRawValue ||
                !enumFromName<ChannelIdentitySource>(*record.sourceRawValue))
                return Classification::unknown;
            return Classification::current;
        }};
    return policy;
}

}  // namespace velnor
