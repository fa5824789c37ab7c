#pragma once

// The calendar's events ordered by start once per change of the store, so each day of a month
// grid or a week is a binary search instead of a scan of every event.

#include <cstddef>
#include <span>
#include <vector>

#include "core/models/workspace_event.h"

namespace velnor {

class CalendarEventIndex {
  public:
    CalendarEventIndex() = default;
    // `events` in stored order; equal starts keep that order.
    explicit CalendarEventIndex(std::vector<WorkspaceEvent> events);

    // Events starting in [from, to), by start.
    std::span<const WorkspaceEvent> between(Timestamp from, Timestamp to) const;
    // The first `limit` events starting at or after `from`, by start.
    std::span<const WorkspaceEvent> from(Timestamp from, std::size_t limit) const;

    std::size_t size() const { return events_.size(); }

  private:
    std::vector<WorkspaceEvent> events_;
};

}  // namespace velnor
