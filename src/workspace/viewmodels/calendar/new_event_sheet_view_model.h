#pragma once

// The new-event sheet's form: title, day, start and end clock times and tint. It is seeded once
// per presentation from the tab's defaults and composes the event's instants when it creates.

#define VELNOR_CORE_HEADER "core/stores/workspace/calendar_tab_state.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_calendar_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

namespace velnor {

class NewEventSheetViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The calendar tab provides its sheet.")
    Q_PROPERTY(QString title READ title NOTIFY formChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY formChanged)
    // The picked day, and the month the day picker shows (month 0-11, as Qt's MonthGrid counts).
    Q_PROPERTY(int dayYear READ dayYear NOTIFY formChanged)
    Q_PROPERTY(int dayMonth READ dayMonth NOTIFY formChanged)
    Q_PROPERTY(int dayOfMonth READ dayOfMonth NOTIFY formChanged)
    Q_PROPERTY(QString dayText READ dayText NOTIFY formChanged)
    Q_PROPERTY(int pickerYear READ pickerYear NOTIFY formChanged)
    Q_PROPERTY(int pickerMonth READ pickerMonth NOTIFY formChanged)
    Q_PROPERTY(QString pickerTitle READ pickerTitle NOTIFY formChanged)
    Q_PROPERTY(int startHour READ startHour NOTIFY formChanged)
    Q_PROPERTY(int startMinute READ startMinute NOTIFY formChanged)
    Q_PROPERTY(int endHour READ endHour NOTIFY formChanged)
    Q_PROPERTY(int endMinute READ endMinute NOTIFY formChanged)
    // Said under the times while the end is not after the start: the event will end an hour
    // after it starts, and at what time. Empty otherwise.
    Q_PROPERTY(int tintIndex READ tintIndex NOTIFY formChanged)
    // The swatches: each tint's name and dot colour, in the tints' order.
    Q_PROPERTY(QStringList tintNames READ tintNames CONSTANT)
    // Each swatch's colour as a screen reader says it.
    Q_PROPERTY(QStringList tintTitles READ tintTitles CONSTANT)
    Q_PROPERTY(QVariantList tintDots READ tintDots CONSTANT)

  public:
    // The four clock wheels.
    enum class Wheel { StartHour, StartMinute, EndHour, EndMinute };
    Q_ENUM(Wheel)

    explicit NewEventSheetViewModel(std::shared_ptr<WorkspaceCalendarStore> store,
                                    QObject* parent = nullptr);

    // A fresh form seeded from the defaults; `onCreate` hears the new event's start.
    void present(Timestamp defaultDay, std::optional<Timestamp> defaultStart,
                 std::optional<Timestamp> defaultEnd, std::function<void(Timestamp)> onCreate);

    QString title() const { return title_; }
    bool canCreate() const;
    int dayYear() const;
    int dayMonth() const;
    int dayOfMonth() const;
    QString dayText() const;
    int pickerYear() const;
    int pickerMonth() const;
    QString pickerTitle() const;
    int startHour() const { return start_.hour; }
    int startMinute() const { return start_.minute; }
    int endHour() const { return end_.hour; }
    int endMinute() const { return end_.minute; }
    int tintIndex() const;
    QStringList tintNames() const;
    QStringList tintTitles() const;
    QVariantList tintDots() const;
    WorkspaceEvent::Tint tint() const { return tint_; }
    Timestamp day() const { return day_; }

    Q_INVOKABLE void setTitle(const QString& title);
    // month 0-11, as the day picker reports it.
    Q_INVOKABLE void pickDay(int year, int month, int day);
    // Arrow keys in the day picker: days forward or back; the picker follows the month.
    Q_INVOKABLE void moveDay(int days);
    Q_INVOKABLE void shiftPickerMonth(int months);
    Q_INVOKABLE void setStart(int hour, int minute);
    Q_INVOKABLE void setEnd(int hour, int minute);
    Q_INVOKABLE void setTintIndex(int index);
    // A wheel turned by `steps` (the mouse wheel's notches, a click above or below the value, an
    // arrow key, a drag): later values for positive steps, wrapping around the clock.
    Q_INVOKABLE void turn(Wheel wheel, int steps);
    int wheelValue(Wheel wheel) const;
    // Adds the event and tells the tab; false, and nothing added, for a blank title or when this
    // presentation already created (the field's Return and the sheet's Return in one press).
    Q_INVOKABLE bool create();

  signals:
    void formChanged();

  private:
    std::shared_ptr<WorkspaceCalendarStore> store_;
    GregorianCalendar calendar_ = GregorianCalendar::current();
    QString title_;
    Timestamp day_{};
    Timestamp pickerMonth_{};
    calendar_tab::ClockTime start_;
    calendar_tab::ClockTime end_;
    WorkspaceEvent::Tint tint_ = WorkspaceEvent::Tint::sky;
    bool created_ = false;
    std::function<void(Timestamp)> onCreate_;
};

}  // namespace velnor
