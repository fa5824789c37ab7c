/*
 * Drives the calendar tab from one state value: user actions run a rule on it through change(),
 * which redraws and sends signals only if the state really changed. A redraw reads the store again
 * and fills the month cells, the week columns with their chips, and the side panel. The lists of
 * days and panel events kept beside the rows let a later click, given only a position, find its
 * day or event. A running drag is held apart from the state, so it redraws the week columns alone
 * until it ends in a new event draft.
 */
#include "workspace/viewmodels/calendar/calendar_tab_view_model.h"

#include "core/design/event_tint.h"
#include "core/foundation/enum_names.h"
#include "core/platform/text/calendar_format.h"
#include "workspace/viewmodels/common/qt_text.h"
#include "workspace/viewmodels/design/appearance_controller.h"

namespace velnor {

namespace {

using K = WorkspaceStoreAspect::Kind;

}  // namespace

// sheet_ is built from the member store_, since the parameter has been moved from by then. This
// needs store_ to be declared before sheet_ in the class.
CalendarTabViewModel::CalendarTabViewModel(std::shared_ptr<WorkspaceCalendarStore> store,
                                           QObject* parent)
    : QObject(parent), store_(std::move(store)), sheet_(store_) {
    // Each model has this object as its QObject parent, which deletes it; chips_ holds plain
    // pointers.
    for (auto& model : chips_)
        model = new KeyedRowsModel<CalendarChipRow>(kCalendarChipRoles, this);
    bridge_.on(WorkspaceStoreAspect::of(K::calendar), [this] { refresh(); });
    // Of all the rows, only those of the panel show people, so a member change leaves the grid and
    // the week alone.
    bridge_.on(WorkspaceStoreAspect::of(K::members), [this] {
        refreshPanel(GregorianCalendar::current());
    });
    bridge_.attach(*store_);
    begin();
}

// Starts the tab afresh: selection, mode, drafts and drag are dropped before the rules set up the
// initial state.
void CalendarTabViewModel::begin() {
    // Read before the reset, because the sheet's signal is due only if the sheet was open.
    const bool wasOpen = state_.isNewEventPresented;
    state_ = {};
    drag_ = {};
    calendar_tab::appear(state_, store_->currentDate(), GregorianCalendar::current());
    refresh();
    emit headerChanged();
    emit panelChanged();
    if (wasOpen)
        emit sheetChanged();
}

// The single path for state changes. The rule receives the state, the current time and the
// calendar, and only alters the state; redrawing and signals are left to this method.
template <typename Rule>
void CalendarTabViewModel::change(Rule rule) {
    const auto before = state_;
    const auto calendar = GregorianCalendar::current();
    rule(state_, store_->currentDate(), calendar);
    // A rule that changes nothing costs no redraw and sends no signal.
    if (state_ == before)
        return;
    // The rows are rebuilt before the signals, so listeners that read titles or the empty text
    // find matching data.
    refresh();
    emit headerChanged();
    emit panelChanged();
    // Only a switch between open and closed counts here; other changes while the sheet is open do
    // not present it again.
    if (state_.isNewEventPresented != before.isNewEventPresented) {
        // The sheet is filled before the signal announces it, so the view does not show the values
        // of the last use.
        if (state_.isNewEventPresented)
            openSheet();
        emit sheetChanged();
    }
}

void CalendarTabViewModel::openSheet() {
    // The day and the draft times are read from the state that the rule has just written. The
    // callback goes through change() twice: first to let the calendar follow the created event,
    // then to record that the sheet is closed.
    sheet_.present(calendar_tab::sheetDefaultDay(state_, store_->currentDate()), state_.draftStart,
                   state_.draftEnd, [this](Timestamp start) {
                       change([start](auto& s, Timestamp, const auto& calendar) {
                           calendar_tab::eventCreated(s, start, calendar);
                       });
                       sheetClosed();
                   });
}

// One calendar and one reading of the clock serve all parts, so cells and columns agree on today
// even around midnight.
void CalendarTabViewModel::refresh() {
    const auto calendar = GregorianCalendar::current();
    const auto now = store_->currentDate();
    refreshCells(calendar, now);
    refreshWeek(calendar, now);
    refreshPanel(calendar);
}

CalendarChipRow CalendarTabViewModel::chip(const WorkspaceEvent& event,
                                           const std::string& zone) const {
    // The event's start is formatted in the zone passed in, so a chip shows the same clock as the
    // day it sits in.
    const auto colors = eventTintColors(event.tint);
    return {toQString(event.id.uuidString()), toQString(event.title),
            toQString(CalendarFormat::format(event.start, "h:mm a", zone)), toQColor(colors.fill),
            toQColor(colors.dot)};
}

// Rebuilds the month grid. A row's place is its index in cellDays_, and selectCell and
// createOnCell rely on the two staying in step.
void CalendarTabViewModel::refreshCells(const GregorianCalendar& calendar, Timestamp now) {
    // With no month chosen, the one containing now is shown.
    const auto anchor = state_.displayedMonth.value_or(now);
    cellDays_ = calendar_tab::monthDays(anchor, calendar);
    const auto& zone = calendar.zoneID();
    const auto shown = calendar.fields(anchor);
    const auto today = calendar.fields(now);
    const auto selected = state_.selectedDay ? std::optional(calendar.fields(*state_.selectedDay))
                                             : std::nullopt;
    std::vector<CalendarDayCellRow> rows;
    rows.reserve(cellDays_.size());
    for (std::size_t i = 0; i < cellDays_.size(); ++i) {
        const auto f = calendar.fields(cellDays_[i]);
        // Days are compared by year, month and day in the calendar's zone, not by timestamp, so
        // the time of day plays no part.
        const auto sameDay = [&](const GregorianCalendar::Fields& o) {
            return f.year == o.year && f.month == o.month && f.day == o.day;
        };
        CalendarDayCellRow row;
        row.place = static_cast<int>(i);
        // A double holds milliseconds since the epoch exactly for ordinary dates, and QML takes it
        // as a number.
        row.dayMillis = static_cast<double>(millisSinceEpoch(cellDays_[i]));
        row.dayNumber = QString::number(f.day);
        // The year is compared too, so that a month of the same number in another year does not
        // pass as the shown one.
        row.inMonth = f.year == shown.year && f.month == shown.month;
        row.isToday = sameDay(today);
        row.isSelected = selected && sameDay(*selected);
        row.accessibleValue = toQString(calendar_tab::dayAccessibilityValue(row.isToday, row.isSelected));
        // Asked of the store for each cell on each redraw: nothing is kept between them.
        const auto events = store_->eventsOn(cellDays_[i]);
        // At most two chips: with five events the cell shows the first two in the store's order
        // and "+3 more".
        row.chipCount = static_cast<int>(std::min<std::size_t>(events.size(), 2));
        if (!events.empty()) {
            const auto c = chip(events[0], zone);
            row.chip1Title = c.title;
            row.chip1Time = c.time;
            row.chip1Fill = c.fill;
            row.chip1Dot = c.dot;
        }
        if (events.size() > 1) {
            const auto c = chip(events[1], zone);
            row.chip2Title = c.title;
            row.chip2Time = c.time;
            row.chip2Fill = c.fill;
            row.chip2Dot = c.dot;
        }
        if (events.size() > 2)
            row.overflowText = tr("+%1 more").arg(static_cast<qsizetype>(events.size() - 2));
        // The cell shows the number alone; the month and the weekday stand around the grid.
        QStringList spoken{
            toQString(CalendarFormat::format(cellDays_[i], "EEEE, MMMM d, y", zone))};
        // Empty parts are skipped, so a day with one event at half past nine reads as the full
        // date, the title and "9:30 AM", without stray commas.
        for (const QString& text :
             {row.chip1Title, row.chip1Time, row.chip2Title, row.chip2Time, row.overflowText})
            if (!text.isEmpty())
                spoken << text;
        row.accessibleLabel = spoken.join(QStringLiteral(", "));
        rows.push_back(std::move(row));
    }
    cells_.apply(std::move(rows));
}

void CalendarTabViewModel::refreshWeek(const GregorianCalendar& calendar, Timestamp now) {
    // Set before refreshColumns, which reads weekDays_, and kept for clicks and drags on a column.
    weekDays_ = calendar_tab::weekDays(calendar_tab::anchorDay(state_, now), calendar);
    refreshColumns(calendar, now);
    const auto& zone = calendar.zoneID();
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        std::vector<CalendarChipRow> rows;
        // A model without a day gets an empty list, so no chips of an earlier week remain in it.
        if (i < weekDays_.size())
            for (const auto& event : store_->eventsOn(weekDays_[i]))
                rows.push_back(chip(event, zone));
        chips_[i]->apply(std::move(rows));
    }
}

