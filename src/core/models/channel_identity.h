#pragma once

// Where a channel's identity came from and which system kind marks it: the raw values that
// `WorkspaceChannel::IdentityRecord` stores as plain strings. And how far such a record can be
// trusted.

#include <array>
#include <functional>
#include <utility>

#include "core/models/workspace_channel.h"
#include "core/platform/json/json_support.h"

namespace velnor {

enum class ChannelIdentitySource {
    channelCreation,
    templateClone,
    directMessage,
    agentInstallation,
    systemDefinition,
    serverProjection,
};

constexpr auto enumNames(ChannelIdentitySource) {
    using S = ChannelIdentitySource;
    return std::array{std::pair{S::channelCreation, "channelCreation"},
                      std::pair{S::templateClone, "templateClone"},
                      std::pair{S::directMessage, "directMessage"},
                      std::pair{S::agentInstallation, "agentInstallation"},
                      std::pair{S::systemDefinition, "systemDefinition"},
                      std::pair{S::serverProjection, "serverProjection"}};
}

enum class ChannelSystemIdentity {
    channel,
    publicChannel,
    privateChannel,
    announcement,
    taskBoard
};

constexpr auto enumNames(ChannelSystemIdentity) {
    using K = ChannelSystemIdentity;
    return std::array{
        std::pair{K::channel, "channel"}, std::pair{K::publicChannel, "publicChannel"},
        std::pair{K::privateChannel, "privateChannel"}, std::pair{K::announcement, "announcement"},
        std::pair{K::taskBoard, "taskBoard"}};
}

// Classifies a whole stored identity record as current, stale or unknown. Callers may supply
// their own classifier (it may be called from any thread); the application uses `app()`.
struct ChannelIdentityFreshnessPolicy {
    enum class Classification { current, stale, unknown };
    using Classifier = std::function<Classification(const WorkspaceChannel::IdentityRecord&)>;

    Classifier classifier;

    // The application's policy: a record never confirmed, or whose source is missing or not a
    // known source, is of unknown freshness; every other record is current, however old. It
    // never answers stale.
    static const ChannelIdentityFreshnessPolicy& app();

    Classification classify(const WorkspaceChannel::IdentityRecord& record) const {
        return classifier(record);
    }
};

constexpr auto enumNames(ChannelIdentityFreshnessPolicy::Classification) {
    using C = ChannelIdentityFreshnessPolicy::Classification;
    return std::array{std::pair{C::current, "current"}, std::pair{C::stale, "stale"},
                      std::pair{C::unknown, "unknown"}};
}

}  // namespace velnor
