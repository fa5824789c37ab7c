#pragma once

// The calendar tab: the month shown, the selected day, month or week mode, the new-event sheet and
// the range a week drag proposed, and the lists its four parts draw: the 42 cells of the month
// grid, the seven columns of the week with their chips, and the side panel's events. The tab
// decides what every click, drag and key does; the views lay out and forward input.

#define VELNOR_CORE_HEADER "core/stores/workspace/calendar_tab_state.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_calendar_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractItemModel>
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <memory>

#include "workspace/viewmodels/calendar/new_event_sheet_view_model.h"
#include "workspace/viewmodels/common/keyed_list_model.h"
#include "workspace/viewmodels/common/store_bridge.h"

namespace velnor {

// One cell of the month grid, keyed by its place (0-41): a cell's hover belongs to its place.
struct CalendarDayCellRow {
    int place = 0;
    double dayMillis = 0;
    QString dayNumber;
    bool inMonth = false;
    bool isToday = false;
    bool isSelected = false;
    // The day as a screen reader says it: its weekday and date, then the events it shows.
    QString accessibleLabel;
    QString accessibleValue;
    // The first two events of the day, then "+n more" for the rest.
    int chipCount = 0;
    QString chip1Title, chip1Time, chip2Title, chip2Time;
    QColor chip1Fill, chip1Dot, chip2Fill, chip2Dot;
    QString overflowText;

    int key() const { return place; }
    bool operator==(const CalendarDayCellRow&) const = default;
};

inline const RoleTable<CalendarDayCellRow> kCalendarDayCellRoles{
    {"dayNumber", &CalendarDayCellRow::dayNumber},
    {"inMonth", &CalendarDayCellRow::inMonth},
    {"isToday", &CalendarDayCellRow::isToday},
    {"isSelected", &CalendarDayCellRow::isSelected},
    {"accessibleLabel", &CalendarDayCellRow::accessibleLabel},
    {"accessibleValue", &CalendarDayCellRow::accessibleValue},
    {"chipCount", &CalendarDayCellRow::chipCount},
    {"chip1Title", &CalendarDayCellRow::chip1Title},
    {"chip1Time", &CalendarDayCellRow::chip1Time},
    {"chip1Fill", &CalendarDayCellRow::chip1Fill},
    {"chip1Dot", &CalendarDayCellRow::chip1Dot},
    {"chip2Title", &CalendarDayCellRow::chip2Title},
    {"chip2Time", &CalendarDayCellRow::chip2Time},
    {"chip2Fill", &CalendarDayCellRow::chip2Fill},
    {"chip2Dot", &CalendarDayCellRow::chip2Dot},
    {"overflowText", &CalendarDayCellRow::overflowText},
};

// One column of the week, keyed by its place (0-6), with the band of a drag in progress.
struct CalendarWeekColumnRow {
    int place = 0;
    QString weekday;  // "WED"
    QString dayNumber;
    // The day as a screen reader says it: its weekday and date.
    QString accessibleLabel;
    bool isToday = false;
    bool isSelected = false;
    QString accessibleValue;
    bool bandVisible = false;
    double bandTop = 0;
    double bandHeight = 0;
    QString bandText;

    int key() const { return place; }
    bool operator==(const CalendarWeekColumnRow&) const = default;
};

inline const RoleTable<CalendarWeekColumnRow> kCalendarWeekColumnRoles{
    {"weekday", &CalendarWeekColumnRow::weekday},
    {"dayNumber", &CalendarWeekColumnRow::dayNumber},
    {"accessibleLabel", &CalendarWeekColumnRow::accessibleLabel},
    {"isToday", &CalendarWeekColumnRow::isToday},
    {"isSelected", &CalendarWeekColumnRow::isSelected},
    {"accessibleValue", &CalendarWeekColumnRow::accessibleValue},
    {"bandVisible", &CalendarWeekColumnRow::bandVisible},
    {"bandTop", &CalendarWeekColumnRow::bandTop},
    {"bandHeight", &CalendarWeekColumnRow::bandHeight},
    {"bandText", &CalendarWeekColumnRow::bandText},
};

// An event chip of a week column.
struct CalendarChipRow {
    QString id;
    QString title;
    QString time;  // the start, "9:00 AM"
    QColor fill;
    QColor dot;

