#include "core/stores/workspace/workspace_store_calendar_access.h"

#include "core/stores/workspace/workspace_calendar.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

WorkspaceStoreCalendarAccess::WorkspaceStoreCalendarAccess(std::shared_ptr<WorkspaceStore> store)
    : store_(std::move(store)) {}

ObservationToken WorkspaceStoreCalendarAccess::observe(
    std::function<void(WorkspaceStoreAspect)> callback) {
    return store_->observe(std::move(callback));
}

const WorkspaceStoreState& WorkspaceStoreCalendarAccess::state() const {
    return store_->state();
}

std::vector<WorkspaceEvent> WorkspaceStoreCalendarAccess::calendarEvents() const {
    return WorkspaceCalendar::decode(store_->state().calendarEvents);
}

std::vector<WorkspaceEvent> WorkspaceStoreCalendarAccess::eventsOn(Timestamp day) const {
    return store_->events(day);
}

std::vector<WorkspaceEvent> WorkspaceStoreCalendarAccess::upcomingEvents(std::size_t limit) const {
    return store_->upcomingEvents(limit);
}

std::vector<WorkspaceMember> WorkspaceStoreCalendarAccess::attendees(
    const WorkspaceEvent& event) const {
    return store_->attendees(event);
}

Timestamp WorkspaceStoreCalendarAccess::currentDate() const {
    return store_->currentDate();
}

void WorkspaceStoreCalendarAccess::addCalendarEvent(std::string_view title, Timestamp start,
                                                    Timestamp end, WorkspaceEvent::Tint tint) {
    store_->addCalendarEvent(title, start, end, tint);
}

}  // namespace velnor
