#pragma once

// Whether an empty channel may show its start view: only when the open conversation of the
// mounted tenant is known for certain to be empty on the server. Every other answer carries a
// reason with a fixed spoken summary.

#include <optional>
#include <string>

#include "core/models/tenant_id.h"
#include "core/stores/workspace/channel_message_projection.h"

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

// The stricter form of the same decision, for callers that always have a mounted tenant and a
// channel; its reasons carry stable codes.
enum class WorkspaceStartStateSurface { conversation, board };

struct WorkspaceChannelMessageProjection {
    enum class Kind {
        verifiedEmpty,
        verifiedPopulated,
        denied,
        offline,
        failed,
        neverRequested,
        loading,
        stale,
        partial
    };
    Kind kind = Kind::neverRequested;
    Timestamp verifiedAt{};           // verifiedEmpty
    std::int64_t messageCount = 0;    // verifiedPopulated
    DenialReason denial;              // denied
    std::int64_t pendingChanges = 0;  // offline
    UserFacingError error;            // failed

    // Empty below one message, else populated (the date dropped).
    static WorkspaceChannelMessageProjection verified(std::int64_t messageCount, Timestamp at);
    bool operator==(const WorkspaceChannelMessageProjection&) const = default;
};

struct WorkspaceStartStateInput {
    SecondaryNavigationTenant mountedTenant;
    SecondaryNavigationTenant projectionTenant;
    Uuid channelID;  // takes no part in the decision
    WorkspaceStartStateSurface surface = WorkspaceStartStateSurface::conversation;
    std::optional<DenialReason> viewDenied;  // none: permitted
    WorkspaceChannelMessageProjection projection;
    bool isCoveredBySecondarySurface = false;

    bool operator==(const WorkspaceStartStateInput&) const = default;
};

struct WorkspaceStartStateIneligibility {
    enum class Kind {
        forbidden,
        offline,
        failed,
        boardSurface,
        coveredBySecondarySurface,
        tenantGenerationMismatch,
        idle,
        loading,
        populated,
        stale,
        partial
    };
    Kind kind = Kind::idle;
    DenialReason denial;              // forbidden
    std::int64_t pendingChanges = 0;  // offline
    UserFacingError error;            // failed

    std::string code() const;
    std::string accessibilitySummary() const;
    bool operator==(const WorkspaceStartStateIneligibility&) const = default;
};

struct WorkspaceStartStateDecision {
    std::optional<WorkspaceStartStateIneligibility> ineligibility;  // none: eligible

    bool isEligible() const { return !ineligibility; }
    bool operator==(const WorkspaceStartStateDecision&) const = default;
};

struct WorkspaceStartStatePredicate {
    static WorkspaceStartStateDecision decide(const WorkspaceStartStateInput& input);
};

}  // namespace velnor
