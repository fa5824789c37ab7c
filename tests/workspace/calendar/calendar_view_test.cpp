// The calendar tab on screen over the fixture workspace: both modes and the sheet drawn in the
// light and the dark appearance, and the whole road of a new event by pointer and keyboard: a
// drag in a week column opens the sheet, a typed title and one Return add exactly one event,
// which the week, the month grid and the side panel then show. A month cell draws as many chips
// as it has events, up to two, and counts the rest.
// First: the core headers, before Qt defines its keywords.
#include "core/stores/workspace/workspace_store_calendar_access.h"
#include "tests/workspace/calendar/calendar_test_support.h"
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include <QAccessible>

#include <QCoreApplication>
#include <QDate>
#include <QFont>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/shown_view.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/viewmodels/calendar/calendar_tab_view_model.h"
#include "workspace/viewmodels/calendar/event_chip_picture.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::save;

struct CalendarRenders : testing_workspace::WorkspaceStoreFixture {
    testing_calendar::ScopedNewYork zone;
    std::shared_ptr<WorkspaceStore> store = makeStore();
    CalendarTabViewModel tab{std::make_shared<WorkspaceStoreCalendarAccess>(store)};

    QVariantMap properties() { return {{"viewModel", QVariant::fromValue(&tab)}}; }

    // By the visual tree: delegates and loaded pages are items of their parents.
    static QQuickItem* named(QQuickItem& root, const QString& name) {
        if (root.objectName() == name)
            return &root;
        for (auto* child : root.childItems())
            if (auto* found = named(*child, name))
                return found;
        return nullptr;
    }
    // The new-event sheet has finished its opening transition (a popup is "opened" only then).
    static bool sheetOpened(QQuickItem& root) {
        for (QObject* child : root.findChildren<QObject*>())
            if (child->inherits("QQuickPopup") && child->property("opened").toBool())
                return true;
        return false;
    }
    std::size_t eventsTitled(const std::string& title) const {
        std::size_t count = 0;
        for (const auto& event : WorkspaceCalendar::decode(store->state().calendarEvents))
            count += event.title == title ? 1 : 0;
        return count;
    }
};

TEST_F(CalendarRenders, MonthWeekAndSheetInLightAndDark) {
    for (const bool dark : {false, true}) {
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        // In the application the tab lies on the detail column's panel.
        const auto onPanel = [dark](QQuickItem& item) {
            item.window()->setColor(dark ? QColor::fromRgbF(0.141f, 0.145f, 0.161f) : Qt::white);
        };
        save(capture(dark, "qml/calendar/CalendarTabView.qml", properties(), {1200, 900}, onPanel),
             "calendar-month" + suffix);
        save(capture(dark, "qml/calendar/CalendarTabView.qml", properties(), {1200, 900},
                     [&](QQuickItem& item) {
                         onPanel(item);
                         tab.setWeekMode(true);
                         tab.pickUpcoming(0);
                     }),
             "calendar-week" + suffix);
        save(capture(
                 dark, "qml/calendar/CalendarTabView.qml", properties(), {1200, 900},
                 [&](QQuickItem& item) {
                     onPanel(item);
                     tab.newEvent();
                 },
                 [&](QQuickWindow& window, QQuickItem& root) {
                     ASSERT_TRUE(QTest::qWaitFor([&] { return bool(tab.sheetOpen()); }));
                     ASSERT_TRUE(QTest::qWaitFor([&] { return sheetOpened(root); }));
                     // The sheet is opaque: no chip of the month shows through it.
                     int cards = 0;
                     std::vector<QQuickItem*> pending{window.contentItem()};
                     while (!pending.empty()) {
                         QQuickItem* at = pending.back();
                         pending.pop_back();
                         if (at->property("fillOpacity").isValid() && at->isVisible()) {
                             ++cards;
                             for (QQuickItem* part : at->childItems())
                                 if (part->inherits("QQuickRectangle")) {
                                     EXPECT_EQ(part->property("color").value<QColor>().alphaF(),
                                               1.0);
                                 }
                         }
                         for (QQuickItem* child : at->childItems())
                             pending.push_back(child);
                     }
                     EXPECT_GE(cards, 1) << "the sheet's card";
                 }),
             "calendar-sheet" + suffix);
        tab.sheetClosed();
    }
}

// The header's own fills, as drawn: New event on its near-black in both appearances, the chosen
// mode a white capsule on a shadow that the other segment does not cast.
TEST_F(CalendarRenders, TheHeaderDrawsNewEventAndTheChosenModeInTheirOwnFills) {
    for (const bool dark : {false, true}) {
        QRectF newEvent, mode;
        const QImage image = capture(
            dark, "qml/calendar/CalendarTabView.qml", properties(), {1200, 900},
            [dark](QQuickItem& item) {
                item.window()->setColor(dark ? QColor::fromRgbF(0.141f, 0.145f, 0.161f)
                                             : Qt::white);
            },
            [&](QQuickWindow&, QQuickItem& root) {
                const auto sceneRect = [&](const char* name) {
                    auto* item = named(root, QString::fromUtf8(name));
                    return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                                : QRectF();
                };
                newEvent = sceneRect("calendar-new-event");
                mode = sceneRect("calendar-mode");
            });
        ASSERT_FALSE(newEvent.isEmpty());
        ASSERT_FALSE(mode.isEmpty());
        const qreal ratio = image.devicePixelRatio();
        const auto pixel = [&](qreal x, qreal y) {
            return QColor(image.pixel((QPointF(x, y) * ratio).toPoint()));
        };
        const QColor fill = pixel(newEvent.left() + 8, newEvent.center().y());
        EXPECT_NEAR(fill.redF(), 0.19, 0.01) << fill.name().toStdString();
        EXPECT_NEAR(fill.greenF(), 0.18, 0.01) << fill.name().toStdString();
        EXPECT_NEAR(fill.blueF(), 0.19, 0.01) << fill.name().toStdString();
        EXPECT_EQ(newEvent.height(), 36);

        // Month is chosen: its capsule is white; just under it (inside the 3-point track
        // margin) its shadow darkens the track, which stays plain under Week.
        const qreal y = mode.bottom() - 2;
        const QColor month = pixel(mode.left() + 3 + 9, mode.center().y());
        EXPECT_EQ(month, QColor(Qt::white)) << month.name().toStdString();
        const QColor underMonth = pixel(mode.left() + 3 + 20, y);
        const QColor underWeek = pixel(mode.right() - 3 - 20, y);
        EXPECT_LT(underMonth.lightness() + 2, underWeek.lightness())
            << underMonth.name().toStdString() << " " << underWeek.name().toStdString();
    }
}

// In the dark appearance: a hovered cell or column darkens with black (3.5 % and 3 %), the drag
// band keeps its one blue, and the side panel's clear button is on frost, not the raised fill.
TEST_F(CalendarRenders, HoverFillsTheDragBandAndTheClearButtonInTheDark) {
    const auto colorOf = [](QQuickItem* item, const char* property) {
        return item ? item->property(property).value<QColor>() : QColor();
    };
    QColor cellHover, clearFill;
    capture(
        true, "qml/calendar/CalendarTabView.qml", properties(), {1200, 900},
        [&](QQuickItem&) { tab.pickUpcoming(0); },
        [&](QQuickWindow&, QQuickItem& root) {
            cellHover = colorOf(named(root, QStringLiteral("calendar-cell:0")), "highlightedFill");
            clearFill =
                colorOf(named(root, QStringLiteral("calendar-clear-selection")), "fillColor");
        });
    ASSERT_TRUE(cellHover.isValid() && clearFill.isValid());
    EXPECT_EQ(cellHover.lightness(), 0);
    EXPECT_NEAR(cellHover.alphaF(), 0.035, 0.003);
    EXPECT_NEAR(clearFill.alphaF(), 0.85, 0.003);

    QColor columnHover, band;
    capture(
        true, "qml/calendar/CalendarTabView.qml", properties(), {1200, 900},
        [&](QQuickItem&) { tab.setWeekMode(true); },
        [&](QQuickWindow&, QQuickItem& root) {
            columnHover =
                colorOf(named(root, QStringLiteral("calendar-column:0")), "highlightedFill");
            band = colorOf(named(root, QStringLiteral("calendar-drag-band")), "accent");
        });
    ASSERT_TRUE(columnHover.isValid() && band.isValid());
    EXPECT_EQ(columnHover.lightness(), 0);
    EXPECT_NEAR(columnHover.alphaF(), 0.03, 0.003);
    EXPECT_NEAR(band.redF(), 0.24, 0.003);
    EXPECT_NEAR(band.greenF(), 0.44, 0.003);
    EXPECT_NEAR(band.blueF(), 0.90, 0.003);
}

