#pragma once

// The two pure translations between the store's state and its persisted record: the record a
// save writes, and the merge of a restored record into a freshly constructed state.

#include <optional>

#include "core/models/persisted_workspace_state.h"
#include "core/platform/crypto/sha256.h"
#include "core/stores/workspace/workspace_store_state.h"

namespace velnor::workspace_record {

// The user-made part of the state: no seeded channel, message or event, no default space. The
// usage ledger is written back as it was read when it has not changed since.
PersistedWorkspaceState makeRecord(const WorkspaceStoreState& state);
// The same without the board, whose JSON form boardColumns() makes (for a save that builds the
// board's JSON on another thread).
PersistedWorkspaceState makeRecordWithoutBoard(const WorkspaceStoreState& state);
// The record without the board and the messages (and without the user's channels, where a save
// copies them on the writer's thread).
PersistedWorkspaceState makeRecordHead(const WorkspaceStoreState& state,
                                       bool withCustomChannels = true);
std::vector<OrderedJson> boardColumns(const std::vector<IssueColumn>& columns);

// SHA-256 of the bytes makeRecord(state) encodes to: two states with one fingerprint write the
// same file. None when the record does not encode (it is then never taken as unchanged).
using Fingerprint = Sha256Digest;
std::optional<Fingerprint> recordFingerprint(const WorkspaceStoreState& state);

// Whether a save of `state` writes the bytes of a restored record again, but perhaps the
// message list's: the text before that list as stored (`storedHead`, from storedRecordHead) is
// the one a save writes, and none of its `storedMessages` messages was left out. A message list
// laid out otherwise then differs in layout only.
bool keepsRecord(const WorkspaceStoreState& state, std::string_view storedHead,
                 std::size_t storedMessages);
// The text of an encoded record before its message list, which a save writes last; empty when
// the bytes have no message list.
std::string storedRecordHead(ByteView bytes);

// The record's limits on the board: at most 100 columns and 10,000 tasks.
bool isBoardWithinRecordLimits(const std::vector<IssueColumn>& columns);

struct RestoreInputs {
    bool allowsFixtureContent = false;
    // What a restored account profile is checked against when the record lacks a part of it.
    std::optional<std::string> signedInEmail;
    std::string identityName;
};

// Merges a decoded, valid record into the constructed state, up to its active space. Never fails:
// a piece that does not fit (unknown channel, unknown space, stale archive entry, undecodable
// board) is dropped and the constructed value kept. Leaves the recovery condition alone, and the
// selection's space to the store, which knows who may view what. The record's messages move into
// the state: a large one is not held twice.
void applyRecord(WorkspaceStoreState& state, PersistedWorkspaceState record,
                 const RestoreInputs& inputs);
// What follows the selection's space: the record's user-state queue re-armed, the restore marked
// done.
void finishRestore(WorkspaceStoreState& state, const PersistedWorkspaceState& record);

}  // namespace velnor::workspace_record
