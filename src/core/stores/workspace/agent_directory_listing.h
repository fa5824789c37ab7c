#pragma once

// The agent directory's listing: the installed agents of the workspace grouped by the roster's
// departments, narrowed to one department, or shuffled into a fixed order; and the status line
// and button label of the bulk installation. Pure functions of the members and the choices.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/workspace_member.h"
#include "core/stores/workspace/workspace_agent_bulk_install.h"

namespace velnor {

struct AgentDirectorySection {
    std::string title;
    std::string subtitle;
    std::vector<WorkspaceMember> agents;
    bool operator==(const AgentDirectorySection&) const = default;
};

class AgentDirectoryListing {
  public:
    // The agents whose installation resolves, in store order.
    static std::vector<WorkspaceMember> installedRoster(
        const std::vector<WorkspaceMember>& members,
        const std::function<bool(const WorkspaceMember&)>& resolves);
    // The flat grid: the filter's department only (exact name), then shuffled when salt >= 1.
    static std::vector<WorkspaceMember> flatListing(const std::vector<WorkspaceMember>& installed,
                                                    const std::optional<std::string>& filter,
                                                    std::int64_t salt);
    // Departments holding a listed agent, in catalogue order; the filter does not change it.
    static std::vector<std::string> departmentOrder(const std::vector<WorkspaceMember>& installed);
    // The grouped listing, or none when the page shows the flat grid (a filter, a shuffle).
    static std::optional<std::vector<AgentDirectorySection>> sections(
        const std::vector<WorkspaceMember>& installed, const std::optional<std::string>& filter,
        std::int64_t salt);
};

// The bulk installation as the page shows it.
struct AgentBulkInstallPresentation {
    enum class State { idle, installing, finished };
    State state = State::idle;
    std::optional<WorkspaceAgentBulkInstallOutcome> outcome;  // finished

    static AgentBulkInstallPresentation finished(WorkspaceAgentBulkInstallOutcome outcome) {
        return {State::finished, std::move(outcome)};
    }
    bool operator==(const AgentBulkInstallPresentation&) const = default;
};

struct AgentBulkInstallStatusLine {
    // secondary text, green at 86 %, orange at 90 %, orange
    enum class Tone { secondary, success, partial, refused };
    std::string message;
    std::string_view symbol;
    Tone tone = Tone::secondary;
    bool operator==(const AgentBulkInstallStatusLine&) const = default;
};

struct AgentBulkInstallButtonLabel {
    std::string_view symbol;  // empty: a small progress indicator leads instead
    std::string_view text;
    bool operator==(const AgentBulkInstallButtonLabel&) const = default;
};

std::optional<AgentBulkInstallStatusLine> bulkInstallStatus(
    const AgentBulkInstallPresentation& presentation);
AgentBulkInstallButtonLabel bulkInstallButtonLabel(
    const AgentBulkInstallPresentation& presentation);

}  // namespace velnor