// A day draws one chip for each of its first two events and counts the rest under them: a day
// with one event has one chip, a day with exactly two has no count. A busy cell ends one stack
// spacing (8) below its count. Each redraw asks the store for every cell's day. Its cell answers
// a click and a double click, and held down, by the pointer or by Space, it keeps its size,
// opacity and fill.
TEST_F(CalendarRenders, AMonthCellDrawsItsFirstTwoEventsAndAnswersThePointer) {
    testing_render::SteppedAnimations animations;
    const auto calendar = GregorianCalendar::current();
    const auto at = [&](int day, int hour) { return *calendar.compose(2026, 3, day, hour, 0); };
    auto events = std::make_shared<testing_calendar::FakeCalendarStore>();
    events->now = at(15, 9);
    struct Case {
        int day;
        std::vector<std::string> titles;  // by start
        std::string overflow;
    };
    const std::vector<Case> cases{{10, {}, ""},
                                  {11, {"One"}, ""},
                                  {12, {"First", "Second"}, ""},
                                  {13, {"First", "Second", "Third"}, "+1 more"}};
    for (const auto& c : cases)
        for (std::size_t i = 0; i < c.titles.size(); ++i)
            events->events.push_back(testing_calendar::event(at(c.day, 9 + int(i)), c.titles[i]));
    CalendarTabViewModel month(events);
    testing_render::ShownView view("qml/calendar/CalendarMonthGrid.qml",
                                   {{"viewModel", QVariant::fromValue(&month)}}, {1000, 900});
    ASSERT_NE(view.root, nullptr);
    ASSERT_EQ(month.periodTitle(), "March 2026");  // it starts on a Sunday: day n is cell n - 1
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        auto* cell = view.find("calendar-cell:" + std::to_string(c.day - 1));
        ASSERT_NE(cell, nullptr);
        std::vector<std::string> chips;
        QStringList texts;
        for (QQuickItem* item : testing_render::itemTree(cell)) {
            if (!item->isVisible())
                continue;
            if (auto* chip = qobject_cast<EventChipPicture*>(item))
                chips.push_back(chip->title().toStdString());
            else if (item->inherits("QQuickText"))
                texts << item->property("text").toString();
        }
        const std::vector<std::string> shown(
            c.titles.begin(), c.titles.begin() + std::min<std::size_t>(2, c.titles.size()));
        EXPECT_EQ(chips, shown);
        EXPECT_EQ(texts.filter("more").join("").toStdString(), c.overflow);
    }
    {
        auto* busy = view.find("calendar-cell:12");
        ASSERT_NE(busy, nullptr);
        QQuickItem* count = nullptr;
        for (QQuickItem* item : testing_render::itemTree(busy))
            if (item->isVisible() && item->inherits("QQuickText") &&
                item->property("text").toString().contains("more"))
                count = item;
        ASSERT_NE(count, nullptr);
        const qreal below = count->mapToItem(busy, QPointF(0, count->height())).y();
        EXPECT_GT(busy->height(), 112);
        EXPECT_NEAR(busy->height(), below + 8, 0.01);
        // An empty day of the same week is 112 tall, at the middle of the busy one.
        auto* empty = view.find("calendar-cell:7");
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->height(), 112);
        EXPECT_NEAR(empty->y() + empty->height() / 2, busy->y() + busy->height() / 2, 0.01);
        // The line over the week's top runs at the top of its tallest cell.
        for (auto* at : {empty, busy}) {
            QQuickItem* line = nullptr;
            for (QQuickItem* item : at->childItems())
                if (item->objectName() == "calendar-week-line")
                    line = item;
            ASSERT_NE(line, nullptr);
            EXPECT_NEAR(line->mapToItem(busy, QPointF(0, 0)).y(), 0, 0.01);
        }
        save(view.window.grabWindow(), "calendar-busy-month-row");
    }

    // A change of the store's events: every cell's day is asked for again, and the new event
    // is drawn in its cell.
    events->dayQueries.clear();
    events->events.push_back(testing_calendar::event(at(10, 14), "Late"));
    events->changed();
    std::set<double> asked;
    for (const auto& [day, times] : events->dayQueries)
        asked.insert(static_cast<double>(millisSinceEpoch(day)));
    for (const auto& row : month.monthCells()->rows())
        EXPECT_TRUE(asked.contains(row.dayMillis)) << row.place;
    bool drawn = false;
    for (QQuickItem* item : testing_render::itemTree(view.find("calendar-cell:9")))
        if (auto* chip = qobject_cast<EventChipPicture*>(item))
            drawn = drawn || (chip->isVisible() && chip->title() == "Late");
    EXPECT_TRUE(drawn);

    // Held by Space, away from the pointer, a cell that is not selected keeps its clear fill.
    QTest::mouseMove(&view.window, QPoint(view.window.width() - 2, view.window.height() - 2));
    auto* held = view.find("calendar-cell:5");
    ASSERT_NE(held, nullptr);
    held->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyPress(&view.window, Qt::Key_Space);
    EXPECT_TRUE(held->property("pressed").toBool());
    EXPECT_EQ(held->property("fillColor").value<QColor>().alpha(), 0);
    EXPECT_EQ(held->scale(), 1);
    QTest::keyRelease(&view.window, Qt::Key_Space);
    EXPECT_TRUE(month.monthCells()->rows()[5].isSelected);
    EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(view.window, *view.find("calendar-cell:6"),
                                                      animations.driver));

    // By the pointer: a click selects its day, a double click starts an event on it.
    view.click(view.find("calendar-cell:19"));
    EXPECT_TRUE(month.monthCells()->rows()[19].isSelected);
    EXPECT_FALSE(month.sheetOpen());
    auto* cell = view.find("calendar-cell:22");
    QTest::mouseDClick(&view.window, Qt::LeftButton, {},
                       cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2)).toPoint());
    ASSERT_TRUE(month.sheetOpen());
    EXPECT_EQ(month.sheet()->day(), at(23, 0));
    month.sheetClosed();
}

