// The calendar tab as its view model decides it, in New York with a date the test sets: the first
// appearance, the 42 cells of a month, the week drag, the side panel's two states and attendees,
// the sheet's seeding and its one create per press, and what each child's action does.
// First: the core headers, before Qt defines its keywords.
#include <gtest/gtest.h>
#include "tests/workspace/calendar/calendar_test_support.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <cstdlib>

#include "core/platform/text/host_time_zone.h"
#include "workspace/viewmodels/calendar/calendar_tab_view_model.h"

namespace velnor {
namespace {

using namespace testing_calendar;

struct CalendarTabTest : ::testing::Test {
    ScopedNewYork zone;
    GregorianCalendar calendar = GregorianCalendar::current();
    std::shared_ptr<FakeCalendarStore> store = std::make_shared<FakeCalendarStore>();

    Timestamp at(int y, int m, int d, int hour = 0, int minute = 0) const {
        return *calendar.compose(y, m, d, hour, minute);
    }
    std::unique_ptr<CalendarTabViewModel> makeTab(Timestamp now) {
        store->now = now;
        auto tab = std::make_unique<CalendarTabViewModel>(store);
        for (auto* model :
             {static_cast<QAbstractItemModel*>(tab->monthCells()),
              static_cast<QAbstractItemModel*>(tab->weekColumns()),
              static_cast<QAbstractItemModel*>(tab->panelEvents()), tab->weekChips(3)})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::Fatal));
        return tab;
    }
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

TEST_F(CalendarTabTest, FirstAppearanceShowsTheCurrentMonthAndEachBuildStartsAgain) {
    auto tab = makeTab(at(2026, 3, 15, 9));
    EXPECT_EQ(tab->periodTitle(), "March 2026");
    EXPECT_FALSE(tab->weekMode());
    EXPECT_FALSE(tab->dayState());
    EXPECT_EQ(tab->previousLabel(), "Previous month");
    EXPECT_EQ(tab->panelTitle(), "Upcoming");
    EXPECT_EQ(tab->panelEmptyText(), "Nothing scheduled.");
    ASSERT_EQ(tab->monthCells()->rowCount(), 42);

    tab->setWeekMode(true);
    tab->next();
    EXPECT_EQ(tab->nextLabel(), "Next week");
    EXPECT_EQ(tab->periodTitle(), "Mar 22 \u2013 28");
    // The detail column builds the tab again: its first state, the current month.
    tab->begin();
    EXPECT_EQ(tab->state(), (CalendarTabState{at(2026, 3, 1), std::nullopt, CalendarViewMode::month,
                                              false, true}));
    EXPECT_EQ(tab->periodTitle(), "March 2026");
}

TEST_F(CalendarTabTest, MonthCellsShowTwoChipsAndCountTheRest) {
    // February 2026 starts on a Sunday; today, March 3, lies in the trailing cells.
    for (int i = 0; i < 10; ++i)
        store->events.push_back(event(at(2026, 2, 10, 18 - i), "e" + std::to_string(i)));
    store->events.push_back(event(at(2026, 2, 11, 9), "one"));
    for (int i = 0; i < 3; ++i)
        store->events.push_back(event(at(2026, 2, 12, 9), "three" + std::to_string(i)));
    store->events.push_back(event(at(2026, 2, 12, 23, 30), "late"));
    auto tab = makeTab(at(2026, 3, 3, 12));
    tab->previous();
    EXPECT_EQ(tab->periodTitle(), "February 2026");
    const auto& cells = tab->monthCells()->rows();
    ASSERT_EQ(cells.size(), 42u);
    EXPECT_EQ(cells[0].dayNumber, "1");
    EXPECT_TRUE(cells[0].inMonth);
    EXPECT_EQ(cells[28].dayNumber, "1");
    EXPECT_FALSE(cells[28].inMonth);
    EXPECT_TRUE(cells[30].isToday) << "today in a neighbouring month keeps its mark";
    EXPECT_EQ(cells[30].accessibleValue, "Today");

    struct Case {
        int place, chips;
        QString first, overflow;
    };
    const std::vector<Case> cases{{9, 2, "e9", "+8 more"},  // the two earliest by start
                                  {10, 1, "one", ""},
                                  {11, 2, "three0", "+2 more"},
                                  {13, 0, "", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(cells[c.place].chipCount, c.chips) << c.place;
        EXPECT_EQ(cells[c.place].chip1Title, c.first) << c.place;
        EXPECT_EQ(cells[c.place].overflowText, c.overflow) << c.place;
    }
    EXPECT_EQ(cells[9].chip2Title, "e8");
    EXPECT_EQ(cells[9].chip1Time, "9:00 AM");

    // A store change updates the changed cell only.
    QSignalSpy changed(tab->monthCells(), &QAbstractItemModel::dataChanged);
    store->events.push_back(event(at(2026, 2, 13, 9), "new"));
    store->changed();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 12);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 12);
}