// Separate from the chips, so that a drag can redraw its band without asking the store for events.
void CalendarTabViewModel::refreshColumns(const GregorianCalendar& calendar, Timestamp now) {
    const auto anchor = calendar_tab::anchorDay(state_, now);
    const auto& zone = calendar.zoneID();
    std::vector<CalendarWeekColumnRow> rows;
    for (std::size_t i = 0; i < weekDays_.size(); ++i) {
        const auto day = weekDays_[i];
        CalendarWeekColumnRow row;
        row.place = static_cast<int>(i);
        row.weekday = toQString(CalendarFormat::format(day, "EEE", zone)).toUpper();
        row.dayNumber = QString::number(calendar.fields(day).day);
        row.accessibleLabel = toQString(CalendarFormat::format(day, "EEEE, MMMM d, y", zone));
        row.isToday = calendar.isSameDay(day, now);
        // The mark follows the anchor day, the same one that picked the week, and not selectedDay
        // directly.
        row.isSelected = calendar.isSameDay(day, anchor);
        row.accessibleValue =
            toQString(calendar_tab::dayAccessibilityValue(row.isToday, row.isSelected));
        // Only the column under the drag has a band, and only once the drag has yielded a range;
        // the others keep the row's defaults.
        if (drag_.place == row.place && drag_.range) {
            // The geometry is worked out from the column height reported with the drag, so the
            // band fits the size on screen.
            const auto band = calendar_tab::bandGeometry(*drag_.range, drag_.columnHeight);
            row.bandVisible = true;
            row.bandTop = band.top;
            row.bandHeight = band.height;
            row.bandText = toQString(calendar_tab::bandLabel(day, *drag_.range, calendar));
        }
        rows.push_back(std::move(row));
    }
    columns_.apply(std::move(rows));
}

