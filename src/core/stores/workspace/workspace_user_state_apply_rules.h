#pragma once

// Pure rules of taking a synced user-state record into the store: which calendar events may be
// kept, and which synced channels and spaces the stored record would accept. Never throw.

#include <set>
#include <vector>

#include "core/models/workspace_channel.h"
#include "core/models/workspace_event.h"
#include "core/models/workspace_space.h"
#include "core/platform/crypto/uuid.h"

namespace velnor::workspace_user_state {

// The events in their order, unchanged, without: seeded ones, blank titles, an end before the
// start, identifiers of the device's seeded events, and every event whose identifier repeats.
std::vector<WorkspaceEvent> sanitizedCalendarEvents(const std::vector<WorkspaceEvent>& events,
                                                    const std::set<Uuid>& seededEventIDs);
// A synced channel the stored record can hold (the record's per-channel rules; the space is
// repaired separately).
bool isStorableCustomChannel(const WorkspaceChannel& channel);
// A synced space the stored record can hold.
bool isStorableSpace(const WorkspaceSpace& space);

inline constexpr std::size_t kMaxCustomChannels = 1000;
inline constexpr std::size_t kMaxSpaces = 100;

}  // namespace velnor::workspace_user_state
