/*
 * Decides which synced events, channels and spaces may enter the store. Events are filtered as a
 * list, because a repeated identifier shows only across the whole of it, while channels and spaces
 * are judged one at a time.
 */
#include "core/stores/workspace/workspace_user_state_apply_rules.h"

#include <map>

#include "core/models/seeded_channel_ids.h"
#include "core/platform/text/text.h"

namespace velnor::workspace_user_state {

namespace {

bool isBlank(std::string_view value) {
    return text::trimmed(value).empty();
}

// A character takes at least one byte, so a short byte length settles the matter without counting.
// With a limit of 512, 600 bytes of two-byte letters are counted, come to 300 and pass.
bool atMostCharacters(std::string_view value, std::size_t limit) {
    return value.size() <= limit || text::graphemeCount(value) <= limit;
}

}  // namespace

std::vector<WorkspaceEvent> sanitizedCalendarEvents(const std::vector<WorkspaceEvent>& events,
                                                    const std::set<Uuid>& seededEventIDs) {
    // Counted over the whole input before anything is dropped, so a copy that fails another check
    // still rules out its twin: of identifiers A, A, B only B can stay.
    std::map<Uuid, int> occurrences;
    for (const auto& event : events)
        ++occurrences[event.id];
    std::vector<WorkspaceEvent> kept;
    kept.reserve(events.size());
    for (const auto& event : events) {
        // An event that ends at the moment it starts is kept; only an earlier end drops it.
        if (event.isSeeded == true || isBlank(event.title) || event.end < event.start ||
            seededEventIDs.contains(event.id) || occurrences[event.id] != 1)
            continue;
        kept.push_back(event);
    }
    return kept;
}

bool isStorableCustomChannel(const WorkspaceChannel& channel) {
    return !channel.isSeeded && !SeededChannelIDs::contains(channel.id) && !isBlank(channel.name) &&
           atMostCharacters(channel.name, 512) && channel.unreadCount >= 0 &&
           channel.unreadCount <= 1'000'000 && channel.memberCount >= 1 &&
           channel.memberCount <= 10'000;
}

bool isStorableSpace(const WorkspaceSpace& space) {
    return space.id != WorkspaceSpace::defaultID() && !isBlank(space.name) &&
           atMostCharacters(space.name, 512) &&
           (!space.templateID || atMostCharacters(*space.templateID, 512));
}

}  // namespace velnor::workspace_user_state
