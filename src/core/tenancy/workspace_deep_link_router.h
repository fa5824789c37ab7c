#pragma once

#include <optional>
#include <string_view>

#include "core/models/tenant_id.h"
#include "core/platform/http/url.h"

namespace velnor {

// Where a link asks the application to go.
struct WorkspaceRoute {
    enum class Kind { openWorkspace };
    Kind kind = Kind::openWorkspace;
    TenantID<WorkspaceScope> workspaceID;

    static WorkspaceRoute openWorkspace(TenantID<WorkspaceScope> id) {
        return {Kind::openWorkspace, id};
    }
    bool operator==(const WorkspaceRoute&) const = default;
};

// Turns a workspace link into a route. Two forms exist:
//   velnor://workspace/open?id=<workspace UUID>
//   https://<universal host>/w/<workspace UUID>
// Anything else is rejected, never guessed. Whether the user may open the workspace is decided
// by the session mount, not here.
namespace WorkspaceDeepLinkRouter {

inline constexpr std::string_view customScheme = "velnor";
inline constexpr std::string_view universalHost = "links.velnor.app";

std::optional<WorkspaceRoute> route(std::string_view url);

}  // namespace WorkspaceDeepLinkRouter

}  // namespace velnor
