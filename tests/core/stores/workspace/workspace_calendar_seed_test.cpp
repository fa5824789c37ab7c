/*
 * Checks the sample calendar events generated around a reference day, first straight from the
 * generator as JSON and then through a store. Expected times are absolute UTC milliseconds, so an
 * error in the zone arithmetic shows up as a wrong instant. The store test then checks which
 * environment gets the events and that they stay out of the saved record.
 */
#include "core/stores/workspace/workspace_calendar_seed.h"

#include <gtest/gtest.h>

#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor::testing_workspace {
namespace {

WorkspaceMember member(int n) {
    // The ID is new on each call, so a test has to keep the members it made to compare attendees
    // later.
    return {Uuid::random(),
            "Member " + std::to_string(n),
            "",
            WorkspaceMember::AvatarStyle::neutral,
            WorkspaceMember::Presence::online,
            false,
            std::nullopt};
}

// 2026-06-10 18:00 in Berlin (UTC+2).
const Timestamp kBerlinEvening = timestampFromMillis(1'781'107'200'000);

TEST(WorkspaceCalendarSeed, NineEventsAroundTheReferenceDayWithWrappingAttendees) {
    const auto berlin = *GregorianCalendar::inZone("Europe/Berlin");
    const std::vector members{member(0), member(1), member(2)};
    const auto events = WorkspaceCalendarSeed::events(kBerlinEvening, members, berlin);
    ASSERT_EQ(events.size(), 9u);

    const auto startOf = [&](std::size_t i) {
        return timestampFromMillis(events[i]["start"].get<std::int64_t>());
    };
    // The reference day's event: 15:00 Berlin is 13:00 UTC.
    EXPECT_EQ(events[3]["title"], "Team sync");
    // Three hours before the 18:00 reference, so the event's time comes from the day and not from
    // the reference's own hour.
    EXPECT_EQ(startOf(3), timestampFromMillis(1'781'096'400'000));
    EXPECT_EQ(startOf(0), timestampFromMillis(1'780'300'800'000)) << "June 1st, 10:00 Berlin";
    EXPECT_EQ(startOf(8), timestampFromMillis(1'782'392'400'000)) << "June 25th, 15:00 Berlin";
    EXPECT_EQ(events[3]["end"].get<std::int64_t>() - events[3]["start"].get<std::int64_t>(),
              3'600'000);

    std::vector<Uuid> row3;
    for (const auto& id : events[3]["attendeeIDs"])
        row3.push_back(id.get<Uuid>());
    // Four places and three members: the fourth place wraps round to the first member.
    EXPECT_EQ(row3, (std::vector{members[0].id, members[1].id, members[2].id, members[0].id}));
    for (const auto& event : events)
        EXPECT_EQ(event["isSeeded"], true);

    // With no members there is nothing to wrap round, so the lists must come out empty.
    for (const auto& event : WorkspaceCalendarSeed::events(kBerlinEvening, {}, berlin))
        EXPECT_TRUE(event["attendeeIDs"].empty());
}

// A wall-clock time a daylight-saving jump skips becomes the next valid one.
TEST(WorkspaceCalendarSeed, ASkippedWallClockTimeMovesToTheNextValidOne) {
    const auto newYork = *GregorianCalendar::inZone("America/New_York");
    // 2026-03-08 12:00 UTC; that night 02:00 jumped to 03:00 EDT (07:00 UTC).
    const auto day = timestampFromMillis(1'772'971'200'000);
    // 02:30 becomes 03:00 EDT, the first valid instant, and not 03:30, which would keep the
    // minutes.
    EXPECT_EQ(newYork.atTimeOfDay(day, 2, 30), timestampFromMillis(1'772'953'200'000));
}

TEST_F(WorkspaceStoreFixture, OnlyAFixtureWorkspaceHasSeededEventsAndNoneIsSaved) {
    auto qa = makeStore();
    EXPECT_EQ(qa->state().calendarEvents.size(), 9u);
    settle(*qa);
    qa->persist();
    settle(*qa);
    ASSERT_TRUE(repository->record());
    // An absent list and an empty one both pass.
    EXPECT_TRUE(repository->record()->customCalendarEvents.value_or(std::vector<Json>{}).empty());

    EXPECT_TRUE(makeStore(EnvironmentPolicy::productionLike())->state().calendarEvents.empty());
}

}  // namespace
}  // namespace velnor::testing_workspace
