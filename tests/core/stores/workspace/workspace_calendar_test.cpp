/*
 * Covers the calendar's day grouping, upcoming list, attendee lookup and event creation, first as
 * plain functions on hand-made events and then through the store. Day boundaries come from the
 * calendar's zone, not from fixed 24-hour steps. The store tests add the side effects of an added
 * event, a toast and a sync stamp, and settle the store before they end.
 */
#include <gtest/gtest.h>

#include "core/stores/workspace/workspace_calendar.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor::testing_workspace {
namespace {

using Tint = WorkspaceEvent::Tint;

Timestamp utc(std::int64_t seconds) {
    return timestampFromMillis(seconds * 1000);
}

// Start and end are the same instant, so a test built on this helper depends on the start alone.
WorkspaceEvent at(Timestamp start, std::string title, std::vector<Uuid> attendees = {}) {
    return {Uuid::random(), std::move(title),     start,       start,
            Tint::sky,      std::move(attendees), std::nullopt};
}

// 2026-03-29 in Berlin has 23 hours: clocks jump from 02:00 to 03:00 (01:00 UTC).
TEST(WorkspaceCalendar, DaysFollowTheZoneAcrossADaylightSavingChange) {
    const auto berlin = *GregorianCalendar::inZone("Europe/Berlin");
    const auto midnight = utc(1'774'738'800);     // 2026-03-28T23:00Z, 00:00 local on the 29th
    const auto lateEvening = utc(1'774'818'000);  // 2026-03-29T21:00Z, 23:00 local (summer time)
    const auto nextDay = utc(1'774'821'600);      // 2026-03-29T22:00Z, 00:00 local on the 30th
    // Stored out of order on purpose, with one event a second before the day and one exactly at
    // its end. The end is 23 hours after midnight, so a day counted as 24 hours would wrongly take
    // in "next".
    const std::vector<WorkspaceEvent> events{
        at(lateEvening, "late"), at(nextDay, "next"), at(midnight, "first"),
        at(midnight - std::chrono::seconds(1), "before"), at(midnight, "first, second")};
    const auto day = WorkspaceCalendar::eventsOn(events, lateEvening, berlin);
    ASSERT_EQ(day.size(), 3u);
    EXPECT_EQ(day[0].title, "first");
    EXPECT_EQ(day[1].title, "first, second") << "equal starts keep their stored order";
    EXPECT_EQ(day[2].title, "late");

    // At 18:00 an event of 09:00 today is still upcoming.
    const auto sixPM = midnight + std::chrono::hours(17);  // 18:00 summer time
    const auto upcoming = WorkspaceCalendar::upcoming(events, sixPM, 2, berlin);
    ASSERT_EQ(upcoming.size(), 2u);
    EXPECT_EQ(upcoming[0].title, "first");
    EXPECT_EQ(upcoming[1].title, "first, second") << "equal starts keep their stored order";
    std::vector<std::string> all;
    for (const auto& event : WorkspaceCalendar::upcoming(events, sixPM, 10, berlin))
        all.push_back(event.title);
    // Even with room for ten, "before" stays out as it belongs to the previous day, while "next"
    // shows that the list runs past today.
    EXPECT_EQ(all, (std::vector<std::string>{"first", "first, second", "late", "next"}));
}

TEST(WorkspaceCalendar, AttendeesAndAddedEvents) {
    WorkspaceMember ada;
    ada.id = Uuid::random();
    const auto gone = Uuid::random();
    const auto event = at(kReference, "sync", {gone, ada.id, ada.id});
    // Ada is listed twice and comes back twice: repeated IDs are not merged, so two of the three
    // IDs remain.
    const auto people = WorkspaceCalendar::attendees(event, {ada});
    ASSERT_EQ(people.size(), 2u) << "an ID without a member is skipped";
    EXPECT_EQ(people[0].id, ada.id);

    // Two corrections at once: a title of nothing but whitespace gets the default name, and an end
    // one hour before the start is moved up to the start.
    const auto added = WorkspaceCalendar::added(
        " \n ", kReference, kReference - std::chrono::hours(1), Tint::mint, ada.id);
    EXPECT_EQ(added.title, "Untitled event");
    EXPECT_EQ(added.end, added.start);
    EXPECT_TRUE(added.isCustom());
    EXPECT_EQ(added.attendeeIDs, std::vector<Uuid>{ada.id});
}

TEST_F(WorkspaceStoreFixture, AddingAnEventTellsTheUserAndMarksTheSyncKey) {
    auto store = makeStore();
    // The store may already hold seeded events, so the test compares with the count before.
    const auto before = store->state().calendarEvents.size();
    store->addCalendarEvent("  Launch review ", kReference, kReference + std::chrono::hours(1),
                            Tint::lavender);
    ASSERT_EQ(store->state().calendarEvents.size(), before + 1);
    // The toast shows the trimmed title, not the text as typed.
    EXPECT_EQ(store->toastMessage(), "Added \u201cLaunch review\u201d");
    EXPECT_TRUE(store->syncKeyStamps().contains("customCalendarEvents"));
    const auto onDay = store->events(kReference);
    EXPECT_TRUE(std::ranges::any_of(
        onDay, [](const WorkspaceEvent& e) { return e.title == "Launch review"; }));
    EXPECT_LE(store->upcomingEvents(3).size(), 3u);
    settle(*store);
}

// The store's Clock (2023 here) and its date provider (kReference, 2026) disagree: the upcoming
// list starts at the provider's day, as the grid's today mark does.
TEST_F(WorkspaceStoreFixture, UpcomingEventsStartAtTheDateProvidersDay) {
    // The test means something only while the two clocks are far apart. Were the list to start at
    // the Clock's day in 2023, "Old review" would appear in it and fail the loop below.
    ASSERT_LT(executor.clock().now() + std::chrono::hours(24 * 365), kReference);
    auto store = makeStore();
    store->addCalendarEvent("Old review", kReference - std::chrono::hours(48),
                            kReference - std::chrono::hours(47), Tint::sky);
    store->addCalendarEvent("Next review", kReference + std::chrono::hours(1),
                            kReference + std::chrono::hours(2), Tint::sky);
    // The limit is large so that it can't cut off an event the checks are looking for.
    const auto upcoming = store->upcomingEvents(1000);
    EXPECT_TRUE(std::ranges::any_of(
        upcoming, [](const WorkspaceEvent& e) { return e.title == "Next review"; }));
    for (const auto& event : upcoming) {
        // Events from earlier on the same day may precede kReference, hence the 24 hours of slack;
        // "Old review", at 48 hours, lies outside it.
        EXPECT_GE(event.start, kReference - std::chrono::hours(24)) << event.title;
    }
    settle(*store);
}

}  // namespace
}  // namespace velnor::testing_workspace