TEST_F(CalendarRenders, DragTypeAndOneReturnAddOneEventEverywhere) {
    capture(
        false, "qml/calendar/CalendarTabView.qml", properties(), {1200, 900},
        [&](QQuickItem&) { tab.setWeekMode(true); },
        [&](QQuickWindow& window, QQuickItem& root) {
            window.requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            auto* column = named(root, QStringLiteral("calendar-column:4"));
            ASSERT_NE(column, nullptr);
            // From the 10:00 slot down to the 11:00 slot, in small steps.
            const auto point = [&](double y) {
                return column->mapToScene(QPointF(column->width() / 2, y)).toPoint();
            };
            const double slot = (column->height() - 64) / 24;
            QTest::mousePress(&window, Qt::LeftButton, {}, point(64 + 4 * slot + 2));
            // Moves reach the scene once per frame: one frame for each step.
            for (int step = 1; step <= 8; ++step) {
                QTest::mouseMove(&window, point(64 + 4 * slot + 2 + step * slot / 4));
                QTest::qWait(20);
            }
            QTest::mouseRelease(&window, Qt::LeftButton, {}, point(64 + 6 * slot + 2));
            ASSERT_TRUE(tab.sheetOpen());
            EXPECT_EQ(tab.sheet()->startHour(), 10);
            EXPECT_EQ(tab.sheet()->endHour(), 11);
            EXPECT_EQ(tab.sheet()->endMinute(), 30);

            ASSERT_TRUE(QTest::qWaitFor([&] {
                return bool(window.activeFocusItem() &&
                            window.activeFocusItem()->objectName() == "input-field-text");
            }));
            for (const char key : std::string("Roadmap"))
                QTest::keyClick(&window, key);
            QTest::keyClick(&window, Qt::Key_Return);
            EXPECT_EQ(eventsTitled("Roadmap"), 1u);
            ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!tab.sheetOpen()); }));

            const auto day = *tab.state().selectedDay;
            bool inWeek = false;
            for (int place = 0; place < 7; ++place)
                for (const auto& chip : tab.weekChipModel(place)->rows())
                    inWeek = inWeek || chip.title == "Roadmap";
            EXPECT_TRUE(inWeek);
            bool inPanel = false;
            for (const auto& row : tab.panelEvents()->rows())
                inPanel = inPanel || row.title == "Roadmap";
            EXPECT_TRUE(inPanel);
            tab.setWeekMode(false);
            bool inGrid = false;
            for (const auto& cell : tab.monthCells()->rows())
                inGrid = inGrid || (cell.dayMillis == static_cast<double>(millisSinceEpoch(day)) &&
                                    (cell.chip1Title == "Roadmap" || cell.chip2Title == "Roadmap" ||
                                     !cell.overflowText.isEmpty()));
            EXPECT_TRUE(inGrid);
            EXPECT_NE(named(root, QStringLiteral("calendar-month-grid")), nullptr);
        });
}

TEST_F(CalendarRenders, HeaderAndPanelWorkByKeyboard) {
    capture(
        false, "qml/calendar/CalendarTabView.qml", properties(), {1200, 900}, {},
        [&](QQuickWindow& window, QQuickItem& root) {
            window.requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            const auto tabTo = [&](const QString& name) {
                for (int i = 0; i < 80; ++i) {
                    if (window.activeFocusItem() && window.activeFocusItem()->objectName() == name)
                        return true;
                    QTest::keyClick(&window, Qt::Key_Tab);
                }
                return false;
            };
            const QString month = tab.periodTitle();
            ASSERT_TRUE(tabTo(QStringLiteral("calendar-next")));
            QTest::keyClick(&window, Qt::Key_Return);
            EXPECT_NE(tab.periodTitle(), month);
            ASSERT_TRUE(tabTo(QStringLiteral("calendar-today")));
            QTest::keyClick(&window, Qt::Key_Space);
            EXPECT_EQ(tab.periodTitle(), month);
            ASSERT_TRUE(tab.dayState());
            ASSERT_TRUE(tabTo(QStringLiteral("calendar-clear-selection")));
            QTest::keyClick(&window, Qt::Key_Return);
            EXPECT_FALSE(tab.dayState());
            ASSERT_TRUE(tabTo(QStringLiteral("calendar-panel-event:0")));
            QTest::keyClick(&window, Qt::Key_Return);
            EXPECT_TRUE(tab.dayState());
            // The grid's one stop is the selected day; the arrows walk to another.
            const int picked = tab.keyboardCell();
            ASSERT_TRUE(tabTo(QStringLiteral("calendar-cell:%1").arg(picked)));
            const int target = picked >= 7 ? picked - 7 : picked + 7;
            QTest::keyClick(&window, picked >= 7 ? Qt::Key_Up : Qt::Key_Down);
            QTest::keyClick(&window, Qt::Key_Return);
            EXPECT_TRUE(tab.monthCells()->rows()[static_cast<std::size_t>(target)].isSelected);

            ASSERT_TRUE(tabTo(QStringLiteral("calendar-new-event")));
            QTest::keyClick(&window, Qt::Key_Return);
            ASSERT_TRUE(tab.sheetOpen());
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return bool(window.activeFocusItem() &&
                            window.activeFocusItem()->objectName() == "input-field-text");
            }));
            QTest::keyClick(&window, Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!tab.sheetOpen()); }));
            EXPECT_NE(named(root, QStringLiteral("calendar-side-panel")), nullptr);
        });
}

// The month grid and the week are one Tab stop each: a round of Tab through the whole tab meets
// one day, the selected one (else today); the arrow keys walk the days from it, stopping at the
// grid's edge, and Return selects the day they reached. The sheet's stops all have a name.
TEST_F(CalendarRenders, TheGridAndTheWeekAreOneTabStopWalkedByArrows) {
    QAccessible::setActive(true);  // a screen reader that is on before the tab is made
    capture(false, "qml/calendar/CalendarTabView.qml", properties(), {1200, 900}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                const auto focused = [&] {
                    return window.activeFocusItem() ? window.activeFocusItem()->objectName()
                                                    : QString();
                };
                // The distinct names starting with `prefix` that Tab meets in `presses`.
                const auto stopsOf = [&](const QString& prefix, int presses) {
                    std::set<QString> days;
                    for (int i = 0; i < presses; ++i) {
                        QTest::keyClick(&window, Qt::Key_Tab);
                        if (focused().startsWith(prefix))
                            days.insert(focused());
                    }
                    return days;
                };
                const auto tabTo = [&](const QString& name) {
                    for (int i = 0; i < 80 && focused() != name; ++i)
                        QTest::keyClick(&window, Qt::Key_Tab);
                    return focused() == name;
                };
                const int today = tab.keyboardCell();
                ASSERT_TRUE(tab.monthCells()->rows()[static_cast<std::size_t>(today)].isToday);
                EXPECT_EQ(stopsOf(QStringLiteral("calendar-cell:"), 80),
                          std::set<QString>{QStringLiteral("calendar-cell:%1").arg(today)});

                // From today: a day on, a week down, back a day, up a week: today again; Return
                // selects where the arrows are.
                ASSERT_TRUE(tabTo(QStringLiteral("calendar-cell:%1").arg(today)));
                const std::pair<Qt::Key, int> walk[] = {
                    {Qt::Key_Right, 1}, {Qt::Key_Down, 7}, {Qt::Key_Left, -1}, {Qt::Key_Up, -7}};
                int at = today;
                for (const auto& [key, step] : walk) {
                    QTest::keyClick(&window, key);
                    if (at + step >= 0 && at + step < 42)
                        at += step;
                    EXPECT_EQ(focused(), QStringLiteral("calendar-cell:%1").arg(at));
                }
                QTest::keyClick(&window, Qt::Key_Right);
                QTest::keyClick(&window, Qt::Key_Return);
                const int chosen = std::min(today + 1, 41);
                EXPECT_TRUE(tab.monthCells()->rows()[static_cast<std::size_t>(chosen)].isSelected);
                EXPECT_EQ(tab.keyboardCell(), chosen);
                // At the grid's corner the arrows stay.
                auto* first = named(root, QStringLiteral("calendar-cell:0"));
                ASSERT_NE(first, nullptr);
                first->forceActiveFocus(Qt::TabFocusReason);
                QTest::keyClick(&window, Qt::Key_Left);
                QTest::keyClick(&window, Qt::Key_Up);
                EXPECT_EQ(focused(), QStringLiteral("calendar-cell:0"));

                // The week: one stop, on the selected day; Right walks to the next column.
                tab.setWeekMode(true);
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    return bool(named(root, QStringLiteral("calendar-column:0")) != nullptr);
                }));
                const int column = tab.keyboardColumn();
                EXPECT_EQ(stopsOf(QStringLiteral("calendar-column:"), 60),
                          std::set<QString>{QStringLiteral("calendar-column:%1").arg(column)});
                ASSERT_TRUE(tabTo(QStringLiteral("calendar-column:%1").arg(column)));
                QTest::keyClick(&window, column < 6 ? Qt::Key_Right : Qt::Key_Left);
                EXPECT_EQ(
                    focused(),
                    QStringLiteral("calendar-column:%1").arg(column < 6 ? column + 1 : column - 1));
                // And the other arrow walks back.
                QTest::keyClick(&window, column < 6 ? Qt::Key_Left : Qt::Key_Right);
                EXPECT_EQ(focused(), QStringLiteral("calendar-column:%1").arg(column));

                // Every stop of the sheet is heard by a name.
                ASSERT_TRUE(tabTo(QStringLiteral("calendar-new-event")));
                QTest::keyClick(&window, Qt::Key_Return);
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return bool(focused() == QStringLiteral("input-field-text")); }));
                std::set<QQuickItem*> stops;
                for (int i = 0; i < 16; ++i) {
                    QQuickItem* item = window.activeFocusItem();
                    ASSERT_NE(item, nullptr);
                    if (stops.insert(item).second) {
                        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
                        EXPECT_FALSE(face == nullptr || face->text(QAccessible::Name).isEmpty())
                            << "a stop of the sheet has no name: "
                            << item->objectName().toStdString() << " ("
                            << item->metaObject()->className() << ")";
                    }
                    QTest::keyClick(&window, Qt::Key_Tab);
                }
                EXPECT_GE(stops.size(), 9u);  // the colour swatches take no focus
                QTest::keyClick(&window, Qt::Key_Escape);
                ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!tab.sheetOpen()); }));
            });
    QAccessible::setActive(false);
}

