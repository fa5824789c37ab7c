#pragma once

// The calendar tab's reads over the store's events: the events of one day, the upcoming ones and
// an event's attendees. Pure functions; day boundaries come from the given calendar.

#include <cstddef>
#include <vector>

#include "core/models/workspace_event.h"
#include "core/models/workspace_member.h"
#include "core/platform/text/gregorian_calendar.h"

namespace velnor {

struct WorkspaceCalendar {
    WorkspaceCalendar() = delete;

    // The events kept as JSON; an entry that does not decode is left out.
    static std::vector<WorkspaceEvent> decode(const std::vector<Json>& events);
    // Events starting on the day of `day`, by start, ties in stored order.
    static std::vector<WorkspaceEvent> eventsOn(const std::vector<WorkspaceEvent>& events,
                                                Timestamp day, const GregorianCalendar& calendar);
    // Events starting at or after the start of today (earlier today included), by start, ties in
    // stored order, at most `limit`.
    static std::vector<WorkspaceEvent> upcoming(const std::vector<WorkspaceEvent>& events,
                                                Timestamp now, std::size_t limit,
                                                const GregorianCalendar& calendar);
    // The first member of each attendee ID, in order; IDs without a member are skipped.
    static std::vector<WorkspaceMember> attendees(const WorkspaceEvent& event,
                                                  const std::vector<WorkspaceMember>& members);
    // The title trimmed, "Untitled event" when blank, and an end never before the start.
    static WorkspaceEvent added(std::string_view title, Timestamp start, Timestamp end,
                                WorkspaceEvent::Tint tint, const Uuid& attendee);
    static std::optional<Timestamp> startOfDay(Timestamp instant,
                                               const GregorianCalendar& calendar);
};

}  // namespace velnor
