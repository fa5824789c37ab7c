#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/services/channel_sync/storage_snapshot_sync.h"

// Channel and board snapshots come from the storage bucket. A bad one is a DecodingError, and
// whatever a snapshot holds, merging it keeps every local message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velnor;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<WorkspaceMessage> remote;
    try {
        remote = decodeChannelSnapshot(text);
    } catch (const DecodingError&) {
    }
    WorkspaceMessage local;
    local.id = Uuid::fromLiteral("0D7C4F7E-1D2B-4C55-9A51-3C1F0B8D2E6A");
    local.text = "kept";
    const auto merged = ChannelSyncMerge::merge({local}, remote);
    const auto kept = std::ranges::find(merged, local.id, &WorkspaceMessage::id);
    if (kept == merged.end() || *kept != local)
        __builtin_trap();
    try {
        BoardDocument::decode(text);
    } catch (const DecodingError&) {
    }
    return 0;
}