// The Month/Week switch is two plain buttons, a Tab stop each, that Return and Space press and a
// press leaves at their size; each is heard by its title, "Selected" or "Not selected" and the
// selected state, inside no tab list and no named group. The period title is plain text.
TEST_F(CalendarRenders, TheModeSwitchIsTwoPlainButtonsAndThePeriodPlainText) {
    testing_render::SteppedAnimations animations;
    QAccessible::setActive(true);
    capture(
        false, "qml/calendar/CalendarTabView.qml", properties(), {1200, 900}, {},
        [&](QQuickWindow& window, QQuickItem& root) {
            window.requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            auto* month = named(root, QStringLiteral("calendar-mode-month"));
            auto* week = named(root, QStringLiteral("calendar-mode-week"));
            auto* title = named(root, QStringLiteral("calendar-period-title"));
            ASSERT_TRUE(month && week && title);

            QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(title);
            ASSERT_NE(heard, nullptr);
            EXPECT_EQ(heard->role(), QAccessible::StaticText) << "no heading";
            EXPECT_EQ(heard->text(QAccessible::Name), tab.periodTitle());

            const auto says = [&](QQuickItem* segment, const char* name, bool chosen) {
                SCOPED_TRACE(name);
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(segment);
                ASSERT_NE(face, nullptr);
                EXPECT_EQ(face->role(), QAccessible::Button);
                EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(name));
                EXPECT_EQ(face->text(QAccessible::Description),
                          chosen ? QStringLiteral("Selected") : QStringLiteral("Not selected"));
                EXPECT_EQ(bool(face->state().selected), chosen);
                for (QAccessibleInterface* up = face->parent(); up; up = up->parent()) {
                    EXPECT_NE(up->role(), QAccessible::PageTabList);
                    EXPECT_NE(up->text(QAccessible::Name), QStringLiteral("Calendar mode"));
                    if (up->role() == QAccessible::Window)
                        break;
                }
            };
            says(month, "Month", true);
            says(week, "Week", false);

            // By keyboard: Month, then Week one Tab on; Space takes Week, Return on Month goes
            // back; the arrows choose nothing.
            const auto focused = [&] {
                return window.activeFocusItem() ? window.activeFocusItem()->objectName()
                                                : QString();
            };
            for (int i = 0; i < 40 && focused() != month->objectName(); ++i)
                QTest::keyClick(&window, Qt::Key_Tab);
            ASSERT_EQ(focused(), month->objectName());
            QTest::keyClick(&window, Qt::Key_Right);
            EXPECT_FALSE(tab.weekMode());
            QTest::keyClick(&window, Qt::Key_Tab);
            ASSERT_EQ(focused(), week->objectName());
            save(window.grabWindow(), "calendar-mode-focused");
            QTest::keyClick(&window, Qt::Key_Space);
            EXPECT_TRUE(tab.weekMode());
            says(week, "Week", true);
            says(month, "Month", false);
            QTest::keyClick(&window, Qt::Key_Backtab);
            ASSERT_EQ(focused(), month->objectName());
            QTest::keyClick(&window, Qt::Key_Return);
            EXPECT_FALSE(tab.weekMode());
            // Pressing the chosen segment changes nothing.
            QTest::keyClick(&window, Qt::Key_Return);
            EXPECT_FALSE(tab.weekMode());

            // Held down, a segment keeps its size; let go, it chooses.
            EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(window, *week, animations.driver));
            EXPECT_TRUE(tab.weekMode());
        });
    QAccessible::setActive(false);
}

// Increased contrast changes neither Today's hairline rim (black at 7 %, white at 13.3 % in the
// dark) nor the switch's track, which has no border.
TEST_F(CalendarRenders, IncreasedContrastKeepsTodaysHairlineAndTheSwitchUnbordered) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        testing_render::ShownView view("qml/calendar/CalendarTabView.qml", properties(),
                                       {1200, 900});
        ASSERT_NE(view.root, nullptr);
        view.appearance.setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        view.appearance.setIncreasedContrastOverride(QStringLiteral("on"));
        ASSERT_TRUE(view.appearance.increasedContrast());
        view.window.setColor(dark ? QColor::fromRgbF(0.141f, 0.145f, 0.161f) : Qt::white);
        const auto border = [](QQuickItem* rectangle) {
            return rectangle ? rectangle->property("border").value<QObject*>() : nullptr;
        };
        auto* today = view.find("calendar-today");
        ASSERT_NE(today, nullptr);
        QObject* rim = border(today->property("background").value<QQuickItem*>());
        ASSERT_NE(rim, nullptr);
        EXPECT_EQ(rim->property("width").toReal(), 1);
        const QColor ink = rim->property("color").value<QColor>();
        EXPECT_EQ(ink.lightness(), dark ? 255 : 0) << ink.name(QColor::HexArgb).toStdString();
        EXPECT_NEAR(ink.alphaF(), dark ? 0.133 : 0.07, 0.003);
        // The track's top edge, above the segments' 3-point inset, is its faint fill on the
        // panel: no line in the text colour runs round it.
        auto* track = view.find("calendar-mode");
        ASSERT_NE(track, nullptr);
        // The software renderer redraws a layered button's picture on the frame after the
        // appearance changed: the second picture is the one to read.
        view.window.grabWindow();
        const QImage image = view.window.grabWindow();
        const qreal ratio = image.devicePixelRatio();
        const QPointF top = track->mapToScene(QPointF(track->width() / 2, 0.5)) * ratio;
        const QColor edge = image.pixelColor(int(top.x()), int(top.y()));
        const QColor panel = view.window.color();
        EXPECT_LT(std::abs(edge.lightness() - panel.lightness()), 40)
            << edge.name().toStdString() << " on " << panel.name().toStdString();
        save(image, QStringLiteral("calendar-increased-contrast") + (dark ? "-dark" : "-light"));
    }
}

