#pragma once

// Turns a channel's stored identity record into the evidence the resolver decides from. One
// classification of the whole record serves all four candidates; which source suits which kind of
// mark is left to the resolver alone.

#include <optional>

#include "core/models/channel_identity.h"
#include "core/models/channel_identity_resolution.h"
#include "core/models/workspace_channel.h"

namespace velnor {

struct ChannelIdentityProjection {
    static ChannelIdentityEvidence evidence(
        const std::optional<WorkspaceChannel::IdentityRecord>& record,
        const ChannelIdentityFreshnessPolicy& policy);
};

}  // namespace velnor