void CalendarTabViewModel::refreshPanel(const GregorianCalendar& calendar) {
    // A selected day lists all its events; otherwise up to four upcoming ones are asked for.
    // pickUpcoming finds its event in this list by row, so the rows must keep its order.
    panelEvents_ = state_.selectedDay ? store_->eventsOn(*state_.selectedDay)
                                      : store_->upcomingEvents(4);
    const auto& zone = calendar.zoneID();
    std::vector<CalendarPanelEventRow> rows;
    for (const auto& event : panelEvents_) {
        const auto colors = eventTintColors(event.tint);
        CalendarPanelEventRow row;
        // A card and a row of the same event are different items: the row takes focus, the
        // card does not.
        row.id = (state_.selectedDay ? QStringLiteral("day:") : QStringLiteral("upcoming:")) +
                 toQString(event.id.uuidString());
        row.title = toQString(event.title);
        // Upcoming events can fall on different days and need a date; for a selected day the panel
        // title already gives it.
        if (!state_.selectedDay)
            row.dateText = toQString(CalendarFormat::format(event.start, "EEE, MMM d", zone));
        row.timeRange = toQString(CalendarFormat::timeRange(event.start, event.end, zone));
        row.fill = toQColor(colors.fill);
        row.dot = toQColor(colors.dot);
        const auto attendees = store_->attendees(event);
        // The four avatar lists run in parallel: the same index in each is the same person, so
        // each attendee must add to all of them. A missing URL is added as an empty text for that
        // reason.
        for (std::size_t i = 0; i < attendees.size() && i < 3; ++i) {
            const auto& member = attendees[i];
            row.avatarNames << toQString(member.name);
            row.avatarStyles << QString::fromUtf8(enumName(member.avatarStyle));
            row.avatarURLs << toQString(member.avatarURL.value_or(std::string()));
            row.avatarAgents << member.isAgent;
        }
        // Five attendees show three avatars and "+2".
        if (attendees.size() > 3)
            row.overflowBadge = tr("+%1").arg(static_cast<qsizetype>(attendees.size() - 3));
        rows.push_back(std::move(row));
    }
    panel_.apply(std::move(rows));
}

