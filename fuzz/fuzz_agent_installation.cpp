#include <cstdint>
#include <string_view>

#include "core/agents/agent_installation.h"

// Installation rows and documents come from the backend: any bytes must either decode or fail
// with a DecodingError, never crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto json = velnor::parseJson(text);
        if (json.is_array()) {
            // A list decodes whole or fails at its first bad row, as the reader of the rows does.
            for (const auto& row : json)
                (void)velnor::decodeAgentInstallationRecord(row);
        } else {
            (void)velnor::AgentInstallationDocument::decode(json);
        }
    } catch (const velnor::DecodingError&) {
    }
    return 0;
}
