/*
 * Builds the app's root states and decides whether workspace tenancy is switched on. Each factory
 * starts from the plain state of its kind and fills in only the data that goes with that kind, so
 * readers should check the kind before using a field.
 */
#include "core/stores/session/app_root_state.h"

namespace velnor {

AppRootState AppRootState::selectingWorkspace(std::vector<WorkspaceSummary> workspaces) {
    auto state = of(Kind::selectingWorkspace);
    state.workspaces = std::move(workspaces);
    return state;
}

AppRootState AppRootState::activatingWorkspace(TenantID<WorkspaceScope> id) {
    auto state = of(Kind::activatingWorkspace);
    state.workspaceID = id;
    return state;
}

// Stores its id in the same field as activatingWorkspace; only the kind tells the two apart.
AppRootState AppRootState::offlineCachedWorkspace(TenantID<WorkspaceScope> id) {
    auto state = of(Kind::offlineCachedWorkspace);
    state.workspaceID = id;
    return state;
}

AppRootState AppRootState::accessUnavailable(WorkspaceAccessError::Code code) {
    auto state = of(Kind::accessUnavailable);
    state.accessCode = code;
    return state;
}

AppRootState AppRootState::retryableFailure(std::string message) {
    auto state = of(Kind::retryableFailure);
    state.message = std::move(message);
    return state;
}

AppRootState AppRootState::configurationBlocked(std::string message, std::string supportCode) {
    auto state = of(Kind::configurationBlocked);
    state.message = std::move(message);
    state.supportCode = std::move(supportCode);
    return state;
}

// Production is on and test is off whatever the environment says. The other two flavors are off
// unless the variable is exactly "1", so "true" or an empty value leaves them off.
bool WorkspaceTenancyGate::isActive(AuthBuildFlavor flavor, const Environment& environment) {
    switch (flavor) {
        case AuthBuildFlavor::production:
            return true;
        case AuthBuildFlavor::test:
            return false;
        case AuthBuildFlavor::internalQA:
        case AuthBuildFlavor::development:
            break;
    }
    const auto it = environment.find(environmentKey);
    return it != environment.end() && it->second == "1";
}

}  // namespace velnor