QString CalendarTabViewModel::periodTitle() const {
    return toQString(calendar_tab::periodTitle(state_, store_->currentDate(),
                                               GregorianCalendar::current()));
}

// Both labels follow the mode, because the same two buttons step by week or by month.
QString CalendarTabViewModel::previousLabel() const {
    return weekMode() ? tr("Previous week") : tr("Previous month");
}

QString CalendarTabViewModel::nextLabel() const {
    return weekMode() ? tr("Next week") : tr("Next month");
}

QStringList CalendarTabViewModel::weekdaySymbols() const {
    // Fixed English labels: the grid's columns always run Sunday to Saturday.
    return {QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"),
            QStringLiteral("Wed"), QStringLiteral("Thu"), QStringLiteral("Fri"),
            QStringLiteral("Sat")};
}

// Null for a position without a model; weekChips hands that null on to the view.
KeyedRowsModel<CalendarChipRow>* CalendarTabViewModel::weekChipModel(int place) {
    if (place < 0 || place >= static_cast<int>(chips_.size()))
        return nullptr;
    return chips_[static_cast<std::size_t>(place)];
}

QAbstractItemModel* CalendarTabViewModel::weekChips(int place) {
    return weekChipModel(place);
}

// Without a selection the panel is the upcoming list; with one, its title is the day in the
// calendar's zone.
QString CalendarTabViewModel::panelTitle() const {
    if (!state_.selectedDay)
        return tr("Upcoming");
    return toQString(CalendarFormat::format(*state_.selectedDay, "EEE, MMM d",
                                            GregorianCalendar::current().zoneID()));
}

QString CalendarTabViewModel::panelEmptyText() const {
    // Empty while there are events; otherwise the wording tells an empty day from an empty
    // schedule.
    if (!panelEvents_.empty())
        return {};
    return state_.selectedDay ? tr("No events this day.") : tr("Nothing scheduled.");
}

// Chooses the cell that takes keyboard focus. The whole grid is searched for a selected cell
// first, then for today, then for the first day of the shown month, so a selection late in the
// grid still beats an earlier today. An empty grid gives 0.
int CalendarTabViewModel::keyboardCell() const {
    const auto& rows = cells_.rows();
    for (const auto pick : {&CalendarDayCellRow::isSelected, &CalendarDayCellRow::isToday,
                            &CalendarDayCellRow::inMonth})
        for (const auto& row : rows)
            if (row.*pick)
                return row.place;
    return 0;
}

int CalendarTabViewModel::keyboardColumn() const {
    const auto& rows = columns_.rows();
    // Columns have no month to fall back on, so the first column follows after the selected one
    // and today.
    for (const auto pick : {&CalendarWeekColumnRow::isSelected, &CalendarWeekColumnRow::isToday})
        for (const auto& row : rows)
            if (row.*pick)
                return row.place;
    return 0;
}

// In the month a vertical step is seven cells: from 10, down leads to 17, while up from 3 would
// give -4 and stays at 3. A horizontal step runs on into the next row, from 6 to 7. In the week dy
// is ignored.
int CalendarTabViewModel::placeAfterArrow(int place, int dx, int dy, bool week) const {
    const int count = static_cast<int>(week ? columns_.rows().size() : cells_.rows().size());
    const int next = place + dx + (week ? 0 : 7 * dy);
    return next >= 0 && next < count ? next : place;
}

void CalendarTabViewModel::previous() {
    change([](auto& s, Timestamp now, const auto& c) { calendar_tab::shiftPeriod(s, -1, now, c); });
}

void CalendarTabViewModel::next() {
    change([](auto& s, Timestamp now, const auto& c) { calendar_tab::shiftPeriod(s, 1, now, c); });
}

void CalendarTabViewModel::today() {
    change([](auto& s, Timestamp now, const auto& c) { calendar_tab::today(s, now, c); });
}

void CalendarTabViewModel::setWeekMode(bool week) {
    // The mode goes through change() as well, so choosing the current mode again has no effect
    // unless the rule alters something else.
    change([week](auto& s, Timestamp, const auto&) {
        calendar_tab::setMode(s, week ? CalendarViewMode::week : CalendarViewMode::month);
    });
}

