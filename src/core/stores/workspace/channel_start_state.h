#pragma once

// Whether an empty channel may show its start view: only when the open conversation of the
// mounted tenant is known for certain to be empty on the server. Every other answer carries a
// reason with a fixed spoken summary.

#include <optional>
#include <string>

#include "core/stores/workspace/channel_message_projection.h"
#include "core/tenancy/tenant_id.h"

namespace velnor {

struct ChannelStartViewPermission {
    std::optional<DenialReason> forbidden;  // none: allowed

    static ChannelStartViewPermission allowed() { return {}; }
    bool operator==(const ChannelStartViewPermission&) const = default;
};

struct ChannelStartStateInput {
    std::optional<SecondaryNavigationTenant> mountedTenant;
    std::optional<SecondaryNavigationTenant> projectionTenant;
    std::optional<TenantID<ChannelScope>> channelID;
    bool isConversation = false;
    bool isBoard = false;
    ChannelStartViewPermission permission;
    ChannelMessageProjectionState messageProjection;
    bool isCoveredBySecondarySurface = false;

    bool operator==(const ChannelStartStateInput&) const = default;
};

struct ChannelStartStateReason {
    enum class Kind {
        forbidden,
        failed,
        noConversation,
        board,
        covered,
        staleTenant,
        idle,
        loading,
        populated,
        offline,
        stale,
        partial,
    };
    Kind kind = Kind::idle;
    DenialReason denial;                   // forbidden
    UserFacingError error;                 // failed
    std::optional<RetryDescriptor> retry;  // failed

    std::string accessibilitySummary() const;
    bool operator==(const ChannelStartStateReason&) const = default;
};

struct ChannelStartStateDecision {
    std::optional<ChannelStartStateReason> notEligible;  // none: eligible

    bool isEligible() const { return !notEligible; }
    bool operator==(const ChannelStartStateDecision&) const = default;
};

struct ChannelStartState {
    static ChannelStartStateDecision decide(const ChannelStartStateInput& input);
};

}  // namespace velnor
