// The calendar tab's rules over a Sunday-first calendar in New York: the grid's and the week's
// days, the period titles, the navigation of the tab, the week drag's minute scale and the new
// event sheet's composition of start and end, across daylight-saving changes.
#include <gtest/gtest.h>

#include "core/design/event_tint.h"
#include "core/platform/text/calendar_format.h"
#include "core/stores/workspace/calendar_tab_state.h"

namespace velnor {
namespace {

using namespace calendar_tab;
using Fields = GregorianCalendar::Fields;

struct CalendarTabRules : ::testing::Test {
    GregorianCalendar calendar = *GregorianCalendar::inZone("America/New_York");
    std::string locale = CalendarFormat::defaultLocale();

    void SetUp() override { CalendarFormat::setDefaultLocale("en_US"); }
    void TearDown() override { CalendarFormat::setDefaultLocale(locale); }

    Timestamp at(int y, int m, int d, int hour = 0, int minute = 0) const {
        return *calendar.compose(y, m, d, hour, minute);
    }
    // "2026-03-15 09:00" on the zone's wall clock.
    std::string wall(Timestamp t) const {
        return CalendarFormat::format(t, "yyyy-MM-dd HH:mm", "en_US", calendar.zoneID());
    }
};

TEST_F(CalendarTabRules, MonthGridHoldsSixWeeksFromTheSundayOnOrBeforeTheFirst) {
    struct Case {
        Timestamp anchor;
        std::string first, firstOfRowFive, last;
    };
    const std::vector<Case> cases{
        // The 1st is a Sunday: the grid starts on it and ends with March 1 to 14.
        {at(2026, 2, 14, 15), "2026-02-01 00:00", "2026-03-01 00:00", "2026-03-14 00:00"},
        // The 1st is a Saturday and the month has 31 days.
        {at(2026, 8, 31, 23, 59), "2026-07-26 00:00", "2026-08-23 00:00", "2026-09-05 00:00"},
        // Clocks spring forward on March 8 and fall back on November 1.
        {at(2026, 3, 20), "2026-03-01 00:00", "2026-03-29 00:00", "2026-04-11 00:00"},
        {at(2026, 11, 2), "2026-11-01 00:00", "2026-11-29 00:00", "2026-12-12 00:00"},
    };
    for (const auto& c : cases) {
        const auto days = monthDays(c.anchor, calendar);
        ASSERT_EQ(days.size(), 42u);
        EXPECT_EQ(wall(days.front()), c.first);
        EXPECT_EQ(wall(days[28]), c.firstOfRowFive);
        EXPECT_EQ(wall(days.back()), c.last);
        for (std::size_t i = 0; i < days.size(); ++i) {
            EXPECT_EQ(calendar.fields(days[i]).hour, 0) << wall(days[i]);
            EXPECT_EQ(calendar.fields(days[i]).weekday, static_cast<int>(i % 7) + 1);
        }
    }
    const auto week = weekDays(at(2026, 3, 11, 18), calendar);
    ASSERT_EQ(week.size(), 7u);
    EXPECT_EQ(wall(week.front()), "2026-03-08 00:00");
    EXPECT_EQ(wall(week.back()), "2026-03-14 00:00");
    EXPECT_EQ(weekDays(at(2026, 3, 8), calendar), week) << "any day of the week, the same week";
}

TEST_F(CalendarTabRules, PeriodTitles) {
    CalendarTabState month;
    appear(month, at(2026, 3, 15, 9), calendar);
    EXPECT_EQ(periodTitle(month, at(2026, 3, 15), calendar), "March 2026");
    const std::vector<std::pair<Timestamp, std::string>> weeks{
        {at(2026, 3, 4), "Mar 1 \u2013 7"},
        {at(2026, 3, 31), "Mar 29 \u2013 Apr 4"},
        {at(2026, 12, 30), "Dec 27 \u2013 Jan 2"},
        {at(2026, 11, 1, 1, 30), "Nov 1 \u2013 7"},
    };
    for (const auto& [anchor, title] : weeks)
        EXPECT_EQ(weekTitle(anchor, calendar), title);
    EXPECT_EQ(dayAccessibilityValue(true, true), "Today, selected");
    EXPECT_EQ(dayAccessibilityValue(false, false), "Not selected");
}

TEST_F(CalendarTabRules, NavigationMovesMonthSelectionAndDrafts) {
    const auto now = at(2026, 3, 4, 9);  // a Wednesday
    CalendarTabState s;
    appear(s, now, calendar);
    EXPECT_EQ(s.displayedMonth, at(2026, 3, 1));
    EXPECT_FALSE(s.selectedDay);

    // Month mode: chevrons move the month and keep the selection; appearing again changes nothing.
    selectDay(s, at(2026, 3, 20, 16), calendar);
    shiftPeriod(s, -3, now, calendar);
    EXPECT_EQ(wall(*s.displayedMonth), "2025-12-01 00:00");
    EXPECT_EQ(s.selectedDay, at(2026, 3, 20));
    appear(s, now, calendar);
    EXPECT_EQ(wall(*s.displayedMonth), "2025-12-01 00:00");
    // A click on a neighbouring month's cell moves the grid there.
    selectDay(s, at(2025, 11, 30), calendar);
    EXPECT_EQ(wall(*s.displayedMonth), "2025-11-01 00:00");

    // Week mode without a selection steps from today and selects the same weekday.
    clearSelection(s);
    setMode(s, CalendarViewMode::week);
    EXPECT_EQ(periodTitle(s, now, calendar), "Mar 1 \u2013 7");
    shiftPeriod(s, 1, now, calendar);
    EXPECT_EQ(s.selectedDay, at(2026, 3, 11));
    EXPECT_EQ(s.displayedMonth, at(2026, 3, 1));
    EXPECT_EQ(periodTitle(s, now, calendar), "Mar 8 \u2013 14");
    selectDay(s, at(2026, 3, 31), calendar);
    shiftPeriod(s, 1, now, calendar);
    EXPECT_EQ(s.selectedDay, at(2026, 4, 7));
    EXPECT_EQ(s.displayedMonth, at(2026, 4, 1));
    // A click in week mode leaves the month alone.
    selectDay(s, at(2026, 3, 30), calendar);
    EXPECT_EQ(s.displayedMonth, at(2026, 4, 1));
    today(s, now, calendar);
    EXPECT_EQ(s.selectedDay, at(2026, 3, 4));
    EXPECT_EQ(s.mode, CalendarViewMode::week);

    // Creating: a drag proposes times, the dismissal clears them, the button proposes none.
    createRange(s, at(2026, 3, 5), at(2026, 3, 5, 14), at(2026, 3, 5, 15, 30), calendar);
    EXPECT_TRUE(s.isNewEventPresented);
    EXPECT_EQ(s.selectedDay, at(2026, 3, 5));
    EXPECT_EQ(s.draftStart, at(2026, 3, 5, 14));
    sheetDismissed(s);
    EXPECT_FALSE(s.isNewEventPresented);
    EXPECT_FALSE(s.draftStart || s.draftEnd);
    openNewEvent(s);
    EXPECT_FALSE(s.draftStart);
    eventCreated(s, at(2026, 5, 3, 10), calendar);
    sheetDismissed(s);
    EXPECT_EQ(s.displayedMonth, at(2026, 5, 1));
    EXPECT_EQ(s.selectedDay, at(2026, 5, 3));

    WorkspaceEvent event;
    event.start = at(2026, 6, 9, 22);
    setMode(s, CalendarViewMode::month);
    pickEvent(s, event, calendar);
    EXPECT_EQ(s.selectedDay, at(2026, 6, 9));
    EXPECT_EQ(s.displayedMonth, at(2026, 6, 1));
    createOnDay(s, at(2026, 3, 20, 8), calendar);
    EXPECT_EQ(s.selectedDay, at(2026, 3, 20));
    EXPECT_EQ(sheetDefaultDay(s, now), at(2026, 3, 20));
}

TEST_F(CalendarTabRules, WeekDragMapsPositionsToHalfHourSlots) {
    // At the initial 460 points one hour takes 33 points below the 64-point header.
    const auto y = [](int minute) { return 64 + 396.0 * (minute - 480) / 720; };
    struct Case {
        double startY, endY, dx;
        std::optional<MinuteRange> previous;
        std::optional<MinuteRange> range;
        std::string band;
    };
    const std::vector<Case> cases{
        {y(545), y(565), 0, {}, MinuteRange{540, 540}, "9:00 \u2013 9:30"},
        {y(665), y(575), 2, {}, MinuteRange{570, 660}, "9:30 \u2013 11:30"},  // upwards
        {10, 900, 0, {}, MinuteRange{480, 1170}, "8:00 \u2013 20:00"},        // past both ends
        {y(600), y(612), 40, {}, std::nullopt, ""},                            // sideways
        {y(600), y(700), 300, MinuteRange{600, 630}, MinuteRange{600, 630}, "10:00 \u2013 11:00"},
    };
    const auto day = at(2026, 3, 8);  // clocks spring forward at 2:00
    for (const auto& c : cases) {
        const auto range = dragged(c.startY, c.endY, c.dx, c.endY - c.startY, 460, c.previous);
        EXPECT_EQ(range, c.range) << c.startY << " to " << c.endY;
        if (range) {
            EXPECT_EQ(bandLabel(day, *range, calendar), c.band);
        }
    }
    const auto [start, end] = rangeTimes(day, {540, 570}, calendar);
    EXPECT_EQ(wall(start), "2026-03-08 09:00") << "wall-clock times, not midnight plus hours";
    EXPECT_EQ(wall(end), "2026-03-08 10:00");
    EXPECT_EQ(minuteAt(200, 0), 1170) << "an unmeasured height of zero does not divide by zero";
    EXPECT_EQ(bandGeometry({540, 540}, 460), (Band{97, 22}));
    EXPECT_EQ(bandGeometry({480, 1170}, 460), (Band{64, 396}));
}

TEST_F(CalendarTabRules, SheetSeedsAndComposesStartAndEnd) {
    const auto seeded = seedSheet(at(2026, 3, 20, 17, 45), std::nullopt, std::nullopt, calendar);
    EXPECT_EQ(seeded, (SheetSeed{at(2026, 3, 20), {10, 0}, {11, 0}}));
    const auto dragSeed =
        seedSheet(at(2026, 3, 19), at(2026, 3, 19, 14), at(2026, 3, 19, 15, 30), calendar);
    EXPECT_EQ(dragSeed.start, (ClockTime{14, 0}));
    EXPECT_EQ(dragSeed.end, (ClockTime{15, 30}));

    struct Case {
        Timestamp day;
        ClockTime start, end;
        std::string from, to;
    };
    const std::vector<Case> cases{
        {at(2026, 3, 20), {14, 0}, {15, 30}, "2026-03-20 14:00", "2026-03-20 15:30"},
        {at(2026, 3, 20, 18), {15, 0}, {15, 0}, "2026-03-20 15:00", "2026-03-20 16:00"},
        {at(2026, 3, 20), {15, 0}, {14, 0}, "2026-03-20 15:00", "2026-03-20 16:00"},
        {at(2026, 3, 20), {23, 30}, {23, 0}, "2026-03-20 23:30", "2026-03-21 00:30"},
        // 2:30 does not exist on March 8: the next valid time.
        {at(2026, 3, 8), {2, 30}, {4, 0}, "2026-03-08 03:00", "2026-03-08 04:00"},
    };
    for (const auto& c : cases) {
        const auto [start, end] = composeEvent(c.day, c.start, c.end, calendar);
        EXPECT_EQ(wall(start), c.from);
        EXPECT_EQ(wall(end), c.to);
    }
    // 1:30 happens twice on November 1: the first, still daylight time (UTC-4).
    const auto [repeated, after] = composeEvent(at(2026, 11, 1), {1, 30}, {1, 45}, calendar);
    EXPECT_EQ(millisSinceEpoch(repeated), millisSinceEpoch(at(2026, 11, 1)) + 5'400'000);
    EXPECT_EQ(after - repeated, std::chrono::minutes(15));
}

TEST_F(CalendarTabRules, FormatsAndTintColours) {
    const auto nine = at(2026, 3, 4, 9);
    EXPECT_EQ(CalendarFormat::timeRange(nine, at(2026, 3, 4, 10, 30), calendar.zoneID()),
              "9:00 AM \u2013 10:30 AM");
    // Each zone its own wall clock: the same instant reads differently in Berlin.
    EXPECT_EQ(CalendarFormat::format(nine, "H:mm", "Europe/Berlin"), "15:00");
    EXPECT_EQ(CalendarFormat::format(nine, "H:mm", calendar.zoneID()), "9:00");
    EXPECT_EQ(CalendarFormat::format(nine, "EEE, MMM d", "de_DE", calendar.zoneID()),
              "Mi., M\u00e4rz 4");

    EXPECT_EQ(eventTintColors(WorkspaceEvent::Tint::mint).dot, Color::rgb(0.35, 0.74, 0.53));
}

}  // namespace
}  // namespace velnor