void CalendarTabViewModel::newEvent() {
    change([](auto& s, Timestamp, const auto&) { calendar_tab::openNewEvent(s); });
}

void CalendarTabViewModel::selectCell(int place) {
    if (place < 0 || place >= static_cast<int>(cellDays_.size()))
        return;
    // Copied, because the redraw inside change() replaces cellDays_.
    const auto day = cellDays_[static_cast<std::size_t>(place)];
    change([day](auto& s, Timestamp, const auto& c) { calendar_tab::selectDay(s, day, c); });
}

// Same lookup as selectCell, but the rule also receives the day as the place for a new event.
void CalendarTabViewModel::createOnCell(int place) {
    if (place < 0 || place >= static_cast<int>(cellDays_.size()))
        return;
    const auto day = cellDays_[static_cast<std::size_t>(place)];
    change([day](auto& s, Timestamp, const auto& c) { calendar_tab::createOnDay(s, day, c); });
}

// Uses the week's own list: a column position means nothing in cellDays_.
void CalendarTabViewModel::selectColumn(int place) {
    if (place < 0 || place >= static_cast<int>(weekDays_.size()))
        return;
    const auto day = weekDays_[static_cast<std::size_t>(place)];
    change([day](auto& s, Timestamp, const auto& c) { calendar_tab::selectDay(s, day, c); });
}

void CalendarTabViewModel::dragColumn(int place, double startY, double y, double dx, double dy,
                                      double columnHeight) {
    if (place < 0 || place >= static_cast<int>(weekDays_.size()))
        return;
    // The last range counts only within the same column; a drag reported for another column starts
    // without one.
    const auto previous = drag_.place == place ? drag_.range : std::nullopt;
    const auto range = calendar_tab::dragged(startY, y, dx, dy, columnHeight, previous);
    // Many pointer moves leave the range as it was and need no redraw. A new height does need one
    // while a range exists, since the band is measured by it.
    const bool moved = drag_.place != place || range != drag_.range ||
                       (range && columnHeight != drag_.columnHeight);
    // Stored before the redraw, which takes the band from drag_.
    drag_ = {place, range, columnHeight};
    if (moved)
        refreshColumns(GregorianCalendar::current(), store_->currentDate());
}

void CalendarTabViewModel::endDrag(int place) {
    if (drag_.place != place) {
        drag_ = {};
        return;
    }
    // Taken out before drag_ is cleared, as the draft below still needs it.
    const auto range = drag_.range;
    drag_ = {};
    // A drag that never yielded a range creates nothing.
    if (!range || place < 0 || place >= static_cast<int>(weekDays_.size()))
        return;
    const auto calendar = GregorianCalendar::current();
    // Removes the band explicitly, since change() redraws only when the state changes.
    refreshColumns(calendar, store_->currentDate());
    const auto day = weekDays_[static_cast<std::size_t>(place)];
    // Turns the range within the column into real start and end times on that day, which become
    // the draft of the new event.
    const auto [start, end] = calendar_tab::rangeTimes(day, *range, calendar);
    change([day, start, end](auto& s, Timestamp, const auto& c) {
        calendar_tab::createRange(s, day, start, end, c);
    });
}

void CalendarTabViewModel::pickUpcoming(int row) {
    // Works only while the panel shows the upcoming list; with a day selected, the rows belong to
    // that day and are not picked here.
    if (state_.selectedDay || row < 0 || row >= static_cast<int>(panelEvents_.size()))
        return;
    // A copy, since the redraw after the rule replaces panelEvents_.
    const auto event = panelEvents_[static_cast<std::size_t>(row)];
    change([event](auto& s, Timestamp, const auto& c) { calendar_tab::pickEvent(s, event, c); });
}

// The redraw that follows brings the panel back to the upcoming events.
void CalendarTabViewModel::clearSelection() {
    change([](auto& s, Timestamp, const auto&) { calendar_tab::clearSelection(s); });
}

// Brings the state in line with a sheet that has closed. It also runs at the end of the creation
// callback, where change() stays silent if nothing is left to alter.
void CalendarTabViewModel::sheetClosed() {
    change([](auto& s, Timestamp, const auto&) { calendar_tab::sheetDismissed(s); });
}

}  // namespace velnor
