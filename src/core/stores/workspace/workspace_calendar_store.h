#pragma once

// What the calendar tab reads of the workspace store and asks of it: the calendar's events (all,
// one day's, the upcoming ones), an event's attendees, the current date, and adding an event. The
// workspace store implements it.

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/models/workspace_event.h"
#include "core/models/workspace_member.h"
#include "core/stores/workspace/workspace_store_reading.h"

namespace velnor {

class WorkspaceCalendarStore : public virtual WorkspaceStoreReading {
  public:
    // In stored order; an entry that does not decode is left out.
    virtual std::vector<WorkspaceEvent> calendarEvents() const = 0;
    // Events starting on the day of `day`, by start, ties in stored order.
    virtual std::vector<WorkspaceEvent> eventsOn(Timestamp day) const = 0;
    // Events starting at or after the start of today, by start, at most `limit`.
    virtual std::vector<WorkspaceEvent> upcomingEvents(std::size_t limit) const = 0;
    virtual std::vector<WorkspaceMember> attendees(const WorkspaceEvent& event) const = 0;
    virtual Timestamp currentDate() const = 0;
    virtual void addCalendarEvent(std::string_view title, Timestamp start, Timestamp end,
                                  WorkspaceEvent::Tint tint) = 0;
};

}  // namespace velnor