// The time wheels answer the mouse wheel, a click above or below the value and the arrow keys; the
// keys stay with the wheel, never moving the date grid behind it.
TEST_F(CalendarRenders, TheTimeWheelsTurnByWheelClickAndKeys) {
    capture(
        false, "qml/calendar/CalendarTabView.qml", properties(), {1200, 900},
        // Opened once the tab is built: building it starts the tab afresh.
        [&](QQuickItem&) { tab.newEvent(); },
        [&](QQuickWindow& window, QQuickItem& root) {
            window.requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            ASSERT_TRUE(QTest::qWaitFor([&] { return bool(tab.sheetOpen()); }));
            auto& form = *tab.sheet();
            const auto day = form.day();
            QQuickItem* hour = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return bool((hour = named(*window.contentItem(), QStringLiteral("new-event-start-hour"))) &&
                            hour->isVisible());
            }));
            ASSERT_TRUE(QTest::qWaitFor([&] { return sheetOpened(root); }));
            const auto at = [&](QQuickItem* item, double fy) {
                return item->mapToScene(QPointF(item->width() / 2, item->height() * fy)).toPoint();
            };
            ASSERT_EQ(form.startHour(), 10);

            // Two notches rolled down, then one up: a later hour by one.
            for (const int delta : {-120, -120, 120}) {
                const QPointF local = at(hour, 0.5);
                QWheelEvent wheel(local, window.mapToGlobal(local), {}, QPoint(0, delta),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(&window, &wheel);
            }
            EXPECT_EQ(form.startHour(), 11);
            // A click on the value below takes it, one above goes back; the click gives the wheel
            // the keyboard.
            QTest::mouseClick(&window, Qt::LeftButton, {}, at(hour, 0.85));
            EXPECT_EQ(form.startHour(), 12);
            QTest::mouseClick(&window, Qt::LeftButton, {}, at(hour, 0.15));
            EXPECT_EQ(form.startHour(), 11);
            ASSERT_TRUE(QTest::qWaitFor([&] { return bool(hour->hasActiveFocus()); }));
            for (const auto key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Left,
                                   Qt::Key_Right, Qt::Key_PageDown})
                QTest::keyClick(&window, key);
            EXPECT_EQ(form.startHour(), 22);
            EXPECT_EQ(form.day(), day) << "the arrow keys moved the date behind the wheel";
            QTest::keyClick(&window, Qt::Key_PageUp);
            EXPECT_EQ(form.startHour(), 12);

            // The end hour, by keyboard from the start's minute: from 11:00, twelve hours later.
            QTest::keyClick(&window, Qt::Key_Tab);
            QTest::keyClick(&window, Qt::Key_Tab);
            auto* endHour = named(*window.contentItem(), QStringLiteral("new-event-end-hour"));
            ASSERT_NE(endHour, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return bool(endHour->hasActiveFocus()); }));
            ASSERT_EQ(form.endHour(), 11);
            for (int i = 0; i < 12; ++i)
                QTest::keyClick(&window, Qt::Key_Down);
            EXPECT_EQ(form.endHour(), 23);
            EXPECT_EQ(form.day(), day);
        });
    tab.sheetClosed();
}

// The sheet's day picker, reached by Tab, takes every key it handles: Left and Right a day, Up and
// Down a week, Page Up into the month before, Page Down four weeks on; the month it shows follows
// the day. Each key is pressed from a day whose move crosses no edge the others do not.
TEST_F(CalendarRenders, TheSheetsDayPickerMovesByEachOfItsKeys) {
    capture(
        false, "qml/calendar/CalendarTabView.qml", properties(), {1200, 900},
        [&](QQuickItem&) { tab.newEvent(); },
        [&](QQuickWindow& window, QQuickItem& root) {
            window.requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            ASSERT_TRUE(QTest::qWaitFor([&] { return sheetOpened(root); }));
            auto& form = *tab.sheet();
            const auto focused = [&] {
                return window.activeFocusItem() ? window.activeFocusItem()->objectName()
                                                : QString();
            };
            for (int i = 0; i < 12 && focused() != QStringLiteral("new-event-day"); ++i)
                QTest::keyClick(&window, Qt::Key_Tab);
            ASSERT_EQ(focused(), QStringLiteral("new-event-day"));
            const auto picked = [&] {
                return QDate(form.dayYear(), form.dayMonth() + 1, form.dayOfMonth());
            };
            const auto shown = [&] { return QDate(form.pickerYear(), form.pickerMonth() + 1, 1); };
            const struct {
                Qt::Key key;
                const char* name;
                QDate from;
                QDate to;
            } cases[] = {
                {Qt::Key_Left, "Left", {2026, 3, 15}, {2026, 3, 14}},
                {Qt::Key_Right, "Right", {2026, 3, 15}, {2026, 3, 16}},
                {Qt::Key_Up, "Up", {2026, 3, 15}, {2026, 3, 8}},
                {Qt::Key_Down, "Down", {2026, 3, 15}, {2026, 3, 22}},
                {Qt::Key_Up, "Up across a month", {2026, 3, 3}, {2026, 2, 24}},
                {Qt::Key_PageUp, "Page Up", {2026, 3, 15}, {2026, 2, 15}},
                {Qt::Key_PageUp, "Page Up from a month's last day", {2026, 3, 31}, {2026, 2, 28}},
                {Qt::Key_PageDown, "Page Down", {2026, 3, 15}, {2026, 4, 12}},
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                form.pickDay(c.from.year(), c.from.month() - 1, c.from.day());
                ASSERT_EQ(picked(), c.from);
                QTest::keyClick(&window, c.key);
                EXPECT_EQ(picked(), c.to);
                EXPECT_EQ(shown(), QDate(c.to.year(), c.to.month(), 1));
                EXPECT_EQ(focused(), QStringLiteral("new-event-day"));
            }
            // A click on a day picks it and gives the picker the keyboard.
            auto* title = named(*window.contentItem(), QStringLiteral("new-event-title"));
            ASSERT_NE(title, nullptr);
            title->forceActiveFocus();
            QQuickItem* twentieth = nullptr;
            std::vector<QQuickItem*> texts;
            const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
                if (item->inherits("QQuickText") && item->property("text").toString() == "20" &&
                    item->isVisible())
                    texts.push_back(item);
                for (auto* child : item->childItems())
                    walk(child);
            };
            walk(named(*window.contentItem(), QStringLiteral("new-event-day")));
            ASSERT_FALSE(texts.empty());
            twentieth = texts.front();
            QTest::mouseClick(&window, Qt::LeftButton, {},
                              twentieth->mapToScene({twentieth->width() / 2,
                                                     twentieth->height() / 2})
                                  .toPoint());
            EXPECT_EQ(form.dayOfMonth(), 20);
            EXPECT_EQ(focused(), QStringLiteral("new-event-day"));

            // Return and Enter on the picker are the sheet's: each creates the event.
            for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
                const std::string title = key == Qt::Key_Return ? "By Return" : "By Enter";
                if (!tab.sheetOpen())
                    tab.newEvent();
                ASSERT_TRUE(QTest::qWaitFor([&] { return sheetOpened(root); }));
                tab.sheet()->setTitle(QString::fromStdString(title));
                auto* picker = named(*window.contentItem(), QStringLiteral("new-event-day"));
                ASSERT_NE(picker, nullptr);
                picker->forceActiveFocus(Qt::TabFocusReason);
                QTest::keyClick(&window, key,
                                key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
                EXPECT_EQ(eventsTitled(title), 1u) << title;
                EXPECT_TRUE(QTest::qWaitFor([&] { return !tab.sheetOpen(); })) << title;
            }
        });
    tab.sheetClosed();
}

