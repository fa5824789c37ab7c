// The persisted workspace record is read back from disk and from older builds: any bytes must
// classify without crashing, and a record found valid must survive its own encoding unchanged.
#include <cstdint>
#include <string_view>

#include "core/models/persisted_workspace_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velnor;
    const ByteView bytes(data, size);
    const auto classification = PersistedWorkspaceStateValidator::classify(bytes);
    const auto record = PersistedWorkspaceStateValidator::decodeValidVersionOne(bytes);
    if (record.has_value() !=
        (classification == PersistedWorkspaceStateValidator::Classification::validVersionOne))
        __builtin_trap();
    if (!record)
        return 0;
    try {
        const std::string text = encodePersistedWorkspaceState(*record);
        const auto again = PersistedWorkspaceStateValidator::decodeValidVersionOne(asBytes(text));
        if (!again || *again != *record)
            __builtin_trap();
    } catch (const PersistedStateEncodingError&) {
        // Only a value JSON cannot carry, which a decoded record never holds.
        __builtin_trap();
    }
    return 0;
}
