#pragma once

// What installing every published agent into the workspace came to.

#include <optional>

#include "core/services/agents/agent_bulk_install_service.h"

namespace velnor {

struct WorkspaceAgentBulkInstallOutcome {
    enum class Kind { completed, partial, unavailable };
    Kind kind = Kind::unavailable;
    std::optional<AgentBulkInstallSummary> summary;  // completed, partial
    AgentBulkInstallErrorKind error = AgentBulkInstallErrorKind::notConfigured;  // unavailable

    static WorkspaceAgentBulkInstallOutcome unavailable(AgentBulkInstallErrorKind error) {
        return {Kind::unavailable, std::nullopt, error};
    }
    // Partial when any agent failed.
    static WorkspaceAgentBulkInstallOutcome answered(AgentBulkInstallSummary summary) {
        const auto kind = summary.failed == 0 ? Kind::completed : Kind::partial;
        return {kind, std::move(summary), AgentBulkInstallErrorKind::notConfigured};
    }
    bool operator==(const WorkspaceAgentBulkInstallOutcome& other) const {
        return kind == other.kind && summary == other.summary &&
               (kind != Kind::unavailable || error == other.error);
    }
};

}  // namespace velnor
