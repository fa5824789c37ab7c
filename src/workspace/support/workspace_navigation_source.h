#pragma once

// Where the workspace menu reads the navigation context of the mounted workspace, and hears that
// it may have changed (another workspace mounted, online or offline, an action starting, ending
// or failing). The application's source follows the session store; tests script their own.

#include <functional>
#include <memory>
#include <optional>

#include "core/platform/concurrency/observable.h"
#include "workspace/support/workspace_tenant_navigation_context.h"

namespace velnor {

class WorkspaceNavigationSource {
  public:
    virtual ~WorkspaceNavigationSource() = default;
    // None while no authorized workspace is mounted.
    virtual std::optional<WorkspaceTenantNavigationContext> navigationContext() const = 0;
    [[nodiscard]] virtual ObservationToken observe(
        std::function<void(AppSessionAspect)> callback) = 0;
};

// The session store's context while it has a workspace mounted; otherwise the fixture's (a launch
// on the fixture workspace) or none. The session may be handed in later than the views that read it
// are made.
class SessionNavigationSource final : public WorkspaceNavigationSource {
  public:
    void setFixture(std::optional<WorkspaceTenantNavigationContext> fixture) {
        fixture_ = std::move(fixture);
        changes_.notify(AppSessionAspect::navigation);
    }
    void setSession(std::shared_ptr<AppSessionStore> session) {
        session_ = std::move(session);
        token_ = session_ ? session_->observe({AppSessionAspect::navigation},
                                              [this] {
                                                  changes_.notify(AppSessionAspect::navigation);
                                              })
                          : ObservationToken();
        changes_.notify(AppSessionAspect::navigation);
    }
    std::optional<WorkspaceTenantNavigationContext> navigationContext() const override {
        if (session_)
            if (auto mounted = WorkspaceTenantNavigationContext::make(session_))
                return mounted;
        return fixture_;
    }
    ObservationToken observe(std::function<void(AppSessionAspect)> callback) override {
        return changes_.observe(std::move(callback));
    }

  private:
    std::shared_ptr<AppSessionStore> session_;
    std::optional<WorkspaceTenantNavigationContext> fixture_;
    Observable<AppSessionAspect> changes_;
    ObservationToken token_;
};

}  // namespace velnor
