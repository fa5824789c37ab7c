#include <cstdint>
#include <string_view>

#include "core/agents/policy/agent_context_packet.h"
#include "core/agents/policy/agent_delegation_contract.h"
#include "core/agents/policy/agent_model_policy.h"
#include "core/agents/policy/agent_task_lifecycle.h"
#include "core/agents/policy/policy_json.h"

// The JSON readers of the agent contract records: any bytes give a record or a DecodingError, and
// a record that was read writes back to JSON that reads as the same record. The first byte picks
// the record.
namespace {
template <typename T>
void roundTrip(std::string_view json) {
    T value;
    try {
        value = velnor::policy_json::decodeDocument<T>(json);
    } catch (const velnor::DecodingError&) {
        return;
    }
    const std::string written = toJson(value).dump();
    if (!(velnor::policy_json::decodeDocument<T>(written) == value))
        __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view json(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 7) {
        case 0:
            roundTrip<velnor::AgentCapabilityAuthority>(json);
            break;
        case 1:
            roundTrip<velnor::AgentMethodConstraints>(json);
            break;
        case 2:
            roundTrip<velnor::AgentContextPacket>(json);
            break;
        case 3:
            roundTrip<velnor::AgentChildResult>(json);
            break;
        case 4:
            roundTrip<velnor::AgentTaskRecord>(json);
            break;
        case 5:
            roundTrip<velnor::AgentModelOption>(json);
            break;
        default:
            roundTrip<velnor::AgentModelRequirements>(json);
            break;
    }
    return 0;
}
