#pragma once

// A navigation source the tests script: the context it hands out and the changes it announces,
// and contexts whose create and switch actions answer as told and record their calls.

#include <string>
#include <vector>

#include "workspace/support/workspace_navigation_source.h"

namespace velnor::testing_menu {

inline TenantID<WorkspaceScope> workspaceID(char digit) {
    return TenantID<WorkspaceScope>(
        *Uuid::parse(std::string(8, digit) + "-AAAA-4AAA-8AAA-AAAAAAAAAAAA"));
}

class ScriptedNavigationSource final : public WorkspaceNavigationSource {
  public:
    std::optional<WorkspaceTenantNavigationContext> context;

    std::optional<WorkspaceTenantNavigationContext> navigationContext() const override {
        return context;
    }
    ObservationToken observe(std::function<void(AppSessionAspect)> callback) override {
        return changes_.observe(std::move(callback));
    }
    void set(std::optional<WorkspaceTenantNavigationContext> next) {
        context = std::move(next);
        changes_.notify(AppSessionAspect::navigation);
    }

  private:
    Observable<AppSessionAspect> changes_;
};

// What the actions of a scripted context were asked, and what they answer.
struct ScriptedActions {
    std::vector<std::string> calls;  // "switch:<name>:<version>", "create:<name>:<key>"
    WorkspaceMountCommandResult switchAnswer = WorkspaceMountCommandResult::accepted();

    // Mounted on 'a' ("Acme") at generation `generation`, with the others listed after it.
    WorkspaceTenantNavigationContext context(
        std::vector<WorkspaceTenantNavigationContext::WorkspaceItem> others = {},
        std::uint64_t generation = 2) {
        WorkspaceTenantNavigationContext c;
        c.tenant = {workspaceID('a'), generation};
        c.currentWorkspace = {workspaceID('a'), "Acme", 1};
        c.switchableWorkspaces = std::move(others);
        c.createAction = [this](const CreateWorkspaceInput& input, const std::string& key) {
            calls.push_back("create:" + input.name + ":" + key);
            return WorkspaceMountCommandResult::accepted();
        };
        c.switchAction = [this, names = c.switchableWorkspaces](
                             const TenantID<WorkspaceScope>& id, std::int64_t version) {
            std::string name = "?";
            for (const auto& item : names)
                if (item.id == id)
                    name = item.name;
            calls.push_back("switch:" + name + ":" + std::to_string(version));
            return switchAnswer;
        };
        return c;
    }
};

}  // namespace velnor::testing_menu
