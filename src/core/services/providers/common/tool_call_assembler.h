#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/providers/common/agent_messaging.h"

namespace velnor {

// Rebuilds complete tool calls from the fragments of a streamed Chat Completions response: ids and
// names that arrive again replace the earlier ones, argument fragments are concatenated.
class ToolCallAssembler {
  public:
    // Takes the "tool_calls" delta objects of one streamed chunk.
    void ingest(const nlohmann::json& deltas);
    // The assembled calls in the order their indices were first seen; a call without an id gets
    // its name, "_" and its index.
    std::vector<AgentToolCall> finish() const;

  private:
    struct Entry {
        std::string id;
        std::string name;
        std::string args;
    };
    std::map<std::int64_t, Entry> byIndex_;
    std::vector<std::int64_t> order_;
};

}  // namespace velnor
