/*
 * Sorts the events by start at construction, then answers each query by binary search with a view
 * into its own vector, so a span must not outlive the index.
 */
#include "core/stores/workspace/calendar_event_index.h"

#include <algorithm>

namespace velnor {

CalendarEventIndex::CalendarEventIndex(std::vector<WorkspaceEvent> events)
    : events_(std::move(events)) {
    std::ranges::stable_sort(events_, {}, &WorkspaceEvent::start);
}

std::span<const WorkspaceEvent> CalendarEventIndex::between(Timestamp from, Timestamp to) const {
    const auto first = std::ranges::lower_bound(events_, from, {}, &WorkspaceEvent::start);
    const auto last = std::ranges::lower_bound(first, events_.end(), to, {}, &WorkspaceEvent::start);
    // The second search begins at `first`, so a `to` at or before `from` also ends there.
    if (last <= first)
        return {};
    return {first, last};
}

std::span<const WorkspaceEvent> CalendarEventIndex::from(Timestamp from, std::size_t limit) const {
    const auto first = std::ranges::lower_bound(events_, from, {}, &WorkspaceEvent::start);
    const auto available = static_cast<std::size_t>(events_.end() - first);
    return {first, std::min(limit, available)};
}

}  // namespace velnor
