#pragma once

// Agent run records derived from a materialised template: one per agent-authored message, with a
// duration read from its worked-for label and token counts and an outcome from a stable hash of
// the message. Pure: reads its argument only.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/models/agent_usage_ledger.h"
#include "core/services/templates/template_workspace_cloner.h"

namespace velnor {

class TemplateUsageSeeder {
  public:
    TemplateUsageSeeder() = delete;

    // Ordered by start, ties in channel then message order.
    static std::vector<AgentRunRecord> runs(const MaterializedTemplateWorkspace& workspace);
    // The first ASCII number of the label, times 3600 when it names hours, else times 60 when it
    // names minutes; a product beyond 64 bits stops at the largest value. Nothing without a
    // number.
    static std::optional<std::int64_t> workedSeconds(const std::optional<std::string>& label);
    // The seconds since 1970 in the shortest decimal form that reads back as the same double,
    // always with a fractional part ("86400.0").
    static std::string secondsText(Timestamp timestamp);
};

}  // namespace velnor