TEST_F(CalendarTabTest, ChildActionsMoveTheTab) {
    auto tab = makeTab(at(2026, 3, 4, 9));
    QSignalSpy sheet(tab.get(), &CalendarTabViewModel::sheetChanged);

    // A click on the leading cell of April's grid (March 29) moves the grid to March.
    tab->next();
    tab->selectCell(2);
    EXPECT_EQ(tab->state().selectedDay, at(2026, 3, 31));
    EXPECT_EQ(tab->periodTitle(), "March 2026");
    EXPECT_TRUE(tab->monthCells()->rows()[30].isSelected);
    EXPECT_EQ(tab->panelTitle(), "Tue, Mar 31");
    EXPECT_EQ(tab->panelEmptyText(), "No events this day.");

    // A double click opens the sheet on that day with no proposed times.
    tab->createOnCell(19);  // March 20
    EXPECT_TRUE(tab->sheetOpen());
    EXPECT_EQ(sheet.count(), 1);
    EXPECT_EQ(tab->sheet()->day(), at(2026, 3, 20));
    EXPECT_EQ(tab->sheet()->startHour(), 10);
    EXPECT_EQ(tab->sheet()->endHour(), 11);
    EXPECT_EQ(tab->sheet()->tintIndex(), 3);
    EXPECT_FALSE(tab->sheet()->canCreate());
    tab->sheetClosed();
    EXPECT_FALSE(tab->sheetOpen());
    EXPECT_EQ(tab->state().selectedDay, at(2026, 3, 20));

    // Week mode: a drag in Thursday's column from the 14:00 slot to the 15:00 slot.
    tab->setWeekMode(true);
    EXPECT_EQ(tab->periodTitle(), "Mar 15 \u2013 21");
    const auto y = [](int minute) { return 64 + 396.0 * (minute - 480) / 720 + 1; };
    QSignalSpy columns(tab->weekColumns(), &QAbstractItemModel::dataChanged);
    tab->dragColumn(4, y(840), y(845), 12, 5, 460);  // sideways first: no range yet
    EXPECT_FALSE(tab->weekColumns()->rows()[4].bandVisible);
    tab->dragColumn(4, y(840), y(900), 1, y(900) - y(840), 460);
    ASSERT_GE(columns.count(), 1);
    EXPECT_EQ(columns.last()[0].value<QModelIndex>().row(), 4) << "one column's band changes";
    EXPECT_EQ(columns.last()[1].value<QModelIndex>().row(), 4);
    EXPECT_TRUE(tab->weekColumns()->rows()[4].bandVisible);
    EXPECT_EQ(tab->weekColumns()->rows()[4].bandText, "14:00 \u2013 15:30");
    tab->endDrag(4);
    EXPECT_FALSE(tab->weekColumns()->rows()[4].bandVisible);
    ASSERT_TRUE(tab->sheetOpen());
    EXPECT_EQ(tab->state().selectedDay, at(2026, 3, 19));
    EXPECT_EQ(tab->state().draftStart, at(2026, 3, 19, 14));
    EXPECT_EQ(tab->sheet()->startHour(), 14);
    EXPECT_EQ(tab->sheet()->endMinute(), 30);

    // Create: the event is added once, the tab shows its day and the drafts go.
    tab->sheet()->setTitle("  Design review \n");
    tab->sheet()->pickDay(2026, 4, 3);  // May 3 (months count from 0)
    tab->sheet()->setTintIndex(2);
    EXPECT_TRUE(tab->sheet()->create());
    EXPECT_FALSE(tab->sheet()->create()) << "the second Return of the same press adds nothing";
    ASSERT_EQ(store->addCalls, 1);
    EXPECT_EQ(store->events.back().title, "Design review");
    EXPECT_EQ(store->events.back().start, at(2026, 5, 3, 14));
    EXPECT_EQ(store->events.back().end, at(2026, 5, 3, 15, 30));
    EXPECT_EQ(store->events.back().tint, WorkspaceEvent::Tint::mint);
    EXPECT_FALSE(tab->sheetOpen());
    EXPECT_FALSE(tab->state().draftStart);
    EXPECT_EQ(tab->state().selectedDay, at(2026, 5, 3));
    EXPECT_EQ(tab->periodTitle(), "May 3 \u2013 9");
    ASSERT_EQ(tab->weekChipModel(0)->rowCount(), 1);
    EXPECT_EQ(tab->weekChipModel(0)->at(0).title, "Design review");
    ASSERT_EQ(tab->panelEvents()->rowCount(), 1);

    // The new-event button after that proposes no times.
    tab->newEvent();
    EXPECT_EQ(tab->sheet()->startHour(), 10);
    EXPECT_TRUE(tab->sheet()->title().isEmpty());
    EXPECT_EQ(tab->sheet()->tintIndex(), 3);
    tab->sheet()->setTitle(" \n ");
    EXPECT_FALSE(tab->sheet()->create());
    EXPECT_TRUE(tab->sheetOpen());
    tab->sheetClosed();

    // Clearing the selection in week mode falls back to the current week.
    tab->clearSelection();
    EXPECT_EQ(tab->periodTitle(), "Mar 1 \u2013 7");
    EXPECT_TRUE(tab->weekColumns()->rows()[3].isSelected);
    EXPECT_EQ(tab->weekColumns()->rows()[3].accessibleValue, "Today, selected");
}

