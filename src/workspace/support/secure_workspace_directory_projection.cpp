#include "workspace/support/secure_workspace_directory_projection.h"

#include <algorithm>
#include <map>

namespace velnor {

SecureWorkspaceDirectoryProjection::SecureWorkspaceDirectoryProjection(
    const std::optional<TenantID<WorkspaceScope>>& currentID, const WorkspaceItem& current,
    const std::vector<WorkspaceItem>& switchable, Availability availability) {
    if (!currentID || *currentID != current.id || current.membershipVersion < 1)
        return;
    std::map<Uuid, int> occurrences;
    for (const auto& item : switchable)
        ++occurrences[item.id.rawValue];
    std::vector<Row> rows{{current, Row::Kind::current}};
    for (const auto& item : switchable) {
        if (item.id == current.id || item.membershipVersion < 1 ||
            occurrences[item.id.rawValue] != 1)
            continue;
        rows.push_back({item, Row::Kind::switchable});
    }
    for (auto& row : rows)
        row.kind = row.workspace.id == *currentID ? Row::Kind::current : Row::Kind::switchable;
    // The steps above already leave one current row; the count still decides.
    if (std::ranges::count(rows, Row::Kind::current, &Row::kind) != 1)
        return;
    mounted_ = Mounted{availability, std::move(rows)};
}

SecureWorkspaceDirectoryProjection SecureWorkspaceDirectoryProjection::of(
    const std::optional<WorkspaceTenantNavigationContext>& context) {
    if (!context)
        return {};
    return {context->tenant.workspaceID, context->currentWorkspace,
            context->switchableWorkspaces,
            context->availability == WorkspaceTenantNavigationContext::Availability::offlineCached
                ? Availability::offlineCached
                : Availability::online};
}

SecureWorkspaceDirectoryProjection::Availability SecureWorkspaceDirectoryProjection::availability()
    const {
    return mounted_ ? mounted_->availability : Availability::online;
}

const std::vector<SecureWorkspaceDirectoryProjection::Row>& SecureWorkspaceDirectoryProjection::rows()
    const {
    static const std::vector<Row> none;
    return mounted_ ? mounted_->rows : none;
}

std::string SecureWorkspaceDirectoryProjection::Row::accessibilityLabel() const {
    return "Workspace, " + workspace.name;
}

std::optional<std::string> SecureWorkspaceDirectoryProjection::Row::currentAccessibilityValue()
    const {
    if (kind != Kind::current)
        return std::nullopt;
    return "Current workspace";
}

}  // namespace velnor