// What the header, the panel and the sheet draw and say beyond their content: the Month/Week
// segments, 30 points tall, say "Selected" or "Not selected" and the unchosen one has no hover
// look; the chevrons show no tooltip and Today no hover tint; the day's cards take half their tint
// in the dark too; the panel stands at least 620 points tall and ends in its 20-point spacer; the
// sheet says nothing under the times, and its swatches are named by their colours.
TEST_F(CalendarRenders, TheHeaderPanelAndSheetAddNothingOfTheirOwn) {
    const testing_workspace::ScreenReaderOn screenReader;
    const auto attached = [](QQuickItem* item, const char* name) {
        return QQmlProperty::read(item, QString::fromUtf8(name), qmlContext(item));
    };
    capture(
        true, "qml/calendar/CalendarTabView.qml", properties(), {1400, 1000},
        [&](QQuickItem&) { tab.pickUpcoming(0); },
        [&](QQuickWindow& window, QQuickItem& root) {
            const auto hover = [&](QQuickItem* item) {
                QTest::mouseMove(&window, QPoint(4, window.height() - 4));
                QTest::mouseMove(
                    &window, item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
                QTest::qWait(20);
            };
            auto* mode = named(root, QStringLiteral("calendar-mode"));
            ASSERT_NE(mode, nullptr);
            std::vector<QQuickItem*> segments;
            std::vector<QQuickItem*> pending{mode};
            while (!pending.empty()) {
                QQuickItem* item = pending.back();
                pending.pop_back();
                if (item->property("chosen").isValid())
                    segments.push_back(item);
                for (auto* child : item->childItems())
                    pending.push_back(child);
            }
            ASSERT_EQ(segments.size(), 2u);
            // Each segment is 30 points tall inside the track's 3-point inset.
            EXPECT_EQ(mode->height(), 36);
            for (auto* segment : segments) {
                EXPECT_EQ(segment->height(), 30);
                const bool chosen = segment->property("chosen").toBool();
                EXPECT_EQ(attached(segment, "Accessible.description").toString(),
                          chosen ? "Selected" : "Not selected");
                if (chosen)
                    continue;
                hover(segment);
                EXPECT_TRUE(segment->property("hovered").toBool());
                auto* fill = segment->property("background").value<QQuickItem*>();
                ASSERT_NE(fill, nullptr);
                for (auto* part : testing_render::itemTree(fill))
                    if (part->inherits("QQuickRectangle") && part->isVisible()) {
                        EXPECT_EQ(part->property("color").value<QColor>().alpha(), 0);
                    }
            }
            // Hovered, a chevron shows no tooltip: its attached ToolTip, a child of the button,
            // has no text and stays hidden.
            const auto showsNoTip = [&](QQuickItem& under, const char* name) {
                auto* chevron = named(under, QString::fromUtf8(name));
                ASSERT_NE(chevron, nullptr) << name;
                hover(chevron);
                EXPECT_TRUE(chevron->property("hovered").toBool()) << name;
                QObject* tip = nullptr;
                for (QObject* child : chevron->children())
                    if (QByteArray(child->metaObject()->className()).contains("ToolTipAttached"))
                        tip = child;
                ASSERT_NE(tip, nullptr) << name;
                EXPECT_FALSE(tip->property("visible").toBool()) << name;
                EXPECT_EQ(tip->property("text").toString(), QString()) << name;
            };
            for (const char* name : {"calendar-previous", "calendar-next"})
                showsNoTip(root, name);
            auto* today = named(root, QStringLiteral("calendar-today"));
            ASSERT_NE(today, nullptr);
            auto* todayFill = today->property("background").value<QQuickItem*>();
            ASSERT_NE(todayFill, nullptr);
            const QColor resting = todayFill->property("color").value<QColor>();
            hover(today);
            EXPECT_TRUE(today->property("hovered").toBool());
            EXPECT_EQ(todayFill->property("color").value<QColor>(), resting);

            auto* panel = named(root, QStringLiteral("calendar-side-panel"));
            ASSERT_NE(panel, nullptr);
            EXPECT_GE(panel->height(), 4 + 620);
            auto* end = named(*panel, QStringLiteral("calendar-panel-end"));
            EXPECT_TRUE(end != nullptr && end->height() == 20);
            auto* card = named(*panel, QStringLiteral("calendar-panel-event:0"));
            ASSERT_NE(card, nullptr);
            const QColor fill = card->property("fill").value<QColor>();
            EXPECT_NEAR(card->property("restingFill").value<QColor>().alphaF(), fill.alphaF() * 0.5,
                        0.01);

            tab.newEvent();
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return bool(named(*window.contentItem(), QStringLiteral("new-event-tint:sky")) !=
                            nullptr);
            }));
            EXPECT_EQ(named(*window.contentItem(), QStringLiteral("new-event-end-note")), nullptr);
            // The title is typed in 15-point regular text, not the field's smaller default.
            auto* title = named(*window.contentItem(), QStringLiteral("new-event-title"));
            ASSERT_NE(title, nullptr);
            auto* typed = named(*title, QStringLiteral("input-field-text"));
            ASSERT_NE(typed, nullptr);
            const QFont typedFont = typed->property("font").value<QFont>();
            EXPECT_EQ(typedFont.pixelSize(), 15);
            EXPECT_EQ(typedFont.weight(), QFont::Normal);
            // The day picker's month chevrons show no tooltip either.
            for (const char* name : {"new-event-previous-month", "new-event-next-month"})
                showsNoTip(*window.contentItem(), name);
            // Each swatch is one choice of four for a screen reader, named by its colour, the
            // chosen one (the last) checked.
            const std::pair<const char*, const char*> tints[] = {
                {"peach", "Peach"}, {"lavender", "Lavender"}, {"mint", "Mint"}, {"sky", "Sky"}};
            for (const auto& [tint, title] : tints) {
                auto* swatch = named(*window.contentItem(),
                                     QStringLiteral("new-event-tint:") + QString::fromUtf8(tint));
                ASSERT_NE(swatch, nullptr) << tint;
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(swatch);
                ASSERT_NE(face, nullptr) << tint;
                EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(title));
                EXPECT_EQ(face->role(), QAccessible::RadioButton) << tint;
                EXPECT_TRUE(face->state().checkable) << tint;
                EXPECT_EQ(face->state().checked, std::string_view(tint) == "sky") << tint;
            }
        });
}

// The colour swatches are 24-point circles 10 points apart, the row 4 x 24 + 3 x 10 wide; the
// chosen one's ring is drawn over it, 30 points across and centred, taking no room; a click on
// another swatch chooses it and moves the ring there.
TEST_F(CalendarRenders, TheSwatchesStandTenApartAndAClickMovesTheRing) {
    capture(
        false, "qml/calendar/CalendarTabView.qml", properties(), {1200, 900},
        [&](QQuickItem&) { tab.newEvent(); },
        [&](QQuickWindow& window, QQuickItem& root) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return bool(tab.sheetOpen()); }));
            ASSERT_TRUE(QTest::qWaitFor([&] { return sheetOpened(root); }));
            const char* const tints[] = {"peach", "lavender", "mint", "sky"};
            std::vector<QRectF> boxes;
            for (const char* tint : tints) {
                auto* swatch = named(*window.contentItem(),
                                     QStringLiteral("new-event-tint:") + QString::fromUtf8(tint));
                ASSERT_NE(swatch, nullptr) << tint;
                boxes.push_back(swatch->mapRectToScene({0, 0, swatch->width(), swatch->height()}));
            }
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                EXPECT_NEAR(boxes[i].width(), 24, 0.01) << tints[i];
                EXPECT_NEAR(boxes[i].height(), 24, 0.01) << tints[i];
                if (i > 0) {
                    EXPECT_NEAR(boxes[i].center().x() - boxes[i - 1].center().x(), 34, 0.01)
                        << tints[i];
                }
            }
            EXPECT_NEAR(boxes.back().right() - boxes.front().left(), 126, 0.01);
            const auto rings = [&] {
                std::vector<QQuickItem*> shown;
                for (auto* item : testing_render::itemTree(window.contentItem()))
                    if (item->objectName() == "new-event-tint-ring" && item->isVisible())
                        shown.push_back(item);
                return shown;
            };
            const auto expectRingOn = [&](std::size_t at) {
                const auto shown = rings();
                ASSERT_EQ(shown.size(), 1u);
                const QRectF ring =
                    shown[0]->mapRectToScene({0, 0, shown[0]->width(), shown[0]->height()});
                EXPECT_NEAR(ring.width(), 30, 0.01);
                EXPECT_NEAR(ring.center().x(), boxes[at].center().x(), 0.01);
                EXPECT_NEAR(ring.center().y(), boxes[at].center().y(), 0.01);
            };
            EXPECT_EQ(tab.sheet()->tintIndex(), 3);
            expectRingOn(3);
            QTest::mouseClick(&window, Qt::LeftButton, {}, boxes[0].center().toPoint());
            EXPECT_EQ(tab.sheet()->tintIndex(), 0);
            expectRingOn(0);
            save(window.grabWindow(), "calendar-sheet-swatches");
        });
    tab.sheetClosed();
}

