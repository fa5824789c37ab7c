#pragma once

// Keeps connector-backed tools out of the model's view when no connector is mounted: a wrapper
// that drops them from every request; messages, configuration, answers and stream items pass
// through unchanged. A streaming provider stays streaming behind it.

#include <memory>
#include <vector>

#include "core/services/providers/common/agent_providers.h"

namespace velnor {

// The specs whose names are not connector-backed, in their order.
std::vector<ToolSpec> withoutConnectorTools(const std::vector<ToolSpec>& tools);

// `provider` behind the filter; streaming when `provider` streams.
std::shared_ptr<AgentCompleting> connectorSchemaFilteringProvider(
    std::shared_ptr<AgentCompleting> provider);

}  // namespace velnor
