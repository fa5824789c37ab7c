// A stored workspace record that the store accepts must come back out of the store as a record it
// would write and read again: restoring any valid bytes and persisting the result never produces
// a record the validator refuses or the encoder cannot carry. The board and the usage ledger it
// carries are decoded on the way, whatever they hold.
#include <cstdint>
#include <string_view>

#include "core/stores/workspace/workspace_record_reducers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velnor;
    const auto record =
        PersistedWorkspaceStateValidator::decodeValidVersionOne(ByteView(data, size));
    if (!record)
        return 0;
    for (const bool fixtures : {false, true}) {
        WorkspaceStoreState state;
        workspace_record::applyRecord(state, *record, {fixtures});
        workspace_record::finishRestore(state, *record);
        const auto again = workspace_record::makeRecord(state);
        if (!PersistedWorkspaceStateValidator::isSemanticallyValidVersionOne(again))
            __builtin_trap();
        try {
            (void)encodePersistedWorkspaceState(again);
        } catch (const PersistedStateEncodingError&) {
            __builtin_trap();
        }
    }
    return 0;
}
