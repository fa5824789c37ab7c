/*
 * Judges whether a queued user-state push can be trusted and sent, and rebuilds the store's queue
 * from its saved record. restoreQueue() drives the work: trustedPendingUserState() first applies
 * the metadata rule, then looks into the queued JSON, and payloadFailure() measures what passed. A
 * record that fails blocks the queue instead of throwing.
 */
#include "core/stores/workspace/workspace_user_state_rules.h"

#include "core/models/remote_user_state_text.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/text/text.h"

namespace velnor::workspace_user_state {

PayloadCheck checkPayload(const Json& state) {
    const auto version = state.is_object() ? state.find("version") : state.end();
    // The object test comes first, since only then may the iterator be read. The version must be a
    // JSON integer: 1 passes, while 1.0 and "1" are refused.
    if (!state.is_object() || version == state.end() || !version->is_number_integer() ||
        *version != 1)
        return {UserStateSyncFailure::remoteRead, std::nullopt};
    try {
        const auto size = encodedJsonSize(state);
        return {payloadFailure(1, size), size};
    } catch (const Json::exception&) {
        // A state that can't be encoded has no size to report, so it counts as unreadable, not as
        // too large.
        return {UserStateSyncFailure::remoteRead, std::nullopt};
    }
}

std::optional<UserStateSyncFailure> payloadFailure(const Json& state) {
    return checkPayload(state).failure;
}

// The version is checked before the size, so an oversized state of another version reports
// remoteRead. Exactly 1,048,576 bytes still pass; one more is too large.
std::optional<UserStateSyncFailure> payloadFailure(std::int64_t version, std::size_t encodedSize) {
    if (version != 1)
        return UserStateSyncFailure::remoteRead;
    if (encodedSize > kMaxPayloadBytes)
        return UserStateSyncFailure::payloadTooLarge;
    return std::nullopt;
}

// Different spellings of one user ID have to meet in one key, or the same user's sync would run
// under two keys. An ID that is no UUID, such as " Ann ", becomes "ann".
std::string fenceKey(std::string_view userID) {
    const auto trimmed = text::trimmed(userID);
    if (auto uuid = Uuid::parse(trimmed))
        return uuid->lowercaseString();
    return text::lowercased(trimmed);
}

bool followsQueueMetadataRule(const PersistedWorkspaceState& record) {
    // An absent generation also compares unequal to 0, so a record that has never synced passes.
    if (!record.pendingUserStateSync)
        return record.lastUserStateSyncGeneration != 0u;
    const auto generation = record.pendingUserStateSync->generation;
    // A push of generation 5 needs a last generation of 5; 4, 6 or none fails.
    if (generation == 0 || record.lastUserStateSyncGeneration != generation)
        return false;
    const Json& state = record.pendingUserStateSync->state;
    const auto version = state.is_object() ? state.find("version") : state.end();
    return state.is_object() && version != state.end() && version->is_number_integer() &&
           *version == 1;
}

std::optional<Json> trustedPendingUserState(const PersistedWorkspaceState& record) {
    if (!record.pendingUserStateSync || !followsQueueMetadataRule(record))
        return std::nullopt;
    const Json& state = record.pendingUserStateSync->state;
    // Calendar events no record may keep make the whole queued state untrusted.
    if (const auto entry = state.find("customCalendarEvents");
        entry != state.end() && !entry->is_null()) {
        const auto events = entry->is_object() ? entry->find("value") : entry->end();
        // An absent or null entry was let through above; one that is present must be an object
        // whose "value" is an array.
        if (events == entry->end() || !events->is_array() ||
            !PersistedWorkspaceStateValidator::satisfiesCalendarEventRule(
                events->get<std::vector<Json>>()))
            return std::nullopt;
    }
    // Encoding and decoding are tried only for their exceptions, and the results are dropped. A
    // state that throws here is treated as untrusted.
    try {
        (void)encodedJsonSize(state);
        // Only a state that reads as the synced record, with events a record would hold.
        (void)state.get<RemoteUserState>();
        const auto events = state.find("customCalendarEvents");
        if (events != state.end() && events->is_object()) {
            const auto& list = events->at("value");
            if (!PersistedWorkspaceStateValidator::satisfiesCalendarEventRule(
                    list.get<std::vector<Json>>()))
                return std::nullopt;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return state;
}

void restoreQueue(WorkspaceStoreState& state, const PersistedWorkspaceState& record) {
    state.lastUserStateSyncGeneration = record.lastUserStateSyncGeneration;
    // A stored 0 is not a valid generation, so the state holds none instead; the checks below
    // still read the 0 from the record.
    if (state.lastUserStateSyncGeneration == 0u)
        state.lastUserStateSyncGeneration.reset();
    if (!record.pendingUserStateSync) {
        if (record.lastUserStateSyncGeneration == 0u) {
            state.isUserStateQueueBlockedByInvalidMetadata = true;
            state.userStateSyncFailure = UserStateSyncFailure::localPersistence;
        }
        return;
    }
    const auto trusted = trustedPendingUserState(record);
    if (!trusted) {
        state.isUserStateQueueBlockedByInvalidMetadata = true;
        state.userStateSyncFailure = UserStateSyncFailure::localPersistence;
        return;
    }
    // Copied only after the trust check, so a rejected push never reaches the state's queue.
    state.pendingUserStateSync = record.pendingUserStateSync;
    state.durablePendingUserStateSyncGeneration = record.pendingUserStateSync->generation;
    state.hasUnsyncedUserState = true;
    // Version and encoding have already passed, so size is the one failure left. An oversized push
    // stays queued with the error shown beside it.
    state.userStateSyncFailure = payloadFailure(*trusted)
                                     ? std::optional(UserStateSyncFailure::payloadTooLarge)
                                     : std::nullopt;
}

}  // namespace velnor::workspace_user_state
