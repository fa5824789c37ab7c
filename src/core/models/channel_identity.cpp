#include "core/models/channel_identity.h"

namespace velnor {

const ChannelIdentityFreshnessPolicy& ChannelIdentityFreshnessPolicy::app() {
    static const ChannelIdentityFreshnessPolicy policy;
    return policy;
}

ChannelIdentityFreshness ChannelIdentityFreshnessPolicy::classify(
    const WorkspaceChannel::IdentityRecord& record) const {
    if (!record.verifiedAt)
        return ChannelIdentityFreshness::unknown;
    if (!record.sourceRawValue || !enumFromName<ChannelIdentitySource>(*record.sourceRawValue))
        return ChannelIdentityFreshness::unknown;
    return ChannelIdentityFreshness::current;
}

}  // namespace velnor
