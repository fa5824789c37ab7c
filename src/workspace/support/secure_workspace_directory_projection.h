#pragma once

// What the workspace switcher may list: the mounted workspace first, then the others the user
// may switch to, in the order the session delivers them. It fails closed: whenever its inputs
// disagree about which workspace is mounted, there is no directory at all. A workspace whose ID
// is listed twice is dropped entirely, every copy of it, since neither copy can be trusted.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "workspace/support/workspace_tenant_navigation_context.h"

namespace velnor {

class SecureWorkspaceDirectoryProjection {
  public:
    using WorkspaceItem = WorkspaceTenantNavigationContext::WorkspaceItem;
    enum class Availability { online, offlineCached };

    struct Row {
        enum class Kind { current, switchable };
        WorkspaceItem workspace;
        Kind kind = Kind::switchable;

        const TenantID<WorkspaceScope>& id() const { return workspace.id; }
        // "Workspace, <name>": the row's accessible name.
        std::string accessibilityLabel() const;
        // "Current workspace" for the mounted workspace's row, nothing for the others.
        std::optional<std::string> currentAccessibilityValue() const;
        bool operator==(const Row&) const = default;
    };

    // Nothing mounted, or inputs that disagree: no directory.
    SecureWorkspaceDirectoryProjection() = default;
    SecureWorkspaceDirectoryProjection(const std::optional<TenantID<WorkspaceScope>>& currentID,
                                       const WorkspaceItem& current,
                                       const std::vector<WorkspaceItem>& switchable,
                                       Availability availability);
    // The projection of a navigation context; no context gives no directory.
    static SecureWorkspaceDirectoryProjection of(
        const std::optional<WorkspaceTenantNavigationContext>& context);

    bool isMounted() const { return mounted_.has_value(); }
    // Meaningful only while mounted.
    Availability availability() const;
    // Empty when there is no directory; otherwise never empty, the current workspace first.
    const std::vector<Row>& rows() const;

    bool operator==(const SecureWorkspaceDirectoryProjection&) const = default;

  private:
    struct Mounted {
        Availability availability = Availability::online;
        std::vector<Row> rows;
        bool operator==(const Mounted&) const = default;
    };
    std::optional<Mounted> mounted_;
};

}  // namespace velnor
