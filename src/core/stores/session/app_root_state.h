#pragma once

// The plain values of the application session: where it stands, which mount is current, and the
// words in which the workspace menu and switcher talk to the session store.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/models/tenant_id.h"
#include "core/services/auth/auth_configuration.h"
#include "core/tenancy/workspace_access_error.h"
#include "core/tenancy/workspace_summary.h"

namespace velnor {

// The one state the root view switches on. Never persisted.
struct AppRootState {
    enum class Kind {
        launching,                // no identity applied yet
        restoringAuthentication,  // the sign-in layer is still restoring (root view only)
        signedOut,
        resolvingWorkspaceAccess,  // a bootstrap is in flight
        noWorkspace,
        selectingWorkspace,      // `workspaces`
        activatingWorkspace,     // `workspaceID`
        offlineCachedWorkspace,  // `workspaceID`, mounted from the encrypted cache
        workspaceReady,
        accessUnavailable,     // `accessCode`
        retryableFailure,      // `message`, shown as is
        configurationBlocked,  // `message` and `supportCode` (root view only)
    };

    Kind kind = Kind::launching;
    std::vector<WorkspaceSummary> workspaces;
    std::optional<TenantID<WorkspaceScope>> workspaceID;
    std::optional<WorkspaceAccessError::Code> accessCode;
    std::string message;
    std::string supportCode;

    static AppRootState launching() { return {}; }
    static AppRootState restoringAuthentication() { return of(Kind::restoringAuthentication); }
    static AppRootState signedOut() { return of(Kind::signedOut); }
    static AppRootState resolvingWorkspaceAccess() { return of(Kind::resolvingWorkspaceAccess); }
    static AppRootState noWorkspace() { return of(Kind::noWorkspace); }
    static AppRootState selectingWorkspace(std::vector<WorkspaceSummary> workspaces);
    static AppRootState activatingWorkspace(TenantID<WorkspaceScope> id);
    static AppRootState offlineCachedWorkspace(TenantID<WorkspaceScope> id);
    static AppRootState workspaceReady() { return of(Kind::workspaceReady); }
    static AppRootState accessUnavailable(WorkspaceAccessError::Code code);
    static AppRootState retryableFailure(std::string message);
    static AppRootState configurationBlocked(std::string message, std::string supportCode);

    // Only the two mounted states show the workspace content.
    bool mountsContentView() const {
        return kind == Kind::offlineCachedWorkspace || kind == Kind::workspaceReady;
    }

    // Same case and equal payloads; unused payload fields stay at their defaults.
    bool operator==(const AppRootState&) const = default;

  private:
    static AppRootState of(Kind kind) {
        AppRootState state;
        state.kind = kind;
        return state;
    }
};

// Counts mounts. Advanced by one per successful mount; at the largest value the next mount is
// refused instead of wrapping, so a fence can never match a mount from long ago.
struct WorkspaceMountGeneration {
    std::uint64_t rawValue = 0;

    static constexpr WorkspaceMountGeneration initial() { return {0}; }
    // The following generation; nothing at the largest value.
    constexpr std::optional<WorkspaceMountGeneration> next() const {
        if (rawValue == std::numeric_limits<std::uint64_t>::max())
            return std::nullopt;
        return WorkspaceMountGeneration{rawValue + 1};
    }

    bool operator==(const WorkspaceMountGeneration&) const = default;
};

// One mount of one workspace at one membership version. Handed to the UI with the navigation
// snapshot and back with every fenced command; a remount of the same workspace changes it.
struct WorkspaceMountFence {
    TenantID<WorkspaceScope> workspaceID;
    std::int64_t membershipVersion = 0;
    WorkspaceMountGeneration generation;

    bool operator==(const WorkspaceMountFence&) const = default;
};

// Whether the application runs the multi-workspace mount at all; decided once at start-up.
namespace WorkspaceTenancyGate {
inline constexpr const char* environmentKey = "VELNOR_WORKSPACE_TENANCY";
// Production: always. Test: never. Internal QA and development: only when the environment holds
// the key with the value "1" exactly.
bool isActive(AuthBuildFlavor flavor, const Environment& environment);
}  // namespace WorkspaceTenancyGate

struct WorkspaceNavigationCandidate {
    WorkspaceSummary workspace;
    std::int64_t membershipVersion = 0;  // a switch carries it back as the expected version

    const TenantID<WorkspaceScope>& id() const { return workspace.id; }
    bool operator==(const WorkspaceNavigationCandidate&) const = default;
};

enum class WorkspaceTenantNavigationMode { online, offlineCached };

struct WorkspaceTenantNavigationSnapshot {
    WorkspaceNavigationCandidate currentWorkspace;
    std::vector<WorkspaceNavigationCandidate> availableWorkspaces;
    WorkspaceMountFence fence;
    WorkspaceTenantNavigationMode mode = WorkspaceTenantNavigationMode::online;
    bool isMutatingWorkspace = false;
    std::optional<WorkspaceAccessError> failure;

    bool operator==(const WorkspaceTenantNavigationSnapshot&) const = default;
};

enum class WorkspaceMountCommandRejection {
    staleMount,
    offline,
    unavailable,
    mutationInProgress,
    currentWorkspace,
    membershipChanged,
};

// Accepted means started; the outcome shows in the session store's state.
struct WorkspaceMountCommandResult {
    std::optional<WorkspaceMountCommandRejection> rejection;

    static WorkspaceMountCommandResult accepted() { return {}; }
    static WorkspaceMountCommandResult rejected(WorkspaceMountCommandRejection reason) {
        return {reason};
    }
    bool isAccepted() const { return !rejection; }
    bool operator==(const WorkspaceMountCommandResult&) const = default;
};

}  // namespace velnor

template <>
struct std::hash<velnor::WorkspaceMountGeneration> {
    std::size_t operator()(const velnor::WorkspaceMountGeneration& g) const noexcept {
        return std::hash<std::uint64_t>{}(g.rawValue);
    }
};

template <>
struct std::hash<velnor::WorkspaceMountFence> {
    std::size_t operator()(const velnor::WorkspaceMountFence& fence) const noexcept {
        // Workspace first, then membership version, then generation.
        std::size_t seed = std::hash<velnor::TenantID<velnor::WorkspaceScope>>{}(fence.workspaceID);
        const auto mix = [&seed](std::size_t value) {
            seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        };
        mix(std::hash<std::int64_t>{}(fence.membershipVersion));
        mix(std::hash<velnor::WorkspaceMountGeneration>{}(fence.generation));
        return seed;
    }
};