TEST_F(CalendarTabTest, SidePanelListsUpcomingEventsWithTheirAttendees) {
    std::vector<WorkspaceMember> people(10);
    for (std::size_t i = 0; i < people.size(); ++i) {
        people[i].id = Uuid::random();
        people[i].name = "P" + std::to_string(i);
    }
    store->members = people;
    const auto ids = [&](std::size_t n) {
        std::vector<Uuid> out;
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(people[i].id);
        return out;
    };
    auto unknown = ids(3);
    unknown.insert(unknown.begin() + 1, Uuid::random());
    store->events = {
        event(at(2026, 3, 9), "later0", ids(0)), event(at(2026, 3, 4, 7), "earlier today", ids(1)),
        event(at(2026, 3, 6), "a", ids(3)),      event(at(2026, 3, 6), "b", ids(4)),
        event(at(2026, 3, 7), "c", ids(10)),     event(at(2026, 3, 3), "yesterday", unknown),
        event(at(2026, 3, 8), "later1")};
    auto tab = makeTab(at(2026, 3, 4, 18));
    const auto& rows = tab->panelEvents()->rows();
    ASSERT_EQ(rows.size(), 4u);
    struct Case {
        QString title;
        qsizetype avatars;
        QString badge;
    };
    const std::vector<Case> cases{
        {"earlier today", 1, ""}, {"a", 3, ""}, {"b", 3, "+1"}, {"c", 3, "+7"}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(rows[i].title, cases[i].title);
        EXPECT_EQ(rows[i].avatarNames.size(), cases[i].avatars) << i;
        EXPECT_EQ(rows[i].overflowBadge, cases[i].badge) << i;
    }
    EXPECT_EQ(rows[1].dateText, "Fri, Mar 6");
    EXPECT_EQ(rows[1].timeRange, "12:00 AM \u2013 12:30 AM");

    // Picking a row selects its day; the panel shows the day's cards, and goes back on clear.
    tab->pickUpcoming(3);
    EXPECT_EQ(tab->panelTitle(), "Sat, Mar 7");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].dateText.isEmpty());
    tab->selectCell(2);  // March 3: the unknown attendee is neither drawn nor counted
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].avatarNames, (QStringList{"P0", "P1", "P2"}));
    EXPECT_TRUE(rows[0].overflowBadge.isEmpty());
    tab->clearSelection();
    EXPECT_EQ(tab->panelTitle(), "Upcoming");
    EXPECT_EQ(rows.size(), 4u);
}

