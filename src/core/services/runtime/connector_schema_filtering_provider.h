#pragma once

// Keeps connector-backed tools out of the model's view when no connector is mounted: a wrapper
// that drops them from every request. An agent's instructions may name those tools, so the
// request then also tells the model which of them it does not have; everything else passes
// through unchanged. A streaming provider stays streaming behind it.

#include <memory>
#include <vector>

#include "core/services/providers/common/agent_providers.h"

namespace velnor {

// The specs whose names are not connector-backed, in their order.
std::vector<ToolSpec> withoutConnectorTools(const std::vector<ToolSpec>& tools);

// `messages` with a system note after the leading system message naming the tools of `tools`
// that `withoutConnectorTools` withholds; `messages` unchanged when it withholds none.
std::vector<AgentMessage> withWithheldToolsNoted(const std::vector<AgentMessage>& messages,
                                                 const std::vector<ToolSpec>& tools);

// `provider` behind the filter; streaming when `provider` streams.
std::shared_ptr<AgentCompleting> connectorSchemaFilteringProvider(
    std::shared_ptr<AgentCompleting> provider);

}  // namespace velnor
