#pragma once

// The calendar's tests run in New York in American English, whatever the machine says: the zone
// and locale are set for the test and put back after it. A store of calendar events with a date
// the test sets, which counts the days it is asked for.

#include <gtest/gtest.h>

#include <map>

#include "core/platform/concurrency/observable.h"
#include "core/platform/text/calendar_format.h"
#include "core/platform/text/gregorian_calendar.h"
#include "core/stores/workspace/workspace_calendar.h"
#include "core/stores/workspace/workspace_calendar_store.h"

namespace velnor::testing_calendar {

struct ScopedNewYork {
    std::string zone = GregorianCalendar::current().zoneID();
    std::string locale = CalendarFormat::defaultLocale();
    ScopedNewYork() {
        GregorianCalendar::setCurrentZone("America/New_York");
        CalendarFormat::setDefaultLocale("en_US");
    }
    ~ScopedNewYork() {
        GregorianCalendar::setCurrentZone(zone);
        CalendarFormat::setDefaultLocale(locale);
    }
};

class FakeCalendarStore final : public WorkspaceCalendarStore {
  public:
    std::vector<WorkspaceEvent> events;
    std::vector<WorkspaceMember> members;
    Timestamp now{};
    int addCalls = 0;
    // How often each day's events were asked for, by the day asked.
    mutable std::map<Timestamp, int> dayQueries;
    Uuid currentUser = Uuid::random();

    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return observable_.observe(std::move(callback));
    }
    const WorkspaceStoreState& state() const override { return state_; }
    std::vector<WorkspaceEvent> calendarEvents() const override { return events; }
    std::vector<WorkspaceEvent> eventsOn(Timestamp day) const override {
        ++dayQueries[day];
        return WorkspaceCalendar::eventsOn(events, day, GregorianCalendar::current());
    }
    std::vector<WorkspaceEvent> upcomingEvents(std::size_t limit) const override {
        return WorkspaceCalendar::upcoming(events, now, limit, GregorianCalendar::current());
    }
    std::vector<WorkspaceMember> attendees(const WorkspaceEvent& event) const override {
        return WorkspaceCalendar::attendees(event, members);
    }
    Timestamp currentDate() const override { return now; }
    void addCalendarEvent(std::string_view title, Timestamp start, Timestamp end,
                          WorkspaceEvent::Tint tint) override {
        ++addCalls;
        events.push_back(WorkspaceCalendar::added(title, start, end, tint, currentUser));
        changed();
    }
    void changed() { observable_.notify(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::calendar)); }

  private:
    WorkspaceStoreState state_;
    Observable<WorkspaceStoreAspect> observable_;
};

inline WorkspaceEvent event(Timestamp start, std::string title, std::vector<Uuid> attendees = {},
                            WorkspaceEvent::Tint tint = WorkspaceEvent::Tint::sky) {
    return {Uuid::random(), std::move(title), start, start + std::chrono::minutes(30), tint,
            std::move(attendees), std::nullopt};
}

}  // namespace velnor::testing_calendar
