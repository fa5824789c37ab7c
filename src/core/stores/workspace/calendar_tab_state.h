#pragma once

// The calendar tab's navigation state and every rule that moves it: which month is shown, which
// day is selected, month or week mode, the new-event sheet and the times a week drag proposed;
// the grid's and the week's days, the period title, the drag's minute scale and the sheet's
// composition of start and end. Pure values over a Sunday-first Gregorian calendar in one zone.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/models/workspace_event.h"
#include "core/platform/text/gregorian_calendar.h"

namespace velnor {

enum class CalendarViewMode { month, week };

struct CalendarTabState {
    // Set by the first appearance, then always a start of month.
    std::optional<Timestamp> displayedMonth;
    std::optional<Timestamp> selectedDay;  // a start of day
    CalendarViewMode mode = CalendarViewMode::month;
    bool isNewEventPresented = false;
    bool didInit = false;
    // The range a week drag proposed, kept until the sheet it opened goes away.
    std::optional<Timestamp> draftStart;
    std::optional<Timestamp> draftEnd;

    bool operator==(const CalendarTabState&) const = default;
};

namespace calendar_tab {

// Once per tab: shows the month of `now`; later appearances change nothing.
void appear(CalendarTabState& state, Timestamp now, const GregorianCalendar& calendar);
// Selects the start of `day`; in month mode the grid moves to its month.
void selectDay(CalendarTabState& state, Timestamp day, const GregorianCalendar& calendar);
// Month mode: months forward or back, the selection kept. Week mode: weeks from the anchor day,
// which becomes the selected day and moves the month along.
void shiftPeriod(CalendarTabState& state, int delta, Timestamp now,
                 const GregorianCalendar& calendar);
void today(CalendarTabState& state, Timestamp now, const GregorianCalendar& calendar);
void setMode(CalendarTabState& state, CalendarViewMode mode);
// The new-event button: the sheet, without proposed times.
void openNewEvent(CalendarTabState& state);
// A double click on a day of the grid: that day, no proposed times, the sheet.
void createOnDay(CalendarTabState& state, Timestamp day, const GregorianCalendar& calendar);
// A drag in a week column: that day, the dragged range as proposed times, the sheet.
void createRange(CalendarTabState& state, Timestamp day, Timestamp start, Timestamp end,
                 const GregorianCalendar& calendar);
// The sheet added an event starting at `start`: its month and day are shown.
void eventCreated(CalendarTabState& state, Timestamp start, const GregorianCalendar& calendar);
// The sheet went away, whichever way: the proposed times go with it.
void sheetDismissed(CalendarTabState& state);
// An upcoming event was picked in the side panel.
void pickEvent(CalendarTabState& state, const WorkspaceEvent& event,
               const GregorianCalendar& calendar);
void clearSelection(CalendarTabState& state);

// The day week mode shows: the selected day, else `now`.
Timestamp anchorDay(const CalendarTabState& state, Timestamp now);
// "March 2026" in month mode; "Mar 1 – 7", "Mar 29 – Apr 4" in week mode.
std::string periodTitle(const CalendarTabState& state, Timestamp now,
                        const GregorianCalendar& calendar);
std::string weekTitle(Timestamp anchor, const GregorianCalendar& calendar);
// The defaults the sheet opens with: the selected day else `now`, and the proposed times.
Timestamp sheetDefaultDay(const CalendarTabState& state, Timestamp now);

// The 42 days of a month grid: from the Sunday on or before the 1st, by calendar days. Empty when
// the calendar cannot form the month.
std::vector<Timestamp> monthDays(Timestamp monthAnchor, const GregorianCalendar& calendar);
// Sunday to Saturday of the week holding `anchor`.
std::vector<Timestamp> weekDays(Timestamp anchor, const GregorianCalendar& calendar);
// "Today, selected", "Today", "Selected" or "Not selected".
std::string dayAccessibilityValue(bool isToday, bool isSelected);

// ---- the week column's drag scale: 8:00 to 20:00 below a 64-point header, half-hour slots ----
inline constexpr double kHeaderBand = 64;
inline constexpr int kFirstMinute = 480;
inline constexpr int kLastSlot = 1170;
inline constexpr double kDragThreshold = 10;

// Slots as the minutes of their starts; the range runs to `upper` plus 30 minutes.
struct MinuteRange {
    int lower = kFirstMinute;
    int upper = kFirstMinute;
    bool operator==(const MinuteRange&) const = default;
};

// The slot at `y` points from the column's top, for a column `height` points tall.
int minuteAt(double y, double height);
// One change of a drag from `startY` to `y`, moved by (dx, dy): a mostly vertical drag picks the
// slots between its ends; a sideways one keeps `previous`.
std::optional<MinuteRange> dragged(double startY, double y, double dx, double dy, double height,
                                   std::optional<MinuteRange> previous);
// The wall-clock time `minute` on `day` (the day's midnight when it cannot be formed).
Timestamp dateFromMinute(Timestamp day, int minute, const GregorianCalendar& calendar);
// Start and end of the range on `day`: at least 30 minutes.
std::pair<Timestamp, Timestamp> rangeTimes(Timestamp day, MinuteRange range,
                                           const GregorianCalendar& calendar);
// "9:00 – 10:30" on a 24-hour clock.
std::string bandLabel(Timestamp day, MinuteRange range, const GregorianCalendar& calendar);
struct Band {
    double top = 0;
    double height = 0;
    bool operator==(const Band&) const = default;
};
Band bandGeometry(MinuteRange range, double height);

// ---- the new-event sheet ----
struct ClockTime {
    int hour = 0;
    int minute = 0;
    bool operator==(const ClockTime&) const = default;
};
struct SheetSeed {
    Timestamp day;  // start of the default day
    ClockTime start;
    ClockTime end;
    bool operator==(const SheetSeed&) const = default;
};
// The proposed times, else 10:00 to 11:00 on the default day.
SheetSeed seedSheet(Timestamp defaultDay, std::optional<Timestamp> start,
                    std::optional<Timestamp> end, const GregorianCalendar& calendar);
// The event's instants: the picked day at each clock time; an end not after the start becomes
// the start plus one hour (the next day after 23:00).
std::pair<Timestamp, Timestamp> composeEvent(Timestamp day, ClockTime start, ClockTime end,
                                             const GregorianCalendar& calendar);

}  // namespace calendar_tab

}  // namespace velnor