// In the month grid and the week alike, the pointer's hover fill fades in over 0.12 s, while a
// click's selection fill shows at once, and the day it leaves drops the selected fill at once.
TEST_F(CalendarRenders, TheHoverFillFadesAndTheSelectionShowsAtOnce) {
    testing_render::SteppedAnimations animations;
    const auto calendar = GregorianCalendar::current();
    auto events = std::make_shared<testing_calendar::FakeCalendarStore>();
    events->now = *calendar.compose(2026, 3, 15, 9, 0);
    struct Case {
        const char* file;
        const char* cell;
        bool week;
    };
    for (const Case c : {Case{"qml/calendar/CalendarMonthGrid.qml", "calendar-cell:", false},
                         Case{"qml/calendar/CalendarWeekView.qml", "calendar-column:", true}}) {
        SCOPED_TRACE(c.file);
        CalendarTabViewModel tabModel(events);
        tabModel.setWeekMode(c.week);
        testing_render::ShownView view(c.file, {{"viewModel", QVariant::fromValue(&tabModel)}},
                                       {1000, 900});
        ASSERT_NE(view.root, nullptr);
        auto* first = view.find(std::string(c.cell) + "3");
        auto* second = view.find(std::string(c.cell) + "4");
        ASSERT_TRUE(first && second);
        const auto drawn = [](QQuickItem* cell) {
            auto* background = cell->property("background").value<QQuickItem*>();
            for (auto* part : background ? background->childItems() : QList<QQuickItem*>())
                if (part->inherits("QQuickRectangle"))
                    return part->property("color").value<QColor>();
            return QColor();
        };
        const QColor hover = first->property("highlightedFill").value<QColor>();
        const QColor selected = first->property("selectedFill").value<QColor>();
        ASSERT_GT(hover.alpha(), 0);
        ASSERT_NE(hover, selected);
        QTest::mouseMove(&view.window, QPoint(view.window.width() - 2, view.window.height() - 2));
        animations.driver.advanceBy(200);
        ASSERT_EQ(drawn(first).alpha(), 0);

        QTest::mouseMove(&view.window,
                         first->mapToScene({first->width() / 2, first->height() / 2}).toPoint());
        ASSERT_TRUE(first->property("hovered").toBool());
        animations.driver.advanceBy(48);
        const int midway = drawn(first).alpha();
        EXPECT_GT(midway, 0);
        EXPECT_LT(midway, hover.alpha()) << "the hover fill fades in";
        animations.driver.advanceBy(200);
        EXPECT_EQ(drawn(first), hover);

        view.click(first);
        ASSERT_TRUE(first->property("selected").toBool());
        EXPECT_EQ(drawn(first), selected) << "selected at once";
        view.click(second);
        ASSERT_TRUE(second->property("selected").toBool());
        EXPECT_EQ(drawn(second), selected) << "selected at once";
        EXPECT_LE(drawn(first).alpha(), hover.alpha()) << "the selection left at once";
        animations.driver.advanceBy(200);
        EXPECT_EQ(drawn(first).alpha(), 0);
    }
}

// A week column holding many chips grows to one stack spacing (10) below its last chip; held by
// Space, a column that is not selected keeps its clear fill.
TEST_F(CalendarRenders, ABusyWeekColumnEndsOneSpacingBelowItsLastChip) {
    const auto calendar = GregorianCalendar::current();
    auto events = std::make_shared<testing_calendar::FakeCalendarStore>();
    events->now = *calendar.compose(2026, 3, 15, 9, 0);  // a Sunday: the week is 15 to 21
    for (int i = 0; i < 12; ++i)
        events->events.push_back(testing_calendar::event(
            *calendar.compose(2026, 3, 17, 8 + i, 0), "Meeting " + std::to_string(i)));
    CalendarTabViewModel week(events);
    week.setWeekMode(true);
    testing_render::ShownView view("qml/calendar/CalendarWeekView.qml",
                                   {{"viewModel", QVariant::fromValue(&week)}}, {1000, 900});
    ASSERT_NE(view.root, nullptr);
    auto* column = view.find("calendar-column:2");
    ASSERT_NE(column, nullptr);
    qreal lastChip = 0;
    int chips = 0;
    for (QQuickItem* item : testing_render::itemTree(column))
        if (auto* chip = qobject_cast<EventChipPicture*>(item); chip && chip->isVisible()) {
            ++chips;
            lastChip = std::max(lastChip, chip->mapToItem(column, QPointF(0, chip->height())).y());
        }
    EXPECT_EQ(chips, 12);
    EXPECT_GT(column->height(), 460);
    EXPECT_NEAR(column->height(), lastChip + 10, 0.01);
    EXPECT_EQ(view.find("calendar-column:3")->height(), 460);
    save(view.window.grabWindow(), "calendar-busy-week-column");

    QTest::mouseMove(&view.window, QPoint(view.window.width() - 2, view.window.height() - 2));
    column->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyPress(&view.window, Qt::Key_Space);
    EXPECT_TRUE(column->property("pressed").toBool());
    EXPECT_EQ(column->property("fillColor").value<QColor>().alpha(), 0);
    QTest::keyRelease(&view.window, Qt::Key_Space);
    EXPECT_TRUE(week.weekColumns()->rows()[2].isSelected);
}

// An upcoming row's dot stands at the middle of its title, also when the title wraps onto more
// lines; held down, the row keeps its size, opacity and bare fill, and let go it picks its day.
TEST_F(CalendarRenders, AnUpcomingRowCentresItsDotOnAWrappedTitleAndKeepsItsLookWhenHeld) {
    testing_render::SteppedAnimations animations;
    const auto calendar = GregorianCalendar::current();
    auto events = std::make_shared<testing_calendar::FakeCalendarStore>();
    events->now = *calendar.compose(2026, 3, 15, 9, 0);
    const std::string wrapped =
        "Quarterly planning with the design, research and platform groups, all afternoon";
    events->events.push_back(testing_calendar::event(*calendar.compose(2026, 3, 16, 10, 0), wrapped));
    events->events.push_back(testing_calendar::event(*calendar.compose(2026, 3, 17, 10, 0), "Sync"));
    CalendarTabViewModel tab(events);
    testing_render::ShownView view(
        "qml/calendar/CalendarSidePanel.qml",
        {{"viewModel", QVariant::fromValue(&tab)}, {"width", 248}}, {400, 900});
    ASSERT_NE(view.root, nullptr);
    for (const auto& [place, title] : {std::pair{0, wrapped}, std::pair{1, std::string("Sync")}}) {
        SCOPED_TRACE(title);
        auto* row = view.find("calendar-panel-event:" + std::to_string(place));
        ASSERT_NE(row, nullptr);
        QQuickItem* dot = nullptr;
        QQuickItem* text = nullptr;
        for (QQuickItem* item : testing_render::itemTree(row)) {
            if (item->inherits("QQuickRectangle") && item->width() == 8 && item->height() == 8)
                dot = item;
            if (item->inherits("QQuickText") &&
                item->property("text").toString().toStdString() == title)
                text = item;
        }
        ASSERT_TRUE(dot && text);
        EXPECT_EQ(text->property("lineCount").toInt() > 1, place == 0);
        const auto middle = [row](QQuickItem* item) {
            return item->mapToItem(row, QPointF(0, item->height() / 2)).y();
        };
        EXPECT_NEAR(middle(dot), middle(text), 0.5);
    }
    save(view.window.grabWindow(), "calendar-wrapped-upcoming-row");
    // By Space, then by the pointer; each press picks the row's day.
    auto* row = view.find("calendar-panel-event:1");
    const QColor resting = row->property("fillColor").value<QColor>();
    EXPECT_EQ(resting.alpha(), 0);
    row->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyPress(&view.window, Qt::Key_Space);
    EXPECT_TRUE(row->property("pressed").toBool());
    EXPECT_EQ(row->property("fillColor").value<QColor>(), resting);
    QTest::keyRelease(&view.window, Qt::Key_Space);
    ASSERT_TRUE(tab.dayState());
    EXPECT_EQ(tab.panelTitle(), "Tue, Mar 17");
    tab.clearSelection();
    row = view.find("calendar-panel-event:1");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(view.window, *row, animations.driver));
    EXPECT_TRUE(tab.dayState());
}

