#pragma once

// Rules of the queued user-state push that the store keeps in its record: when a stored queue is
// trusted, when a payload may be sent, and the process-wide key of one user's sync.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/models/persisted_workspace_state.h"
#include "core/stores/workspace/workspace_store_state.h"

namespace velnor::workspace_user_state {

inline constexpr std::size_t kMaxPayloadBytes = 1'048'576;

// remoteRead for a record that is not version 1; payloadTooLarge above 1 MiB of JSON.
std::optional<UserStateSyncFailure> payloadFailure(const Json& state);
// The same, with the encoded size it measured (nothing when it measured none).
struct PayloadCheck {
    std::optional<UserStateSyncFailure> failure;
    std::optional<std::size_t> encodedSize;
};
PayloadCheck checkPayload(const Json& state);
// The same rule for a state of that version whose JSON is that long.
std::optional<UserStateSyncFailure> payloadFailure(std::int64_t version, std::size_t encodedSize);
// The trimmed ID, as a lower-case canonical UUID when it is one, else lower-cased.
std::string fenceKey(std::string_view userID);
// The queue-metadata rule: with a queued push, its generation is not 0, its state's version is 1
// and the last generation equals the push's; without one, the last generation is absent or not 0.
bool followsQueueMetadataRule(const PersistedWorkspaceState& record);
// The queued state of the record when its metadata checks out; nothing otherwise.
std::optional<Json> trustedPendingUserState(const PersistedWorkspaceState& record);
// Re-arms the queue from the record, or blocks it when the record's metadata is untrustworthy.
void restoreQueue(WorkspaceStoreState& state, const PersistedWorkspaceState& record);

}  // namespace velnor::workspace_user_state
