// The workspace calendar's reads and the one edit it offers, over the events the store keeps.

#include "core/stores/workspace/workspace_calendar.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

const std::vector<WorkspaceEvent>& WorkspaceStore::decodedCalendarEvents() const {
    if (!decodedCalendarEvents_)
        decodedCalendarEvents_ = WorkspaceCalendar::decode(state_.calendarEvents);
    return *decodedCalendarEvents_;
}

std::vector<WorkspaceEvent> WorkspaceStore::events(Timestamp day) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return WorkspaceCalendar::eventsOn(decodedCalendarEvents(), day, GregorianCalendar::current());
}

std::vector<WorkspaceEvent> WorkspaceStore::upcomingEvents(std::size_t limit) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // "Today" is the date provider's, as the grid's and the week's today marks are.
    return WorkspaceCalendar::upcoming(decodedCalendarEvents(), dateProvider_.now(), limit,
                                       GregorianCalendar::current());
}

std::vector<WorkspaceMember> WorkspaceStore::attendees(const WorkspaceEvent& event) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return WorkspaceCalendar::attendees(event, state_.members);
}

void WorkspaceStore::addCalendarEvent(std::string_view title, Timestamp start, Timestamp end,
                                      WorkspaceEvent::Tint tint) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto event = WorkspaceCalendar::added(title, start, end, tint, effectiveIdentity().id);
    state_.calendarEvents.push_back(Json(event));
    decodedCalendarEvents_.reset();
    observable_.notify(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::calendar));
    showToast("Added \u201c" + event.title + "\u201d");
    touchSyncKey("customCalendarEvents");
    (void)persist();
    pushUserStateToSync();
}

}  // namespace velnor
