/*
 * Changes a tab state owned by the caller and derives from it what the calendar draws. Navigation
 * stores starts of days and months, falling back to the instant at hand when the calendar yields
 * none. A week drag goes from points to slots in minuteAt and dragged, then to instants in
 * rangeTimes, which createRange can keep as drafts. seedSheet reduces such drafts to clock times,
 * and composeEvent joins clock times with a day again.
 */
#include "core/stores/workspace/calendar_tab_state.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/platform/text/calendar_format.h"

namespace velnor::calendar_tab {

namespace {

// `start` (a start of day) moved by `days` calendar days, at midnight.
std::optional<Timestamp> dayAfter(Timestamp start, int days, const GregorianCalendar& calendar) {
    const auto f = calendar.fields(start);
    // The day number may run past the month's end: March 29 plus 6 asks for March 35, which has to
    // come out as April 4. Counting calendar days rather than 24-hour steps keeps midnight across
    // a clock change.
    return calendar.compose(f.year, f.month, f.day + days, 0, 0);
}

}  // namespace

void appear(CalendarTabState& state, Timestamp now, const GregorianCalendar& calendar) {
    if (state.didInit)
        return;
    state.didInit = true;
    state.displayedMonth = calendar.startOfMonth(now).value_or(now);
}

void selectDay(CalendarTabState& state, Timestamp day, const GregorianCalendar& calendar) {
    const auto start = calendar.startOfDay(day).value_or(day);
    state.selectedDay = start;
    if (state.mode == CalendarViewMode::month)
        state.displayedMonth = calendar.startOfMonth(start).value_or(start);
}

void shiftPeriod(CalendarTabState& state, int delta, Timestamp now,
                 const GregorianCalendar& calendar) {
    if (state.mode == CalendarViewMode::month) {
        // Before the first appearance there is no month to move, so the call changes nothing.
        if (!state.displayedMonth)
            return;
        if (const auto moved = calendar.addingMonths(*state.displayedMonth, delta))
            state.displayedMonth = *moved;
        return;
    }
    // Week mode needs no displayed month: without a selection it counts from `now`, and a
    // Wednesday moved by 1 selects the next Wednesday.
    const auto moved = calendar.addingWeeks(anchorDay(state, now), delta);
    if (!moved)
        return;
    const auto start = calendar.startOfDay(*moved).value_or(*moved);
    state.selectedDay = start;
    state.displayedMonth = calendar.startOfMonth(start).value_or(start);
}

void today(CalendarTabState& state, Timestamp now, const GregorianCalendar& calendar) {
    state.displayedMonth = calendar.startOfMonth(now).value_or(now);
    state.selectedDay = calendar.startOfDay(now).value_or(now);
}

void setMode(CalendarTabState& state, CalendarViewMode mode) {
    state.mode = mode;
}

void openNewEvent(CalendarTabState& state) {
    // The drafts are left as they are, so this relies on sheetDismissed having cleared them when
    // the previous sheet closed.
    state.isNewEventPresented = true;
}

void createOnDay(CalendarTabState& state, Timestamp day, const GregorianCalendar& calendar) {
    selectDay(state, day, calendar);
    state.draftStart.reset();
    state.draftEnd.reset();
    state.isNewEventPresented = true;
}

void createRange(CalendarTabState& state, Timestamp day, Timestamp start, Timestamp end,
                 const GregorianCalendar& calendar) {
    selectDay(state, day, calendar);
    state.draftStart = start;
    state.draftEnd = end;
    state.isNewEventPresented = true;
}

void eventCreated(CalendarTabState& state, Timestamp start, const GregorianCalendar& calendar) {
    // Unlike selectDay, this moves the month in week mode too, so switching back to the grid shows
    // the new event.
    state.displayedMonth = calendar.startOfMonth(start).value_or(start);
    state.selectedDay = calendar.startOfDay(start).value_or(start);
}

void sheetDismissed(CalendarTabState& state) {
    state.isNewEventPresented = false;
    state.draftStart.reset();
    state.draftEnd.reset();
}

void pickEvent(CalendarTabState& state, const WorkspaceEvent& event,
               const GregorianCalendar& calendar) {
    selectDay(state, event.start, calendar);
}

void clearSelection(CalendarTabState& state) {
    state.selectedDay.reset();
}

Timestamp anchorDay(const CalendarTabState& state, Timestamp now) {
    return state.selectedDay.value_or(now);
}

std::string periodTitle(const CalendarTabState& state, Timestamp now,
                        const GregorianCalendar& calendar) {
    if (state.mode == CalendarViewMode::week)
        return weekTitle(anchorDay(state, now), calendar);
    if (!state.displayedMonth)
        return {};
    return CalendarFormat::format(*state.displayedMonth, "LLLL yyyy", calendar.zoneID());
}

std::string weekTitle(Timestamp anchor, const GregorianCalendar& calendar) {
    const auto start = calendar.startOfWeek(anchor);
    if (!start)
        return {};
    const auto end = dayAfter(*start, 7, calendar);
    if (!end)
        return {};
    // The title names the seventh day, six after the start; the day after the week only stands in
    // when that one cannot be formed.
    const auto last = dayAfter(*start, 6, calendar).value_or(*end);
    const auto& zone = calendar.zoneID();
    return CalendarFormat::format(*start, "MMM d", zone) +
           std::string(CalendarFormat::kRangeSeparator) +
           CalendarFormat::format(last, calendar.isSameMonth(*start, last) ? "d" : "MMM d", zone);
}

Timestamp sheetDefaultDay(const CalendarTabState& state, Timestamp now) {
    return state.selectedDay.value_or(now);
}

std::vector<Timestamp> monthDays(Timestamp monthAnchor, const GregorianCalendar& calendar) {
    std::vector<Timestamp> days;
    const auto first = calendar.startOfMonth(monthAnchor);
    if (!first)
        return days;
    const auto weekStart = calendar.startOfWeek(*first);
    if (!weekStart)
        return days;
    const auto f = calendar.fields(*weekStart);
    // Six rows of seven always suffice: a 31-day month starting on a Saturday takes 6 + 31 = 37
    // cells.
    days.reserve(42);
    for (int i = 0; i < 42; ++i) {
        const auto day = calendar.compose(f.year, f.month, f.day + i, 0, 0);
        // One day that cannot be formed empties the whole grid, so a caller gets 42 days or none
        // and positions never shift. weekDays differs: it leaves out just the failing day.
        if (!day)
            return {};
        days.push_back(*day);
    }
    return days;
}

std::vector<Timestamp> weekDays(Timestamp anchor, const GregorianCalendar& calendar) {
    std::vector<Timestamp> days;
    const auto start = calendar.startOfWeek(anchor);
    if (!start)
        return days;
    const auto f = calendar.fields(*start);
    for (int i = 0; i < 7; ++i)
        if (const auto day = calendar.compose(f.year, f.month, f.day + i, 0, 0))
            days.push_back(*day);
    return days;
}

std::string dayAccessibilityValue(bool isToday, bool isSelected) {
    if (isToday && isSelected)
        return "Today, selected";
    if (isToday)
        return "Today";
    return isSelected ? "Selected" : "Not selected";
}

int minuteAt(double y, double height) {
    // The floor of 1 keeps the division valid for a column no taller than its header.
    const double span = height - kHeaderBand <= 1 ? 1 : height - kHeaderBand;
    const double f = (y - kHeaderBand) / span;
    const double v = f <= 0 ? 0 : 720 * std::min(f, 1.0);
    // Integer division rounds down to the slot's start. With a height of 784 one point is one
    // minute: y = 164 gives 100 + 480 = 580, hence 570, or 9:30.
    const int m = (static_cast<int>(v) + kFirstMinute) / 30 * 30;
    // The bottom edge computes to 1200, which would start a slot after the last one; the clamp
    // brings it back to 1170.
    return std::clamp(m, kFirstMinute, kLastSlot);
}

std::optional<MinuteRange> dragged(double startY, double y, double dx, double dy, double height,
                                   std::optional<MinuteRange> previous) {
    // An exactly diagonal move counts as sideways and keeps the previous range.
    if (!(std::abs(dx) < std::abs(dy)))
        return previous;
    const int a = minuteAt(startY, height);
    const int b = minuteAt(y, height);
    // Ordering the ends lets an upward drag give the same range as a downward one.
    return MinuteRange{std::min(a, b), std::max(a, b)};
}

Timestamp dateFromMinute(Timestamp day, int minute, const GregorianCalendar& calendar) {
    return calendar.atTimeOfDay(day, minute / 60, minute % 60).value_or(day);
}

std::pair<Timestamp, Timestamp> rangeTimes(Timestamp day, MinuteRange range,
                                           const GregorianCalendar& calendar) {
    return {dateFromMinute(day, range.lower, calendar),
            dateFromMinute(day, range.upper + 30, calendar)};
}

std::string bandLabel(Timestamp day, MinuteRange range, const GregorianCalendar& calendar) {
    const auto [start, end] = rangeTimes(day, range, calendar);
    return CalendarFormat::format(start, "H:mm", calendar.zoneID()) +
           std::string(CalendarFormat::kRangeSeparator) +
           CalendarFormat::format(end, "H:mm", calendar.zoneID());
}

Band bandGeometry(MinuteRange range, double height) {
    // This must stay the same span as in minuteAt, or the band would not lie over the slots the
    // pointer picked.
    const double span = height - kHeaderBand <= 1 ? 1 : height - kHeaderBand;
    return {kHeaderBand + span * (range.lower - kFirstMinute) / 720,
            std::max(22.0, span * (range.upper - range.lower + 30) / 720)};
}

SheetSeed seedSheet(Timestamp defaultDay, std::optional<Timestamp> start,
                    std::optional<Timestamp> end, const GregorianCalendar& calendar) {
    const auto clock = [&](std::optional<Timestamp> given, int hour) {
        // Start and end fall back separately, so one proposed time can stand beside a default one.
        const auto at = given ? *given : calendar.atTimeOfDay(defaultDay, hour, 0).value_or(defaultDay);
        const auto f = calendar.fields(at);
        return ClockTime{f.hour, f.minute};
    };
    return {calendar.startOfDay(defaultDay).value_or(defaultDay), clock(start, 10), clock(end, 11)};
}

std::pair<Timestamp, Timestamp> composeEvent(Timestamp day, ClockTime start, ClockTime end,
                                             const GregorianCalendar& calendar) {
    const auto f = calendar.fields(day);
    const auto s = calendar.compose(f.year, f.month, f.day, start.hour, start.minute).value_or(day);
    auto e = calendar.compose(f.year, f.month, f.day, end.hour, end.minute).value_or(day);
    // Both times were composed on the same day, so an end past midnight looks earlier: 23:30 with
    // 0:15 becomes 23:30 to 0:30 the next day.
    if (e <= s)
        e = s + std::chrono::hours(1);
    return {s, e};
}

}  // namespace velnor::calendar_tab
