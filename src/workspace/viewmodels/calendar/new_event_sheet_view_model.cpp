/*
 * Holds the form values of one new event and turns them into an event in the store. present() has
 * to run first: it fills the fields, and after a successful create() it is what lets the form
 * create again. Setters and wheel turns change a field and emit formChanged(), the one signal
 * behind the changing properties, so each of them is read again after any edit. The day is kept as
 * an instant and the clock times apart from it, joined in create(). Every date field is read
 * through calendar_.
 */
#include "workspace/viewmodels/calendar/new_event_sheet_view_model.h"

#include <algorithm>

#include "core/design/event_tint.h"
#include "core/foundation/enum_names.h"
#include "core/platform/text/calendar_format.h"
#include "core/platform/text/text.h"
#include "workspace/viewmodels/common/qt_text.h"
#include "workspace/viewmodels/design/appearance_controller.h"

namespace velnor {

NewEventSheetViewModel::NewEventSheetViewModel(std::shared_ptr<WorkspaceCalendarStore> store,
                                               QObject* parent)
    : QObject(parent), store_(std::move(store)) {}

void NewEventSheetViewModel::present(Timestamp defaultDay, std::optional<Timestamp> defaultStart,
                                     std::optional<Timestamp> defaultEnd,
                                     std::function<void(Timestamp)> onCreate) {
    // Taken before the seed, since the seed, the picker's month and later date readings must all
    // use the same calendar.
    calendar_ = GregorianCalendar::current();
    const auto seed = calendar_tab::seedSheet(defaultDay, defaultStart, defaultEnd, calendar_);
    title_.clear();
    day_ = seed.day;
    pickerMonth_ = calendar_.startOfMonth(day_).value_or(day_);
    start_ = seed.start;
    end_ = seed.end;
    tint_ = WorkspaceEvent::Tint::sky;
    // Without this reset canCreate() would stay false after the first event made from the sheet.
    created_ = false;
    onCreate_ = std::move(onCreate);
    emit formChanged();
}

bool NewEventSheetViewModel::canCreate() const {
    // A title of blanks alone does not count; title_ itself keeps its blanks while the user types.
    return !created_ && !text::trimmed(title_.toStdString()).empty();
}

int NewEventSheetViewModel::dayYear() const {
    return calendar_.fields(day_).year;
}

int NewEventSheetViewModel::dayMonth() const {
    // The calendar counts months from 1 and the picker from 0: March is 3 there and 2 here.
    // pickDay() adds the 1 back.
    return calendar_.fields(day_).month - 1;
}

int NewEventSheetViewModel::dayOfMonth() const {
    return calendar_.fields(day_).day;
}

QString NewEventSheetViewModel::dayText() const {
    return toQString(CalendarFormat::format(day_, "EEE, MMM d, yyyy", calendar_.zoneID()));
}

int NewEventSheetViewModel::pickerYear() const {
    return calendar_.fields(pickerMonth_).year;
}

int NewEventSheetViewModel::pickerMonth() const {
    return calendar_.fields(pickerMonth_).month - 1;
}

QString NewEventSheetViewModel::pickerTitle() const {
    return toQString(CalendarFormat::format(pickerMonth_, "LLLL yyyy", calendar_.zoneID()));
}

int NewEventSheetViewModel::tintIndex() const {
    return static_cast<int>(std::ranges::find(kAllWorkspaceEventTints, tint_) -
                            kAllWorkspaceEventTints.begin());
}

QStringList NewEventSheetViewModel::tintNames() const {
    QStringList names;
    for (const auto tint : kAllWorkspaceEventTints)
        names << QString::fromUtf8(enumName(tint));
    return names;
}

QStringList NewEventSheetViewModel::tintTitles() const {
    QStringList titles;
    for (const auto tint : kAllWorkspaceEventTints) {
        // No default case: a tint added without a case here would get no title, and the titles
        // after it would no longer line up with tintNames() and tintDots().
        switch (tint) {
            case WorkspaceEvent::Tint::peach:
                titles << tr("Peach");
                break;
            case WorkspaceEvent::Tint::lavender:
                titles << tr("Lavender");
                break;
            case WorkspaceEvent::Tint::mint:
                titles << tr("Mint");
                break;
            case WorkspaceEvent::Tint::sky:
                titles << tr("Sky");
                break;
        }
    }
    return titles;
}

QVariantList NewEventSheetViewModel::tintDots() const {
    QVariantList dots;
    for (const auto tint : kAllWorkspaceEventTints)
        dots << toQColor(eventTintColors(tint).dot);
    return dots;
}

void NewEventSheetViewModel::setTitle(const QString& title) {
    if (title == title_)
        return;
    title_ = title;
    emit formChanged();
}

void NewEventSheetViewModel::pickDay(int year, int month, int day) {
    const auto picked = calendar_.compose(year, month + 1, day, 0, 0);
    // A date the calendar cannot compose leaves the day and the picker as they were, with no
    // signal.
    if (!picked)
        return;
    day_ = *picked;
    pickerMonth_ = calendar_.startOfMonth(day_).value_or(day_);
    emit formChanged();
}

void NewEventSheetViewModel::moveDay(int days) {
    const auto f = calendar_.fields(day_);
    // The day may fall outside its month (31 + 1 gives 32), so crossing a month's edge rests on
    // compose() carrying it over.
    pickDay(f.year, f.month - 1, f.day + days);
}

void NewEventSheetViewModel::shiftPickerMonth(int months) {
    // Browsing months leaves day_ alone.
    if (const auto moved = calendar_.addingMonths(pickerMonth_, months)) {
        pickerMonth_ = *moved;
        emit formChanged();
    }
}

void NewEventSheetViewModel::setStart(int hour, int minute) {
    // Clamped before comparing, so 25:70 becomes 23:59 and counts as no change if that is already
    // the start.
    const calendar_tab::ClockTime next{std::clamp(hour, 0, 23), std::clamp(minute, 0, 59)};
    if (next == start_)
        return;
    start_ = next;
    emit formChanged();
}

void NewEventSheetViewModel::setEnd(int hour, int minute) {
    const calendar_tab::ClockTime next{std::clamp(hour, 0, 23), std::clamp(minute, 0, 59)};
    if (next == end_)
        return;
    end_ = next;
    emit formChanged();
}

void NewEventSheetViewModel::setTintIndex(int index) {
    if (index < 0 || index >= static_cast<int>(kAllWorkspaceEventTints.size()))
        return;
    const auto tint = kAllWorkspaceEventTints[static_cast<std::size_t>(index)];
    if (tint == tint_)
        return;
    tint_ = tint;
    emit formChanged();
}

void NewEventSheetViewModel::turn(Wheel wheel, int steps) {
    const auto wrapped = [steps](int value, int count) {
        // The remainder of a negative number is negative in C++, hence the added count: hour 0
        // turned by -1 gives -1, then 23. Hour 23 turned by 1 gives 0.
        return ((value + steps) % count + count) % count;
    };
    switch (wheel) {
        case Wheel::StartHour:
            setStart(wrapped(start_.hour, 24), start_.minute);
            break;
        case Wheel::StartMinute:
            // Minutes wrap without carrying: 9:59 turned by 1 becomes 9:00.
            setStart(start_.hour, wrapped(start_.minute, 60));
            break;
        case Wheel::EndHour:
            setEnd(wrapped(end_.hour, 24), end_.minute);
            break;
        case Wheel::EndMinute:
            setEnd(end_.hour, wrapped(end_.minute, 60));
            break;
    }
}

int NewEventSheetViewModel::wheelValue(Wheel wheel) const {
    switch (wheel) {
        case Wheel::StartHour:
            return start_.hour;
        case Wheel::StartMinute:
            return start_.minute;
        case Wheel::EndHour:
            return end_.hour;
        case Wheel::EndMinute:
            return end_.minute;
    }
    return 0;
}

bool NewEventSheetViewModel::create() {
    if (!canCreate())
        return false;
    const auto trimmed = text::trimmed(title_.toStdString());
    const auto [start, end] = calendar_tab::composeEvent(day_, start_, end_, calendar_);
    // Set before the store is called, so a create() made from within that call or from a
    // formChanged() handler is refused.
    created_ = true;
    store_->addCalendarEvent(trimmed, start, end, tint_);
    emit formChanged();
    if (onCreate_)
        onCreate_(start);
    return true;
}

}  // namespace velnor