// The wheels turn and wrap around the clock; Create moves an end not after the start to an hour
// past it, without a word.
TEST_F(CalendarTabTest, TheWheelsTurnAndAnEndBeforeTheStartMovesAnHourOn) {
    auto tab = makeTab(at(2026, 3, 4, 9));
    tab->newEvent();
    auto& form = *tab->sheet();
    using W = NewEventSheetViewModel::Wheel;
    struct Turn {
        W wheel;
        int steps;
        int hour, minute;  // of that wheel's pair afterwards
    };
    for (const auto& t :
         {Turn{W::StartHour, 1, 11, 0}, Turn{W::StartHour, -12, 23, 0}, Turn{W::StartHour, 2, 1, 0},
          Turn{W::StartMinute, -1, 1, 59}, Turn{W::StartMinute, 61, 1, 0},
          Turn{W::EndMinute, 90, 11, 30}, Turn{W::EndHour, -35, 0, 30}}) {
        form.turn(t.wheel, t.steps);
        const bool start = t.wheel == W::StartHour || t.wheel == W::StartMinute;
        EXPECT_EQ(start ? form.startHour() : form.endHour(), t.hour) << int(t.wheel);
        EXPECT_EQ(start ? form.startMinute() : form.endMinute(), t.minute) << int(t.wheel);
    }
    form.setStart(15, 0);
    form.setEnd(14, 0);
    form.setTitle("Review");
    ASSERT_TRUE(form.create());
    ASSERT_EQ(store->events.size(), 1u);
    EXPECT_EQ(store->events[0].end - store->events[0].start, std::chrono::hours(1));
}

// TZ as the host sets it, for one test: a zone name, a path to a zone file or a POSIX rule; the
// host's zone is the process's current one until the test ends.
class ScopedHostZone {
  public:
    explicit ScopedHostZone(const char* tz) {
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        ::setenv("TZ", tz, 1);
        followHostTimeZone();
        CalendarFormat::setDefaultLocale("en_US");
    }
    ~ScopedHostZone() {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        followHostTimeZone();
        CalendarFormat::setDefaultLocale(locale_);
    }

  private:
    std::optional<std::string> previous_;
    std::string locale_ = CalendarFormat::defaultLocale();
};

// A meeting from 3 to 4 PM on the wall clock reads 3 to 4 PM in the side panel and the month grid,
// whichever way the host names its zone, east or west of UTC, on the day a daylight-saving
// change happens too. A zone named by a file or a rule once read as UTC: 10 PM in Denver.
TEST(CalendarTabZones, TheWallClockTimeOfAnEventIsTheOneShown) {
    struct Case {
        const char* tz;
        int month, day;  // "today"; a daylight-saving change falls on it where the zone has one
        const char* date;
    };
    const std::vector<Case> cases{
        {":/usr/share/zoneinfo/America/Denver", 12, 27, "Sun, Dec 27"},  // west, by a file
        {":/usr/share/zoneinfo/America/Denver", 3, 8, "Sun, Mar 8"},     // clocks go forward
        {"America/Los_Angeles", 11, 1, "Sun, Nov 1"},  // west, by name, the clocks go back
        {"<+0530>-5:30", 6, 15, "Mon, Jun 15"},        // east, a rule with no zone name
        {":/usr/share/zoneinfo/Europe/Berlin", 3, 29, "Sun, Mar 29"},  // east, clocks forward
        {"Pacific/Auckland", 4, 5, "Sun, Apr 5"},                      // far east, clocks back
        {"UTC", 12, 27, "Sun, Dec 27"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        ScopedHostZone zone(c.tz);
        const auto calendar = GregorianCalendar::current();
        auto store = std::make_shared<FakeCalendarStore>();
        store->now = *calendar.compose(2026, c.month, c.day, 9, 5);
        const auto start = *calendar.compose(2026, c.month, c.day, 15, 0);
        store->events = {{Uuid::random(),
                          "Team sync",
                          start,
                          start + std::chrono::hours(1),
                          WorkspaceEvent::Tint::sky,
                          {},
                          std::nullopt}};
        CalendarTabViewModel tab(store);
        const auto& rows = tab.panelEvents()->rows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].timeRange, "3:00 PM – 4:00 PM");
        EXPECT_EQ(rows[0].dateText, c.date);
        bool inGrid = false;
        for (const auto& cell : tab.monthCells()->rows())
            if (cell.chip1Title == "Team sync") {
                inGrid = true;
                EXPECT_TRUE(cell.isToday);
                EXPECT_EQ(cell.chip1Time, "3:00 PM");
            }
        EXPECT_TRUE(inGrid);
    }
}

}  // namespace
}  // namespace velnor
