#pragma once

// What the workspace menu knows about the mounted workspace: a snapshot of the session store's
// mount (its tenant, the current workspace, the others the user may switch to, the mutation and
// online state) and two actions bound to the session store under the mount fence of the snapshot.
// The actions hold the session store weakly, so a context kept by a view never keeps it alive.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/navigation/secondary_navigation_identifiers.h"
#include "core/stores/session/app_session_store.h"

namespace velnor {

struct WorkspaceTenantNavigationContext {
    struct WorkspaceItem {
        TenantID<WorkspaceScope> id;
        std::string name;
        std::int64_t membershipVersion = 0;
        bool operator==(const WorkspaceItem&) const = default;
    };
    struct MutationState {
        bool isPending = false;
        std::optional<WorkspaceAccessError> failure;
        bool operator==(const MutationState&) const = default;
    };
    enum class Availability { online, offlineCached };

    using CreateAction =
        std::function<WorkspaceMountCommandResult(const CreateWorkspaceInput&, const std::string&)>;
    using SwitchAction =
        std::function<WorkspaceMountCommandResult(const TenantID<WorkspaceScope>&, std::int64_t)>;

    SecondaryNavigationTenant tenant;
    WorkspaceItem currentWorkspace;
    std::vector<WorkspaceItem> switchableWorkspaces;
    MutationState mutationState;
    Availability availability = Availability::online;
    CreateAction createAction;  // empty when offline
    SwitchAction switchAction;  // empty when offline

    // The snapshot of the mounted, consistent workspace; nothing otherwise.
    static std::optional<WorkspaceTenantNavigationContext> make(
        const std::shared_ptr<AppSessionStore>& session);
    // The same from a snapshot already read; the actions reach `session` while it lives.
    static std::optional<WorkspaceTenantNavigationContext> fromSnapshot(
        const std::optional<WorkspaceTenantNavigationSnapshot>& snapshot,
        std::weak_ptr<AppSessionStore> session);

    // Checks the choice against the snapshot, then asks the session store to switch.
    WorkspaceMountCommandResult switchWorkspace(const WorkspaceItem& item) const;
};

}  // namespace velnor