    const QString& key() const { return id; }
    bool operator==(const CalendarChipRow&) const = default;
};

inline const RoleTable<CalendarChipRow> kCalendarChipRoles{
    {"title", &CalendarChipRow::title},
    {"time", &CalendarChipRow::time},
    {"fill", &CalendarChipRow::fill},
    {"dot", &CalendarChipRow::dot},
};

// An event of the side panel: a card of the selected day, or an upcoming row.
struct CalendarPanelEventRow {
    QString id;
    QString title;
    QString dateText;  // "Tue, Mar 4": upcoming rows only
    QString timeRange;
    QColor fill;
    QColor dot;
    // The first three attendees' avatars, then "+n" for the rest.
    QStringList avatarNames;
    QStringList avatarStyles;
    QStringList avatarURLs;
    QVariantList avatarAgents;
    QString overflowBadge;

    const QString& key() const { return id; }
    bool operator==(const CalendarPanelEventRow&) const = default;
};

inline const RoleTable<CalendarPanelEventRow> kCalendarPanelEventRoles{
    {"title", &CalendarPanelEventRow::title},
    {"dateText", &CalendarPanelEventRow::dateText},
    {"timeRange", &CalendarPanelEventRow::timeRange},
    {"fill", &CalendarPanelEventRow::fill},
    {"dot", &CalendarPanelEventRow::dot},
    {"avatarNames", &CalendarPanelEventRow::avatarNames},
    {"avatarStyles", &CalendarPanelEventRow::avatarStyles},
    {"avatarURLs", &CalendarPanelEventRow::avatarURLs},
    {"avatarAgents", &CalendarPanelEventRow::avatarAgents},
    {"overflowBadge", &CalendarPanelEventRow::overflowBadge},
};

class CalendarTabViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the calendar tab.")
    Q_PROPERTY(QString periodTitle READ periodTitle NOTIFY headerChanged)
    Q_PROPERTY(QString previousLabel READ previousLabel NOTIFY headerChanged)
    Q_PROPERTY(QString nextLabel READ nextLabel NOTIFY headerChanged)
    Q_PROPERTY(bool weekMode READ weekMode NOTIFY headerChanged)
    Q_PROPERTY(QStringList weekdaySymbols READ weekdaySymbols CONSTANT)
    Q_PROPERTY(QAbstractItemModel* monthCells READ monthCells CONSTANT)
    Q_PROPERTY(QAbstractItemModel* weekColumns READ weekColumns CONSTANT)
    // The one cell (column) of the grid (week) that Tab stops on: the selected day, else today,
    // else the displayed month's first day (the week's first day). The arrow keys walk from it.
    Q_PROPERTY(int keyboardCell READ keyboardCell NOTIFY headerChanged)
    Q_PROPERTY(int keyboardColumn READ keyboardColumn NOTIFY headerChanged)
    Q_PROPERTY(bool dayState READ dayState NOTIFY panelChanged)
    Q_PROPERTY(QString panelTitle READ panelTitle NOTIFY panelChanged)
    Q_PROPERTY(QString panelEmptyText READ panelEmptyText NOTIFY panelChanged)
    Q_PROPERTY(QAbstractItemModel* panelEvents READ panelEvents CONSTANT)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)
    Q_PROPERTY(NewEventSheetViewModel* sheet READ sheet CONSTANT)

  public:
    explicit CalendarTabViewModel(std::shared_ptr<WorkspaceCalendarStore> store,
                                  QObject* parent = nullptr);

    const CalendarTabState& state() const { return state_; }

    QString periodTitle() const;
    QString previousLabel() const;
    QString nextLabel() const;
    bool weekMode() const { return state_.mode == CalendarViewMode::week; }
    QStringList weekdaySymbols() const;
    KeyedRowsModel<CalendarDayCellRow>* monthCells() { return &cells_; }
    KeyedRowsModel<CalendarWeekColumnRow>* weekColumns() { return &columns_; }
    KeyedRowsModel<CalendarPanelEventRow>* panelEvents() { return &panel_; }
    int keyboardCell() const;
    int keyboardColumn() const;
    // Where an arrow key moves the keyboard from `place` in a grid of `columns` (7 for the month,
    // 7 in one row for the week): a day or a week along, staying at the edge of the grid.
    Q_INVOKABLE int placeAfterArrow(int place, int dx, int dy, bool week) const;
    KeyedRowsModel<CalendarChipRow>* weekChipModel(int place);
    bool dayState() const { return state_.selectedDay.has_value(); }
    QString panelTitle() const;
    QString panelEmptyText() const;
    bool sheetOpen() const { return state_.isNewEventPresented; }
    NewEventSheetViewModel* sheet() { return &sheet_; }

    // The tab came on screen: a fresh start each time the detail column builds it.
    Q_INVOKABLE void begin();
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();
    Q_INVOKABLE void today();
    Q_INVOKABLE void setWeekMode(bool week);
    Q_INVOKABLE void newEvent();
    // The month grid's cells by place: a click selects, a double click starts an event.
    Q_INVOKABLE void selectCell(int place);
    Q_INVOKABLE void createOnCell(int place);
    // The week's columns by place.
    Q_INVOKABLE QAbstractItemModel* weekChips(int place);
    Q_INVOKABLE void selectColumn(int place);
    // One change of a drag in a column, in its own points; then its end.
    Q_INVOKABLE void dragColumn(int place, double startY, double y, double dx, double dy,
                                double columnHeight);
    Q_INVOKABLE void endDrag(int place);
    // The side panel: pick an upcoming row, or go back to the upcoming list.
    Q_INVOKABLE void pickUpcoming(int row);
    Q_INVOKABLE void clearSelection();
    // The sheet went away (created, cancelled or dismissed).
    Q_INVOKABLE void sheetClosed();

  signals:
    void headerChanged();
    void panelChanged();
    void sheetChanged();

  private:
    struct Drag {
        int place = -1;
        std::optional<calendar_tab::MinuteRange> range;
        double columnHeight = 460;
    };

    void refresh();
    void refreshCells(const GregorianCalendar& calendar, Timestamp now);
    void refreshWeek(const GregorianCalendar& calendar, Timestamp now);
    void refreshColumns(const GregorianCalendar& calendar, Timestamp now);
    void refreshPanel(const GregorianCalendar& calendar);
    CalendarChipRow chip(const WorkspaceEvent& event, const std::string& zone) const;
    // Applies one navigation rule and redraws what it moved.
    template <typename Rule>
    void change(Rule rule);
    void openSheet();

    std::shared_ptr<WorkspaceCalendarStore> store_;
    CalendarTabState state_;
    std::vector<Timestamp> cellDays_;
    std::vector<Timestamp> weekDays_;
    std::vector<WorkspaceEvent> panelEvents_;
    Drag drag_;
    KeyedRowsModel<CalendarDayCellRow> cells_{kCalendarDayCellRoles};
    KeyedRowsModel<CalendarWeekColumnRow> columns_{kCalendarWeekColumnRoles};
    std::array<KeyedRowsModel<CalendarChipRow>*, 7> chips_{};  // children of the tab
    KeyedRowsModel<CalendarPanelEventRow> panel_{kCalendarPanelEventRoles};
    NewEventSheetViewModel sheet_;
    StoreBridge<WorkspaceStoreAspect> bridge_;  // last: released first
};

}  // namespace velnor