// The side panel's title, "Upcoming" or the picked day, is heard as the text it is.
TEST_F(CalendarRenders, ThePanelTitleIsPlainTextInEitherState) {
    const testing_workspace::ScreenReaderOn screenReader;
    capture(false, "qml/calendar/CalendarTabView.qml", properties(), {1400, 1000}, {},
            [&](QQuickWindow&, QQuickItem& root) {
                auto* title = named(root, QStringLiteral("calendar-panel-title"));
                ASSERT_NE(title, nullptr);
                for (const bool dayPicked : {false, true}) {
                    SCOPED_TRACE(dayPicked ? "day" : "upcoming");
                    if (dayPicked) {
                        tab.pickUpcoming(0);
                        QCoreApplication::processEvents();
                    }
                    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(title);
                    ASSERT_NE(face, nullptr);
                    EXPECT_EQ(face->role(), QAccessible::StaticText);
                    EXPECT_EQ(face->text(QAccessible::Name), tab.panelTitle());
                }
                EXPECT_NE(tab.panelTitle(), QStringLiteral("Upcoming")) << "a day is picked";
            });
}

// The new-event sheet is a dialog named by its heading "New event", which is heard as the text it
// is, not as a heading. The title field is heard by its prompt, not by the label above it.
TEST_F(CalendarRenders, TheSheetsTitleIsPlainTextNotAHeading) {
    const testing_workspace::ScreenReaderOn screenReader;
    capture(
        false, "qml/calendar/CalendarTabView.qml", properties(), {1200, 900},
        [&](QQuickItem&) { tab.newEvent(); },
        [&](QQuickWindow& window, QQuickItem&) {
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return testing_workspace::heardUnder(QAccessible::queryAccessibleInterface(&window))
                    .contains({QAccessible::StaticText, QStringLiteral("New event")});
            }));
            int texts = 0, dialogs = 0;
            for (const auto& [role, name] :
                 testing_workspace::heardUnder(QAccessible::queryAccessibleInterface(&window))) {
                EXPECT_FALSE(role == QAccessible::Heading && name == "New event");
                // The tab's own "New event" button aside.
                texts += role == QAccessible::StaticText && name == QStringLiteral("New event");
                dialogs += role == QAccessible::Dialog && name == QStringLiteral("New event");
            }
            EXPECT_EQ(texts, 1);
            EXPECT_EQ(dialogs, 1);
            auto* field = named(*window.contentItem(), QStringLiteral("new-event-title"));
            ASSERT_NE(field, nullptr);
            auto* input = field->findChild<QQuickItem*>(QStringLiteral("input-field-text"));
            ASSERT_NE(input, nullptr);
            EXPECT_EQ(QAccessible::queryAccessibleInterface(input)->text(QAccessible::Name),
                      QStringLiteral("What's the event?"));
        });
}

// As a screen reader hears the day's cards: no element of their own joining title, day and time;
// the upcoming rows are buttons named by their texts.
TEST_F(CalendarRenders, ADaysCardIsNoElementOfItsOwn) {
    const testing_workspace::ScreenReaderOn screenReader;
    const auto calendar = GregorianCalendar::current();
    auto events = std::make_shared<testing_calendar::FakeCalendarStore>();
    events->now = *calendar.compose(2026, 3, 15, 9, 0);
    events->events.push_back(testing_calendar::event(*calendar.compose(2026, 3, 17, 10, 0), "Sync"));
    CalendarTabViewModel tab(events);
    testing_render::ShownView view(
        "qml/calendar/CalendarSidePanel.qml",
        {{"viewModel", QVariant::fromValue(&tab)}, {"width", 248}}, {400, 900});
    ASSERT_NE(view.root, nullptr);
    auto* row = view.find("calendar-panel-event:0");
    ASSERT_NE(row, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(row);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_TRUE(face->text(QAccessible::Name).startsWith(QStringLiteral("Sync, ")));

    view.click(row);
    ASSERT_TRUE(tab.dayState());
    auto* card = view.find("calendar-panel-event:0");
    ASSERT_NE(card, nullptr);
    testing_workspace::eachAccessible(
        QAccessible::queryAccessibleInterface(&view.window), [&](QAccessibleInterface& each) {
            EXPECT_NE(each.object(), card);
            EXPECT_FALSE(each.text(QAccessible::Name).startsWith(QStringLiteral("Sync, ")))
                << each.text(QAccessible::Name).toStdString();
        });
}

// As a screen reader hears the month: its weekday names and its day cells, with no element of
// the grid's own around them (no table, no name of the month); a cell is a button named by its
// weekday and whole date, then the events it shows (not by its bare number), that a click selects.
TEST_F(CalendarRenders, TheMonthGridIsNoElementAroundItsCells) {
    const testing_workspace::ScreenReaderOn screenReader;
    const auto calendar = GregorianCalendar::current();
    auto events = std::make_shared<testing_calendar::FakeCalendarStore>();
    events->now = *calendar.compose(2026, 3, 15, 9, 0);
    events->events.push_back(
        testing_calendar::event(*calendar.compose(2026, 3, 17, 10, 0), "Sync"));
    CalendarTabViewModel month(events);
    testing_render::ShownView view("qml/calendar/CalendarMonthGrid.qml",
                                   {{"viewModel", QVariant::fromValue(&month)}}, {1000, 900});
    ASSERT_NE(view.root, nullptr);
    ASSERT_EQ(month.periodTitle(), "March 2026");
    auto* cell = view.find("calendar-cell:16");
    ASSERT_NE(cell, nullptr);
    auto* quiet = view.find("calendar-cell:17");
    ASSERT_NE(quiet, nullptr);
    bool cellHeard = false;
    testing_workspace::eachAccessible(
        QAccessible::queryAccessibleInterface(&view.window), [&](QAccessibleInterface& face) {
            EXPECT_NE(face.object(), view.root) << "the grid is heard as " << face.role();
            EXPECT_NE(face.role(), QAccessible::Table);
            EXPECT_NE(face.text(QAccessible::Name), month.periodTitle());
            if (face.object() == cell) {
                cellHeard = true;
                EXPECT_EQ(face.role(), QAccessible::Button);
                EXPECT_EQ(face.text(QAccessible::Name),
                          QStringLiteral("Tuesday, March 17, 2026, Sync, 10:00 AM"));
            }
            if (face.object() == quiet) {
                EXPECT_EQ(face.text(QAccessible::Name),
                          QStringLiteral("Wednesday, March 18, 2026"));
            }
        });
    EXPECT_TRUE(cellHeard);
    view.click(cell);
    ASSERT_TRUE(month.dayState());
}

}  // namespace
}  // namespace velnor
