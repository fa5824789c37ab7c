// Renders the search overlay, the new-message canvas and the sidebar with its account row in the
// light and the dark appearance to PNG, and drives the overlay by keyboard through a real window:
// Down and Up move the highlight (each highlighted row read out while the keyboard stays in the
// field), Return opens the highlighted row, Escape closes.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QtQuickTest/quicktest.h>
#include <QAccessible>
#include <QFont>
#include <QFontMetricsF>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTranslator>
#include <functional>
#include <optional>
#include <string_view>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/storage/user_defaults.h"
#include "core/services/release/update_servicing.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/drawn_face.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/app/screen_window_placement.h"
#include "workspace/app/workspace_key_commands.h"
#include "workspace/viewmodels/composer/composer_view_model.h"
#include "workspace/viewmodels/conversation/new_message_canvas_view_model.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/search/search_overlay_view_model.h"
#include "workspace/viewmodels/shell/desktop_prompts_view_model.h"
#include "workspace/viewmodels/shell/icon_rail_view_model.h"
#include "workspace/viewmodels/shell/shell_view_model.h"
#include "workspace/viewmodels/shell/workspace_refresh_button_view_model.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"
#include "workspace/viewmodels/sidebar/sidebar_account_row_view_model.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::expectReadable;
using testing_render::save;

// A view model's text as its view reads it.
QString shownText(const QObject& viewModel, const char* property) {
    const QString value = viewModel.property(property).toString();
    EXPECT_FALSE(value.isEmpty()) << property;
    return value;
}

// Whether the accessibility tree under `at` offers `item`, or anything drawn inside it.
bool offers(QAccessibleInterface* at, const QQuickItem* item) {
    for (int i = 0; i < at->childCount(); ++i) {
        QAccessibleInterface* child = at->child(i);
        if (!child)
            continue;
        for (auto* o = qobject_cast<QQuickItem*>(child->object()); o; o = o->parentItem())
            if (o == item)
                return true;
        if (offers(child, item))
            return true;
    }
    return false;
}

struct OverlayRenders : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
};

// The workspace menu's shortcuts as the application installs them: the shell's, at every window,
// whatever has the keyboard.
struct MenuShortcuts {
    explicit MenuShortcuts(const std::shared_ptr<WorkspaceStore>& store)
        : shell{store, prompts, updates, placement},
          keys([this]() -> ShellViewModel& { return shell; }) {
        QCoreApplication::instance()->installEventFilter(&keys);
    }
    ~MenuShortcuts() { QCoreApplication::instance()->removeEventFilter(&keys); }

    DesktopPromptsViewModel prompts;
    UnavailableUpdateService updates;
    ScreenWindowPlacement placement;
    ShellViewModel shell;
    WorkspaceKeyCommands keys;
};

TEST_F(OverlayRenders, TheOverlayTheNewMessageCanvasAndTheSidebarInLightAndDark) {
    SearchOverlayViewModel overlay(store);
    NewMessageCanvasViewModel canvas(store);
    ChannelSidebarViewModel sidebar(store);
    UnavailableUpdateService updates;
    SidebarAccountRowViewModel account(store, updates);
    for (const bool dark : {false, true}) {
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        overlay.present();
        overlay.setQuery(QStringLiteral("e"));
        overlay.moveSelection(1);
        save(capture(dark, "qml/search/SearchOverlayView.qml",
                     {{"viewModel", QVariant::fromValue(&overlay)}}, {1200, 900}),
             "search-overlay" + suffix);
        overlay.setQuery(QStringLiteral("zzzz"));
        save(capture(dark, "qml/search/SearchOverlayView.qml",
                     {{"viewModel", QVariant::fromValue(&overlay)}}, {1200, 700}, {},
                     expectReadable({shownText(overlay, "emptyTitle")},
                                    "search-overlay-empty" + suffix)),
             "search-overlay-empty" + suffix);
        overlay.dismiss();
        store->showNewMessage();
        canvas.setDraft(QStringLiteral("Plan the launch"));
        save(capture(dark, "qml/conversation/NewMessageCanvasView.qml",
                     {{"viewModel", QVariant::fromValue(&canvas)}}, {1000, 700}, {},
                     expectReadable({shownText(canvas, "title")}, "new-message-canvas" + suffix)),
             "new-message-canvas" + suffix);
        save(capture(dark, "qml/sidebar/ChannelSidebarView.qml",
                     {{"sidebar", QVariant::fromValue(&sidebar)},
                      {"accountRow", QVariant::fromValue(&account)}},
                     {300, 720}, {},
                     expectReadable({"New channel"}, "channel-sidebar-with-account" + suffix)),
             "channel-sidebar-with-account" + suffix);
    }
}

TEST_F(OverlayRenders, TheOverlayIsDrivenByArrowsReturnAndEscape) {
    SearchOverlayViewModel overlay(store);
    overlay.present();
    overlay.selectScope(QStringLiteral("Channels"));
    capture(false, "qml/search/SearchOverlayView.qml",
            {{"viewModel", QVariant::fromValue(&overlay)}}, {1200, 900}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    return bool(window.activeFocusItem() &&
                                window.activeFocusItem()->objectName() == "search-field");
                }));
                QQmlExpression said(qmlContext(&root), &root,
                                    QStringLiteral("TruthStateAnnouncer.lastAnnouncement"));
                QQmlExpression source(qmlContext(&root), &root,
                                      QStringLiteral("TruthStateAnnouncer.lastSource"));
                QQmlExpression announcements(qmlContext(&root), &root,
                                             QStringLiteral("TruthStateAnnouncer.announcementCount"));
                const int announcedBefore = announcements.evaluate().toInt();
                QTest::keyClick(&window, Qt::Key_Down);
                QTest::keyClick(&window, Qt::Key_Down);
                QTest::keyClick(&window, Qt::Key_Up);
                EXPECT_EQ(overlay.activeIndex(), 1);
                // The keyboard stays in the field; each press reads the highlighted row out, by
                // itself, as the selected row of the results.
                EXPECT_EQ(window.activeFocusItem()->objectName(), "search-field");
                EXPECT_EQ(announcements.evaluate().toInt(), announcedBefore + 3);
                auto* row = qobject_cast<QQuickItem*>(source.evaluate().value<QObject*>());
                ASSERT_NE(row, nullptr) << "the highlighted result was not announced";
                EXPECT_EQ(row->property("flatIndex").toInt(), 1);
                QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(row);
                ASSERT_NE(heard, nullptr);
                EXPECT_FALSE(heard->text(QAccessible::Name).isEmpty());
                EXPECT_EQ(said.evaluate().toString(), heard->text(QAccessible::Name));
                EXPECT_EQ(heard->role(), QAccessible::ListItem);
                EXPECT_TRUE(heard->state().selected);
                // The row speaks for its channel's mark: the mark is not offered apart.
                auto* mark = row->findChild<QQuickItem*>(QStringLiteral("search-channel-mark"));
                ASSERT_NE(mark, nullptr);
                EXPECT_FALSE(offers(heard, mark)) << "the mark is offered beside the row";
                const auto target =
                    overlay.results()
                        ->data(overlay.results()->index(2, 0), kSearchResultRoles.role("rowId"))
                        .toString();
                QTest::keyClick(&window, Qt::Key_Return);
                EXPECT_FALSE(overlay.isPresented());
                ASSERT_TRUE(store->selectedChannelID());
                EXPECT_EQ(QStringLiteral("channel-") +
                              QString::fromStdString(store->selectedChannelID()->uuidString()),
                          target);
                // Shown again; Escape closes it and empties the query.
                overlay.present();
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    return bool(window.activeFocusItem() &&
                                window.activeFocusItem()->objectName() == "search-field");
                }));
                QTest::keyClick(&window, Qt::Key_A);
                QTest::keyClick(&window, Qt::Key_B);
                EXPECT_EQ(store->state().globalSearchText, "ab");
                QTest::keyClick(&window, Qt::Key_Escape);
                EXPECT_FALSE(overlay.isPresented());
                EXPECT_EQ(store->state().globalSearchText, "");
            });
}

// Enter opens the highlighted result as Return does. With the keyboard on a scope chip rather than
// in the field, Up and Down still move the highlight and Escape still closes the overlay.
TEST_F(OverlayRenders, EnterOpensAndThePanelTakesTheArrowsAndEscapeOffTheField) {
    SearchOverlayViewModel overlay(store);
    overlay.present();
    overlay.selectScope(QStringLiteral("Channels"));
    capture(false, "qml/search/SearchOverlayView.qml",
            {{"viewModel", QVariant::fromValue(&overlay)}}, {1200, 900}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                // The pointer off the results, where a display's stray pointer would move the
                // highlight by hovering a row.
                QTest::mouseMove(&window, QPoint(4, window.height() - 4));
                const auto inField = [&] {
                    return QTest::qWaitFor([&] {
                        return bool(window.activeFocusItem() &&
                                    window.activeFocusItem()->objectName() == "search-field");
                    });
                };
                ASSERT_TRUE(inField());
                QTest::keyClick(&window, Qt::Key_Down);
                ASSERT_EQ(overlay.activeIndex(), 1);
                const auto target =
                    overlay.results()
                        ->data(overlay.results()->index(2, 0), kSearchResultRoles.role("rowId"))
                        .toString();
                QTest::keyClick(&window, Qt::Key_Enter, Qt::KeypadModifier);
                EXPECT_FALSE(overlay.isPresented());
                ASSERT_TRUE(store->selectedChannelID());
                EXPECT_EQ(QStringLiteral("channel-") +
                              QString::fromStdString(store->selectedChannelID()->uuidString()),
                          target);

                overlay.present();
                ASSERT_TRUE(inField());
                auto* chip =
                    testing_render::itemNamed(&root, QStringLiteral("search-scope-Channels"));
                ASSERT_NE(chip, nullptr);
                chip->forceActiveFocus(Qt::TabFocusReason);
                ASSERT_TRUE(chip->hasActiveFocus());
                const int at = overlay.activeIndex();
                QTest::keyClick(&window, Qt::Key_Down);
                EXPECT_EQ(overlay.activeIndex(), at + 1);
                QTest::keyClick(&window, Qt::Key_Up);
                EXPECT_EQ(overlay.activeIndex(), at);
                QTest::keyClick(&window, Qt::Key_Escape);
                EXPECT_FALSE(overlay.isPresented());
            });
}

// The panel's measures and colours as drawn: a frosted veil, a panel 760 wide even in a narrow
// window, 8 points under the results, the light greys, and a highlighted row brought to the
// middle with an ease rather than a jump.
TEST_F(OverlayRenders, ThePanelItsVeilAndAnEasedScrollToTheHighlight) {
    for (int i = 0; i < 24; ++i)
        store->addChannel("scroll room " + std::to_string(i));
    SearchOverlayViewModel overlay(store);
    overlay.present();
    overlay.selectScope(QStringLiteral("Channels"));
    overlay.setQuery(QStringLiteral("scroll room"));
    // Every match, not the first few.
    for (int i = 0; i < overlay.resultRows().rowCount(); ++i)
        if (overlay.resultRows().at(i).kind == SearchResultKind::viewAll) {
            overlay.activate(overlay.resultRows().at(i).flatIndex);
            break;
        }
    testing_render::SteppedAnimations animations;
    capture(
        false, "qml/search/SearchOverlayView.qml", {{"viewModel", QVariant::fromValue(&overlay)}},
        {700, 900}, {}, [&](QQuickWindow& window, QQuickItem& root) {
            window.requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            QQmlExpression frost(qmlContext(&root), &root,
                                 QStringLiteral("Theme.current.frost(0.52)"));
            QQmlExpression tertiary(qmlContext(&root), &root, QStringLiteral("Theme.tertiaryText"));
            auto* veil = root.findChild<QQuickItem*>(QStringLiteral("search-backdrop"));
            ASSERT_TRUE(veil);
            EXPECT_EQ(veil->property("color").value<QColor>(), frost.evaluate().value<QColor>());
            EXPECT_EQ(veil->property("color").value<QColor>(), QColor::fromRgbF(1, 1, 1, 0.52));
            auto* panel = root.findChild<QQuickItem*>(QStringLiteral("search-panel"));
            ASSERT_TRUE(panel);
            EXPECT_EQ(panel->width(), 760);
            auto* list = root.findChild<QQuickItem*>(QStringLiteral("search-results"));
            auto* inset = root.findChild<QQuickItem*>(QStringLiteral("search-results-inset"));
            ASSERT_TRUE(list);
            ASSERT_TRUE(inset);
            EXPECT_EQ(inset->height(), 8);
            EXPECT_EQ(inset->y(), list->y() + list->height());
            auto* clear = root.findChild<QQuickItem*>(QStringLiteral("search-clear"));
            ASSERT_TRUE(clear);
            EXPECT_EQ(clear->property("symbolColor").value<QColor>(),
                      tertiary.evaluate().value<QColor>());

            ASSERT_GT(list->property("contentHeight").toReal(), list->height())
                << "enough channels to scroll";
            // Down until the list has to move: it starts where it was and then eases there.
            bool jumped = false;
            bool eased = false;
            for (int i = 0; i < 40 && !jumped && !eased; ++i) {
                const qreal before = list->property("contentY").toReal();
                QTest::keyClick(&window, Qt::Key_Down);
                jumped = list->property("contentY").toReal() != before;
                eased = !jumped && animations.driver.advanceUntil(
                                       [&] { return list->property("contentY").toReal() != before; },
                                       300);
            }
            EXPECT_FALSE(jumped);
            EXPECT_TRUE(eased);

            // The list spans the panel, so its scroll bar runs along the panel's edge; the rows
            // are set in 12 on either side.
            const auto box = [](const QQuickItem* item) {
                return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            };
            QQuickItem* bar = nullptr;
            for (QQuickItem* item : testing_render::itemTree(list))
                if (!bar && item->inherits("QQuickScrollBar") && item->isVisible())
                    bar = item;
            ASSERT_TRUE(bar) << "a list that scrolls shows its scroll bar";
            EXPECT_DOUBLE_EQ(box(bar).right(), box(panel).right());
            EXPECT_DOUBLE_EQ(box(list).left(), box(panel).left());
            QQuickItem* row = nullptr;
            for (QQuickItem* item : testing_render::itemTree(list))
                if (!row && item->isVisible() &&
                    item->objectName().startsWith(QStringLiteral("search-row-channel-")))
                    row = item;
            ASSERT_TRUE(row);
            EXPECT_DOUBLE_EQ(box(row).left(), box(panel).left() + 12);
            EXPECT_DOUBLE_EQ(box(row).right(), box(panel).right() - 12);

            // With nothing found, the two lines are centred in their band, 150 high above the
            // 26 over the footer.
            overlay.setQuery(QStringLiteral("zzzz"));
            auto* band = root.findChild<QQuickItem*>(QStringLiteral("search-empty"));
            ASSERT_TRUE(band);
            ASSERT_TRUE(QTest::qWaitFor([&] { return band->isVisible(); }));
            EXPECT_EQ(band->height(), 150 + 26);
            QQuickItem* title = nullptr;
            QQuickItem* detail = nullptr;
            for (QQuickItem* item : testing_render::itemTree(band)) {
                if (item->property("text").toString() == overlay.emptyTitle())
                    title = item;
                if (item->property("text").toString() == overlay.emptyDetail())
                    detail = item;
            }
            ASSERT_TRUE(title && detail);
            EXPECT_GT(title->height(), 10);
            EXPECT_NEAR((box(title).top() + box(detail).bottom()) / 2, box(band).top() + 75, 0.5);
            EXPECT_DOUBLE_EQ(box(detail).top() - box(title).bottom(), 7);
        });
}

// The item named `name` inside `root`, or a failure.
QQuickItem* named(QQuickItem& root, const char* name) {
    auto* item = root.findChild<QQuickItem*>(QString::fromLatin1(name));
    EXPECT_TRUE(item) << name;
    return item;
}

// Types `text` (ASCII) into the window, one key at a time.
void typeInto(QQuickWindow& window, const char* text) {
    for (const char* c = text; *c; ++c)
        QTest::keyClick(&window, *c);
}

void clickOn(QQuickWindow& window, QQuickItem* item) {
    ASSERT_TRUE(item);
    QTest::mouseClick(&window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// The scope chips are one choice of several, the chosen one checked; the clear button and the
// Esc key cap are buttons; held down each keeps its size and opacity. The overlay is a dialog
// named by its title, the field named by it too, the clear button by what it does and the Esc
// button by its label.
TEST_F(OverlayRenders, TheChipsClearAndEscAreNamedAndTheChosenScopeChecked) {
    const testing_workspace::ScreenReaderOn screenReader;
    testing_render::SteppedAnimations animations;
    SearchOverlayViewModel overlay(store);
    overlay.present();
    overlay.setQuery(QStringLiteral("e"));
    capture(
        false, "qml/search/SearchOverlayView.qml", {{"viewModel", QVariant::fromValue(&overlay)}},
        {1200, 900}, {}, [&](QQuickWindow& window, QQuickItem& root) {
            window.requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            const auto heard = testing_workspace::heardUnder(
                QAccessible::queryAccessibleInterface(&window));
            // A dialog named by its title, the field by the title it stands under, the clear
            // button by what it does and the Esc button by its label.
            EXPECT_TRUE(heard.contains({QAccessible::Dialog, QStringLiteral("Search workspace")}));
            EXPECT_TRUE(heard.contains({QAccessible::Button, QStringLiteral("Esc")}));
            EXPECT_TRUE(
                heard.contains({QAccessible::EditableText, QStringLiteral("Search workspace")}));
            EXPECT_TRUE(heard.contains({QAccessible::Button, QStringLiteral("Clear search")}));
            auto* field = named(root, "search-field");
            auto* clear = named(root, "search-clear");
            auto* escape = named(root, "search-escape");
            ASSERT_TRUE(field && clear && escape);
            EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name),
                      "Search workspace");
            EXPECT_EQ(QAccessible::queryAccessibleInterface(clear)->text(QAccessible::Name),
                      "Clear search");
            // The Esc cap: its label with 8 on either side, 24 high.
            auto* escLabel = testing_render::itemNamed(escape, QStringLiteral("key-cap-label"));
            ASSERT_TRUE(escLabel);
            EXPECT_EQ(escape->width(), escLabel->implicitWidth() + 16);
            EXPECT_EQ(escape->height(), 24);
            EXPECT_EQ(escape->property("contentItem").value<QQuickItem*>()->width(),
                      escape->width());
            // The row's inset: the cap ends 16 from the field box's edge, with the clear button
            // shown and without it.
            QQuickItem* box = escape->parentItem()->parentItem();
            const auto escInset = [&] {
                return box->width() - escape->mapToItem(box, QPointF(escape->width(), 0)).x();
            };
            EXPECT_EQ(escInset(), 16);
            overlay.setQuery(QString());
            ASSERT_TRUE(QTest::qWaitFor([&] { return !clear->isVisible(); }));
            (void)QTest::qWaitFor([&] { return escInset() == 16; }, 500);
            EXPECT_EQ(escInset(), 16);
            overlay.setQuery(QStringLiteral("e"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return clear->isVisible(); }));
            for (const char* scope : {"All", "Messages", "Files", "Channels", "People"}) {
                auto* chip = testing_render::itemNamed(
                    &root, QStringLiteral("search-scope-") + QLatin1String(scope));
                ASSERT_TRUE(chip) << scope;
                QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(chip);
                ASSERT_NE(spoken, nullptr);
                // One scope of several: the chosen one (All, at first) checked.
                EXPECT_EQ(spoken->role(), QAccessible::RadioButton) << scope;
                EXPECT_EQ(spoken->text(QAccessible::Name), QLatin1String(scope));
                EXPECT_TRUE(spoken->state().checkable) << scope;
                EXPECT_EQ(spoken->state().checked, QLatin1String(scope) == "All") << scope;
            }

            auto* messages =
                testing_render::itemNamed(&root, QStringLiteral("search-scope-Messages"));
            ASSERT_TRUE(messages);
            ASSERT_TRUE(testing_render::standsStill(*messages, animations.driver));
            EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(window, *messages, animations.driver));
            EXPECT_EQ(overlay.property("scope").toString(), "Messages");
            ASSERT_TRUE(testing_render::standsStill(*clear, animations.driver));
            EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(window, *clear, animations.driver));
            EXPECT_EQ(store->state().globalSearchText, "");
            EXPECT_TRUE(overlay.isPresented());
            ASSERT_TRUE(testing_render::standsStill(*escape, animations.driver));
            EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(window, *escape, animations.driver));
            EXPECT_FALSE(overlay.isPresented());
        });
}

TEST_F(OverlayRenders, TheNewMessageToolsAreUnavailableAndReturnAsksForAChannel) {
    NewMessageCanvasViewModel canvas(store);
    store->showNewMessage();
    capture(false, "qml/conversation/NewMessageCanvasView.qml",
            {{"viewModel", QVariant::fromValue(&canvas)}}, {1000, 700}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                // Shown, and shown anew, the canvas has nothing focused.
                auto* field = named(root, "new-message-composer-field");
                ASSERT_TRUE(field);
                EXPECT_FALSE(field->hasActiveFocus()) << "the field takes the focus on showing";
                store->openChannel(store->state().channels.front().id);
                store->showNewMessage();
                ASSERT_TRUE(canvas.isActive());
                EXPECT_FALSE(field->hasActiveFocus()) << "the field takes the focus on showing";
                // Exactly 570 wide, on its adaptive shadow.
                auto* composer = named(root, "new-message-composer");
                ASSERT_TRUE(composer);
                EXPECT_EQ(composer->width(), 570);
                ASSERT_FALSE(composer->childItems().isEmpty());
                const auto shadow = composer->childItems().front()->property("color");
                ASSERT_TRUE(shadow.isValid()) << "the shadow lies first, under the pill";
                EXPECT_NEAR(shadow.value<QColor>().alphaF(), 0.035, 0.002);
                // The tools that have nothing to act on are drawn unavailable and say why: a
                // click on one changes nothing and reports no success.
                store->showToast("before");
                for (const char* name : {"new-message-add-files", "new-message-add-from-device",
                                         "new-message-voice"}) {
                    SCOPED_TRACE(name);
                    auto* tool = named(root, name);
                    ASSERT_TRUE(tool);
                    EXPECT_FALSE(tool->isEnabled());
                    EXPECT_LT(tool->opacity(), 0.5);
                    QAccessibleInterface* said = QAccessible::queryAccessibleInterface(tool);
                    ASSERT_NE(said, nullptr);
                    EXPECT_TRUE(said->text(QAccessible::Description)
                                    .contains(QStringLiteral("Not available yet")));
                    clickOn(window, tool);
                    EXPECT_EQ(store->toastMessage(), "before");
                }
                EXPECT_FALSE(named(root, "new-message-send")->isEnabled());
                // Spaces alone: Return does nothing; a draft: Return asks for a channel and keeps
                // it, the field keeping the focus.
                clickOn(window, field);
                EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }));
                store->showToast("before");
                typeInto(window, "  ");
                QTest::keyClick(&window, Qt::Key_Return);
                EXPECT_EQ(store->toastMessage(), "before");
                EXPECT_FALSE(named(root, "new-message-send")->isEnabled());
                typeInto(window, "Plan");
                EXPECT_TRUE(named(root, "new-message-send")->isEnabled());
                QTest::keyClick(&window, Qt::Key_Return);
                EXPECT_EQ(store->toastMessage(), WorkspaceStore::kChooseChannelToast);
                EXPECT_EQ(canvas.draft(), "  Plan");
                EXPECT_TRUE(field->hasActiveFocus());
            });
}

// The header's row sits in the column's 76-point strip moved 22 down (its centre at 60), the
// title, tabs and chip on one line; the chip is a button that is always off, heard with its count
// and doing nothing when clicked; a tab is a plain button that leaves the surface for that tab.
TEST_F(OverlayRenders, TheNewMessageHeaderRowAndItsOffParticipantChip) {
    NewMessageCanvasViewModel canvas(store);
    store->showNewMessage();
    const auto count = store->newMessageParticipantCount();
    ASSERT_TRUE(count.has_value());
    testing_render::SteppedAnimations animations;
    capture(false, "qml/conversation/NewMessageCanvasView.qml",
            {{"viewModel", QVariant::fromValue(&canvas)}}, {1000, 700}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                // Repeater delegates included.
                const auto drawn = [&root](const char* name) {
                    auto* item = testing_render::itemNamed(&root, QString::fromLatin1(name), true);
                    EXPECT_TRUE(item) << name;
                    return item;
                };
                const auto centreY = [](QQuickItem* item) {
                    return item->mapToScene(QPointF(0, item->height() / 2)).y();
                };
                auto* title = drawn("new-message-title");
                auto* channel = drawn("new-message-tab-Channel");
                auto* chip = drawn("new-message-participants");
                ASSERT_TRUE(title && channel && chip);
                EXPECT_NEAR(centreY(channel), 60, 0.5);
                EXPECT_NEAR(centreY(chip), 60, 0.5);  // centred on whole pixels
                EXPECT_NEAR(centreY(title), 60, 0.5);
                EXPECT_EQ(chip->width(), 47);
                EXPECT_EQ(chip->height(), 35);

                QAccessibleInterface* said = QAccessible::queryAccessibleInterface(chip);
                ASSERT_NE(said, nullptr);
                EXPECT_EQ(said->role(), QAccessible::Button);
                EXPECT_TRUE(said->state().disabled);
                EXPECT_EQ(said->text(QAccessible::Name),
                          QString::number(*count) + QStringLiteral(" people in this new message"));
                EXPECT_EQ(canvas.participantHelp(), QString::number(*count) + " people");
                // Off, it is drawn as it is, not dimmed.
                EXPECT_EQ(chip->opacity(), 1);
                clickOn(window, chip);
                EXPECT_TRUE(store->isNewMessageActive());

                // The tabs are plain buttons, heard as tabs, "Channel" (the one shown) selected.
                for (const char* name : {"new-message-tab-Channel", "new-message-tab-Files"}) {
                    QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(drawn(name));
                    ASSERT_NE(tab, nullptr) << name;
                    EXPECT_EQ(tab->role(), QAccessible::PageTab) << name;
                    EXPECT_EQ(tab->state().selected,
                              std::string_view(name) == "new-message-tab-Channel")
                        << name;
                }
                // Held down, a tab neither shrinks nor fades.
                auto* files = drawn("new-message-tab-Files");
                ASSERT_TRUE(files);
                const QPoint middle =
                    files->mapToScene(QPointF(files->width() / 2, files->height() / 2)).toPoint();
                QTest::mousePress(&window, Qt::LeftButton, {}, middle);
                ASSERT_TRUE(files->property("pressed").toBool());
                animations.driver.advanceBy(400);
                EXPECT_EQ(files->scale(), 1);
                EXPECT_EQ(files->opacity(), 1);
                QTest::mouseRelease(&window, Qt::LeftButton, {}, middle);
                EXPECT_FALSE(store->isNewMessageActive());
                EXPECT_EQ(store->state().selectedTab, WorkspaceTab::files);
            });
}

// A visible item of the drawn tree (repeater delegates and popups included) that `matches`.
QQuickItem* drawnItem(QQuickItem& from, const std::function<bool(QQuickItem&)>& matches) {
    if (!from.isVisible())
        return nullptr;
    if (matches(from))
        return &from;
    for (auto* child : from.childItems())
        if (auto* found = drawnItem(*child, matches))
            return found;
    return nullptr;
}

QQuickItem* drawnNamed(QQuickWindow& window, const QString& name) {
    return drawnItem(*window.contentItem(),
                     [&](QQuickItem& item) { return item.objectName() == name; });
}

// The workspace-scope menu is sized to its label: the label begins 12 points below the scope
// chips and the results 8 points below the label.
TEST_F(OverlayRenders, TheScopeMenuIsSizedToItsLabelBetweenTheChipsAndTheResults) {
    SearchOverlayViewModel overlay(store);
    overlay.present();
    ASSERT_TRUE(overlay.hasAnyResult());
    capture(false, "qml/search/SearchOverlayView.qml",
            {{"viewModel", QVariant::fromValue(&overlay)}}, {1200, 900}, {},
            [&](QQuickWindow&, QQuickItem& root) {
                const auto item = [&](const char* name) {
                    auto* found = testing_render::itemNamed(&root, QString::fromLatin1(name));
                    EXPECT_TRUE(found) << name;
                    return found;
                };
                auto* panel = item("search-panel");
                auto* menu = item("search-scope-menu");
                auto* chip = item("search-scope-All");
                auto* list = item("search-results");
                ASSERT_TRUE(panel && menu && chip && list);
                ASSERT_TRUE(list->isVisible());
                auto* label = menu->property("contentItem").value<QQuickItem*>();
                ASSERT_NE(label, nullptr);
                // What the label draws: its icons and its caption.
                QRectF drawn;
                for (QQuickItem* part : label->childItems())
                    drawn |= testing_render::boxIn(panel, part);
                ASSERT_GT(drawn.height(), 0);
                EXPECT_NEAR(drawn.top() - testing_render::boxIn(panel, chip).bottom(), 12, 0.5);
                EXPECT_NEAR(testing_render::boxIn(panel, list).top() - drawn.bottom(), 8, 0.5)
                    << "the results begin that far below the scope menu's label";
                EXPECT_NEAR(testing_render::boxIn(panel, menu).height(), drawn.height(), 0.5);
            });
}

// A message's age is told from the clock when its row is drawn, not from the store's date: a
// store held at one instant shows a message of that instant as three hours old three hours on.
TEST_F(OverlayRenders, AMessagesAgeIsToldFromTheClockWhenItsRowIsDrawn) {
    using testing_workspace::kReference;
    ASSERT_EQ(store->currentDate(), kReference);
    const auto sent = message(*store->selectedChannelID(), "zebra quartz sighting", 0);
    ASSERT_TRUE(store->insertMessage(sent));
    ManualClock clock(kReference + std::chrono::hours(3));
    SearchOverlayViewModel overlay(store, clock);
    overlay.present();
    overlay.setQuery(QStringLiteral("zebra quartz"));
    capture(false, "qml/search/SearchOverlayView.qml",
            {{"viewModel", QVariant::fromValue(&overlay)}}, {1200, 900}, {},
            [&](QQuickWindow& window, QQuickItem&) {
                const QString name = QStringLiteral("search-row-message-") +
                                     QString::fromStdString(sent.id.uuidString());
                QQuickItem* row = nullptr;
                ASSERT_TRUE(QTest::qWaitFor([&] { return (row = drawnNamed(window, name)); }));
                auto* age = row->findChild<QQuickItem*>(QStringLiteral("search-message-age"));
                ASSERT_TRUE(age);
                EXPECT_EQ(age->property("text").toString(), QStringLiteral("3h ago"));
            });
}

// However the overlay is presented (the rail's button, Workspace > Search, the composer's
// "/search", Ctrl+K), it starts from the scope All across the whole workspace, whatever the last
// presentation was narrowed to.
TEST_F(OverlayRenders, EveryRoadInStartsFromAllAcrossTheWorkspace) {
    SearchOverlayViewModel overlay(store);
    ASSERT_TRUE(store->selectedChannel());
    const auto narrowThenClose = [&] {
        if (!overlay.isPresented())
            store->presentSearch();
        overlay.selectScope(QStringLiteral("People"));
        overlay.setSearchesWholeWorkspace(false);
        ASSERT_EQ(overlay.scopeName(), QStringLiteral("People"));
        ASSERT_NE(overlay.scopeMenuTitle(), QStringLiteral("Across this workspace"));
        overlay.dismiss();
        ASSERT_FALSE(overlay.isPresented());
    };
    const auto expectFresh = [&](const char* road) {
        SCOPED_TRACE(road);
        EXPECT_TRUE(overlay.isPresented());
        EXPECT_EQ(overlay.scopeName(), QStringLiteral("All"));
        EXPECT_EQ(overlay.scopeMenuTitle(), QStringLiteral("Across this workspace"));
        EXPECT_EQ(overlay.activeIndex(), 0);
        ASSERT_GT(overlay.scopes()->rowCount(), 0);
        EXPECT_TRUE(overlay.scopes()
                        ->data(overlay.scopes()->index(0, 0), kSearchScopeRoles.role("selected"))
                        .toBool());
        // Messages and files are searched everywhere again: the selected channel is not all.
        EXPECT_FALSE(overlay.layout().rows.empty());
    };
    const auto activate = [](QQuickWindow& window) {
        window.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    };

    narrowThenClose();
    IconRailViewModel rail(store);
    capture(false, "qml/shell/IconRailView.qml", {{"viewModel", QVariant::fromValue(&rail)}},
            {420, 760}, {}, [&](QQuickWindow& window, QQuickItem&) {
                activate(window);
                auto* button = drawnNamed(window, QStringLiteral("rail-Search"));
                ASSERT_TRUE(button);
                clickOn(window, button);
                expectFresh("rail");
            });

    narrowThenClose();
    DesktopPromptsViewModel prompts;
    UnavailableUpdateService updates;
    InMemoryUserDefaults defaults;
    ScreenWindowPlacement placement;
    ShellViewModel shell{store, prompts, updates, placement};
    capture(false, "qml/shell/WorkspaceCommands.qml", {{"shell", QVariant::fromValue(&shell)}},
            {600, 600}, {}, [&](QQuickWindow& window, QQuickItem&) {
                activate(window);
                ASSERT_TRUE(shell.handleShortcut(Qt::Key_F10, Qt::NoModifier));
                QQuickItem* row = nullptr;
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    row = drawnItem(*window.contentItem(), [](QQuickItem& item) {
                        return item.inherits("QQuickMenuItem") &&
                               item.property("text").toString() == QStringLiteral("Search");
                    });
                    return row && row->height() > 0;
                }));
                clickOn(window, row);
                expectFresh("menu");
            });

    narrowThenClose();
    ComposerViewModel composer(store);
    capture(false, "qml/composer/ComposerView.qml", {{"composer", QVariant::fromValue(&composer)}},
            {640, 240}, {}, [&](QQuickWindow& window, QQuickItem& root) {
                activate(window);
                auto* editor = named(root, "composer-editor");
                ASSERT_TRUE(editor);
                editor->forceActiveFocus();
                typeInto(window, "/search");
                ASSERT_GT(composer.suggestionCount(), 0);
                QTest::keyClick(&window, Qt::Key_Return);
                expectFresh("composer");
            });

    narrowThenClose();
    MenuShortcuts shortcuts(store);
    capture(false, "qml/search/SearchOverlayView.qml",
            {{"viewModel", QVariant::fromValue(&overlay)}}, {1200, 900}, {},
            [&](QQuickWindow& window, QQuickItem&) {
                activate(window);
                QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
                expectFresh("Ctrl+K");
            });
}

// Ctrl+K is the menu's Search command, which shows and hides the overlay: pressed again while the
// overlay is up (its field holding the keyboard), it closes it; the overlay binds no key of its
// own.
// The scope menu says what it searches: the channels of this workspace, or the selected channel.
// Clicking it lists both; choosing the channel renames the drawn button.
TEST_F(OverlayRenders, TheScopeMenuIsLabelledForWhatItSearches) {
    SearchOverlayViewModel overlay(store);
    ASSERT_TRUE(store->selectedChannel());
    const QString channel =
        QStringLiteral("In #") + QString::fromStdString(store->selectedChannel()->name);
    overlay.present();
    capture(false, "qml/search/SearchOverlayView.qml",
            {{"viewModel", QVariant::fromValue(&overlay)}}, {1200, 900}, {},
            [&](QQuickWindow& window, QQuickItem&) {
                const auto shown = [&](const QString& text) -> QQuickItem* {
                    for (QQuickItem* item : testing_render::itemTree(window.contentItem()))
                        if (item->isVisible() && item->property("text").toString() == text)
                            return item;
                    return nullptr;
                };
                QQuickItem* button = drawnNamed(window, QStringLiteral("search-scope-menu"));
                ASSERT_NE(button, nullptr);
                EXPECT_NE(shown(QStringLiteral("Across this workspace")), nullptr);
                EXPECT_EQ(shown(QStringLiteral("Across all workspaces")), nullptr);
                QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(button);
                ASSERT_NE(spoken, nullptr);
                EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("Across this workspace"));

                QTest::mouseClick(
                    &window, Qt::LeftButton, {},
                    testing_render::boxIn(window.contentItem(), button).center().toPoint());
                QQuickItem* entry = nullptr;
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return bool((entry = shown(channel)) != nullptr); }));
                QTest::mouseClick(
                    &window, Qt::LeftButton, {},
                    testing_render::boxIn(window.contentItem(), entry).center().toPoint());
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    return spoken->text(QAccessible::Name) == channel;
                })) << spoken->text(QAccessible::Name).toStdString();
                EXPECT_EQ(overlay.scopeMenuTitle(), channel);
            });
}

TEST_F(OverlayRenders, ASecondCtrlKClosesTheOverlay) {
    SearchOverlayViewModel overlay(store);
    MenuShortcuts shortcuts(store);
    capture(false, "qml/search/SearchOverlayView.qml",
            {{"viewModel", QVariant::fromValue(&overlay)}}, {1200, 900}, {},
            [&](QQuickWindow& window, QQuickItem&) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
                ASSERT_TRUE(overlay.isPresented());
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    return bool(window.activeFocusItem() &&
                                window.activeFocusItem()->objectName() == "search-field");
                }));
                QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
                EXPECT_FALSE(overlay.isPresented()) << "a second Ctrl+K presents it again";
                QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
                EXPECT_TRUE(overlay.isPresented());
            });
}

// The shell's other command keys, pressed at a drawn window as the desktop sends them: Ctrl+1 to
// Ctrl+4 pick the tabs, Ctrl+B folds and unfolds the sidebar, Ctrl+N opens a new message and F10
// asks for the menu.
TEST_F(OverlayRenders, TheShellsCommandKeysWorkAtAnyWindow) {
    SearchOverlayViewModel overlay(store);
    MenuShortcuts shortcuts(store);
    int menus = 0;
    QObject::connect(&shortcuts.shell, &ShellViewModel::menuRequested, [&] { ++menus; });
    capture(false, "qml/search/SearchOverlayView.qml",
            {{"viewModel", QVariant::fromValue(&overlay)}}, {1200, 900}, {},
            [&](QQuickWindow& window, QQuickItem&) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                const Qt::Key digits[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4};
                for (std::size_t i = 0; i < std::size(digits); ++i) {
                    QTest::keyClick(&window, digits[i], Qt::ControlModifier);
                    EXPECT_EQ(store->state().selectedTab, kAllWorkspaceTabs[i]) << i + 1;
                }
                const bool collapsed = store->state().isSidebarCollapsed;
                QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier);
                EXPECT_NE(store->state().isSidebarCollapsed, collapsed);
                QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier);
                EXPECT_EQ(store->state().isSidebarCollapsed, collapsed);
                QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
                EXPECT_TRUE(store->isNewMessageActive());
                QTest::keyClick(&window, Qt::Key_F10);
                EXPECT_EQ(menus, 1);
            });
}

// A hint of a control the overlay covers goes when the overlay is presented, though the pointer
// has not moved: the refresh button's hint was drawn over the search panel.
TEST_F(OverlayRenders, ACoveredControlsHintGoesWhenTheOverlayIsPresented) {
    SearchOverlayViewModel overlay(store);
    ManualClock clock;
    WorkspaceRefreshButtonViewModel refresh(store, clock);
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    QQmlEngine engine;
    DesignTheme::attach(engine, appearance);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import QtQuick.Controls
        import "../search"
        Item {
            required property var refresh
            required property var overlay
            WorkspaceRefreshButton { x: 560; y: 20; viewModel: refresh }
            SearchOverlayView { anchors.fill: parent; viewModel: overlay }
        })",
                      QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/shell/CoveredHint.qml")));
    std::unique_ptr<QObject> object(component.createWithInitialProperties(
        {{"refresh", QVariant::fromValue(&refresh)}, {"overlay", QVariant::fromValue(&overlay)}}));
    auto* root = qobject_cast<QQuickItem*>(object.get());
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1200, 900);
    root->setParentItem(window.contentItem());
    root->setSize(window.size());
    window.show();
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* button = named(*root, "workspace-refresh-button");
    ASSERT_TRUE(button);
    MenuShortcuts shortcuts(store);
    QQmlExpression hint(qmlContext(button), button, QStringLiteral("ToolTip.visible"));
    const auto hinted = [&] { return hint.evaluate().toBool(); };
    const QPoint centre = button->mapToScene({button->width() / 2, button->height() / 2}).toPoint();
    QTest::mouseMove(&window, QPoint(4, window.height() - 4));
    QTest::mouseMove(&window, centre);
    ASSERT_TRUE(QTest::qWaitFor(hinted)) << "the hint shows under the pointer";
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(overlay.isPresented());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !hinted(); })) << "the hint is drawn over search";
    QTest::mouseMove(&window, centre + QPoint(1, 0));
    EXPECT_FALSE(hinted()) << "the covered button is under the pointer but not hovered";
    overlay.dismiss();
    QTest::mouseMove(&window, centre);
    EXPECT_TRUE(QTest::qWaitFor(hinted)) << "uncovered, the button shows its hint again";
}

// The results follow the store while the overlay is open: a matching message that arrives after
// the query was typed is listed at once, without another keystroke.
TEST_F(OverlayRenders, AMatchingMessageThatArrivesWhileOpenIsListed) {
    SearchOverlayViewModel overlay(store);
    overlay.present();
    capture(false, "qml/search/SearchOverlayView.qml",
            {{"viewModel", QVariant::fromValue(&overlay)}}, {1200, 900}, {},
            [&](QQuickWindow& window, QQuickItem&) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    return bool(window.activeFocusItem() &&
                                window.activeFocusItem()->objectName() == "search-field");
                }));
                typeInto(window, "zebracorn");
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return bool(drawnNamed(window, QStringLiteral("search-empty"))); }));
                const auto arrived =
                    message(*store->selectedChannelID(), "the zebracorn brief is in", 90);
                ASSERT_TRUE(store->insertMessage(arrived));
                // At once, not at some later recompute.
                EXPECT_TRUE(overlay.hasAnyResult());
                const QString row = QStringLiteral("search-row-message-") +
                                    QString::fromStdString(arrived.id.uuidString());
                EXPECT_TRUE(QTest::qWaitFor([&] { return drawnNamed(window, row); }, 1000));
                EXPECT_FALSE(drawnNamed(window, QStringLiteral("search-empty")));
                EXPECT_EQ(overlay.activeIndex(), 0);
                // Its age in the label face: 12 points, medium.
                auto* drawnRow = drawnNamed(window, row);
                ASSERT_TRUE(drawnRow);
                auto* age = drawnRow->findChild<QQuickItem*>(QStringLiteral("search-message-age"));
                ASSERT_TRUE(age);
                const auto face = age->property("font").value<QFont>();
                EXPECT_EQ(face.pixelSize(), 12);
                EXPECT_EQ(face.weight(), QFont::Medium);
                // The author (its font set by the row) and the age (the label type) are drawn
                // from the rounded face's Medium file, wider than in Regular; without that file
                // the system draws them Regular.
                QQuickItem* author = nullptr;
                for (QQuickItem* item : testing_render::itemTree(drawnRow))
                    if (item->inherits("QQuickText") &&
                        item->property("text") == drawnRow->property("title"))
                        author = item;
                ASSERT_TRUE(author);
                for (QQuickItem* text : {author, age}) {
                    if (!testing_render::hasRoundedMediumFace())
                        break;
                    const QString shown = text->property("text").toString();
                    SCOPED_TRACE(shown.toStdString());
                    const auto font = text->property("font").value<QFont>();
                    EXPECT_EQ(testing_render::drawnFaces(font, shown),
                              testing_render::roundedMediumFace());
                    QFont regular(DesignTheme::roundedFamily());
                    regular.setPixelSize(font.pixelSize());
                    EXPECT_GT(QFontMetricsF(font).horizontalAdvance(shown),
                              QFontMetricsF(regular).horizontalAdvance(shown) * 1.015);
                }
                // Heard as a row of the results by its texts as they stand: channel, author, age,
                // excerpt.
                QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(drawnRow);
                ASSERT_NE(heard, nullptr);
                EXPECT_EQ(heard->role(), QAccessible::ListItem);
                EXPECT_EQ(heard->text(QAccessible::Name),
                          QString::fromStdString(store->selectedChannel()->name) +
                              QStringLiteral(", ") + drawnRow->property("title").toString() +
                              QStringLiteral(", ") + age->property("text").toString() +
                              QStringLiteral(", the zebracorn brief is in"));
            });
}

// Every key hint is drawn alike, the footer's three and the view-all row's: its keys on the one
// key cap (the label face, 8 points either side of the glyph, 24 high), then its label in the
// caption face and the panel's secondary ink.
TEST_F(OverlayRenders, EveryKeyHintDrawsTheSharedCapThenACaptionInTheSecondaryInk) {
    for (int i = 0; i < 5; ++i)
        store->addChannel("hint room " + std::to_string(i));
    SearchOverlayViewModel overlay(store);
    overlay.present();
    // Three rooms shown of five: the view-all row follows them inside the list's height.
    overlay.selectScope(QStringLiteral("Channels"));
    overlay.setQuery(QStringLiteral("hint room"));
    QString viewAll;
    for (int i = 0; i < overlay.resultRows().rowCount(); ++i)
        if (overlay.resultRows().at(i).kind == SearchResultKind::viewAll)
            viewAll = QStringLiteral("search-row-") + overlay.resultRows().at(i).id;
    ASSERT_FALSE(viewAll.isEmpty()) << "the query leaves results hidden";
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        capture(dark, "qml/search/SearchOverlayView.qml",
                {{"viewModel", QVariant::fromValue(&overlay)}}, {1200, 900}, {},
                [&](QQuickWindow& window, QQuickItem& root) {
                    const auto token = [&](const char* name) {
                        QQmlExpression font(qmlContext(&root), &root,
                                            QStringLiteral("Theme.font('%1')").arg(name));
                        return font.evaluate().value<QFont>();
                    };
                    const QFont caption = token("caption");
                    const QFont label = token("label");
                    const auto ink = root.property("panelSecondary").value<QColor>();
                    const auto textIn = [](QQuickItem& from, const QString& text) {
                        return drawnItem(from, [&](QQuickItem& item) {
                            return item.property("text").toString() == text &&
                                   item.property("font").isValid();
                        });
                    };
                    const auto expectFace = [&](QQuickItem* text, const QFont& face) {
                        ASSERT_TRUE(text);
                        const auto drawn = text->property("font").value<QFont>();
                        EXPECT_EQ(drawn.family(), face.family());
                        EXPECT_EQ(drawn.pixelSize(), face.pixelSize());
                        EXPECT_EQ(drawn.weight(), face.weight());
                        // A text holds its colour in eight bits a channel.
                        EXPECT_EQ(text->property("color").value<QColor>().rgba(), ink.rgba());
                    };
                    auto* footer = drawnNamed(window, QStringLiteral("search-footer"));
                    auto* row = drawnNamed(window, viewAll);
                    ASSERT_TRUE(footer);
                    ASSERT_TRUE(row) << viewAll.toStdString();
                    for (const char* hint : {"Navigate", "Open", "Close"}) {
                        SCOPED_TRACE(hint);
                        expectFace(textIn(*footer, QString::fromLatin1(hint)), caption);
                    }
                    expectFace(textIn(*row, QStringLiteral("Enter")), caption);
                    // The row's Return key is the footer's: the same cap, the same glyph.
                    auto* footerKey = textIn(*footer, QStringLiteral("\u21B5"));
                    auto* rowKey = textIn(*row, QStringLiteral("\u21B5"));
                    ASSERT_TRUE(footerKey && rowKey);
                    for (QQuickItem* key : {footerKey, rowKey}) {
                        expectFace(key, label);
                        QQuickItem* cap = key->parentItem();
                        EXPECT_DOUBLE_EQ(cap->width(), key->implicitWidth() + 16);
                        EXPECT_DOUBLE_EQ(cap->height(), 24);
                        EXPECT_DOUBLE_EQ(cap->property("radius").toReal(), 7);
                    }
                    EXPECT_DOUBLE_EQ(rowKey->parentItem()->width(),
                                     footerKey->parentItem()->width());
                    auto* esc = textIn(*footer, QStringLiteral("Esc"));
                    ASSERT_TRUE(esc);
                    EXPECT_DOUBLE_EQ(esc->parentItem()->width(), esc->implicitWidth() + 16);
                });
    }
}

// The search field's box and every key cap stroke their 1-point hairline centred on their edge:
// the outline is half a point larger on every side, its corners half a point rounder, in the
// hairline ink and with nothing filled.
TEST_F(OverlayRenders, TheFieldAndKeyCapHairlinesAreCentredOnTheirEdge) {
    SearchOverlayViewModel overlay(store);
    overlay.present();
    capture(false, "qml/search/SearchOverlayView.qml",
            {{"viewModel", QVariant::fromValue(&overlay)}}, {1200, 900}, {},
            [&](QQuickWindow&, QQuickItem& root) {
                const auto expectCentred = [](QQuickItem* shape, const char* outlineName) {
                    ASSERT_NE(shape, nullptr);
                    auto* outline =
                        testing_render::itemNamed(shape, QString::fromLatin1(outlineName));
                    ASSERT_NE(outline, nullptr);
                    const QRectF edge =
                        shape->mapRectToScene(QRectF(0, 0, shape->width(), shape->height()));
                    const QRectF line = outline->mapRectToScene(
                        QRectF(0, 0, outline->width(), outline->height()));
                    EXPECT_EQ(line, edge.adjusted(-0.5, -0.5, 0.5, 0.5));
                    EXPECT_EQ(outline->property("radius").toReal(),
                              shape->property("radius").toReal() + 0.5);
                    EXPECT_EQ(outline->property("borderWidth").toReal(), 1);
                    const QColor ink = outline->property("borderColor").value<QColor>();
                    EXPECT_EQ(ink.rgb() & 0xFFFFFF, 0x000000u);
                    EXPECT_NEAR(ink.alphaF(), 0.07, 0.003);
                    EXPECT_EQ(outline->property("color").value<QColor>().alpha(), 0);
                };
                auto* box = named(root, "search-field-box");
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->property("radius").toReal(), 15);
                {
                    SCOPED_TRACE("field");
                    expectCentred(box, "search-field-outline");
                }
                int caps = 0;
                for (QQuickItem* item : testing_render::itemTree(&root))
                    if (item->objectName() == QLatin1String("key-cap-label")) {
                        SCOPED_TRACE(item->property("text").toString().toStdString());
                        QQuickItem* cap = item->parentItem();
                        EXPECT_EQ(cap->property("radius").toReal(), 7);
                        expectCentred(cap, "key-cap-outline");
                        ++caps;
                    }
                // The field's Esc and the footer's hints.
                EXPECT_GE(caps, 4);
            });
}

// The shared search field in a window of its own, in a host that owns the query (as the
// connectors page does), counts its submissions and tells the appearance's primary label colour.
struct SearchFieldHost {
    InMemoryUserDefaults defaults;
    AppearanceController appearance{defaults};
    QQmlEngine engine;
    std::unique_ptr<QObject> object;
    QQuickItem* host = nullptr;
    QQuickWindow window;

    // Fails the test unless the host is made and its window has the keyboard.
    bool show() {
        DesignTheme::attach(engine, appearance);
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import Velnor
import "qrc:/qt/qml/Velnor/qml/design"
Item {
    id: host
    property string query
    property int submits: 0
    property bool submitting: true
    readonly property color label: Theme.primaryText
    width: 400; height: 100
    WorkspaceSearchField {
        objectName: "field"
        query: host.query
        prompt: "Search connectors"
        accessibleName: prompt
        submits: host.submitting
        onQueryEdited: (text) => host.query = text
        onSubmitted: host.submits++
    }
})",
                          QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/search_field_host.qml")));
        object.reset(component.create());
        host = qobject_cast<QQuickItem*>(object.get());
        if (!host) {
            ADD_FAILURE() << component.errorString().toStdString();
            return false;
        }
        window.resize(400, 100);
        host->setParentItem(window.contentItem());
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        window.requestActivate();
        return QTest::qWaitForWindowActive(&window);
    }
};

// The shared search field in a host that owns the query, as the connectors page does. The clear
// button is its glyph alone: held down, it keeps its look.
TEST(SharedSearchField, AnySpaceShowsClearWhichEmptiesIntoFocusAndReturnSubmitsOnlyWhenAsked) {
    // Made before the window, so that OpenGL's render loop keeps to it too.
    testing_render::SteppedAnimations animations;
    SearchFieldHost shown;
    ASSERT_TRUE(shown.show());
    auto* host = shown.host;
    auto& window = shown.window;
    auto* field = named(*host, "field");
    auto* input = named(*host, "workspace-search-input");
    auto* clear = named(*host, "workspace-search-clear");
    ASSERT_TRUE(field && input && clear);
    EXPECT_FALSE(clear->isVisible());
    clickOn(window, input);
    ASSERT_TRUE(QTest::qWaitFor([&] { return input->hasActiveFocus(); }));
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_EQ(host->property("query").toString(), " ");
    EXPECT_TRUE(clear->isVisible()) << "a single space is text";
    // Clearing from outside the field: the query empties and the field has the focus.
    input->setFocus(false);
    field->setFocus(false);
    host->forceActiveFocus();
    ASSERT_FALSE(input->hasActiveFocus());
    // Held, then let go: a click.
    EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(window, *clear, animations.driver));
    EXPECT_EQ(host->property("query").toString(), "");
    EXPECT_TRUE(input->hasActiveFocus());
    EXPECT_FALSE(clear->isVisible());
    typeInto(window, "a very long query that runs well past the field");
    EXPECT_EQ(field->width(), 320);
    EXPECT_EQ(field->height(), 44);
    QTest::keyClick(&window, Qt::Key_Return);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(host->property("submits").toInt(), 2);
    EXPECT_EQ(host->property("query").toString(),
              "a very long query that runs well past the field");
    host->setProperty("submitting", false);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(host->property("submits").toInt(), 2) << "no action: Return does nothing";
}

// The shared search field's outline: 1 point wide, 2 while the field has the keyboard, in the
// adaptive hairline (black 8 % in light, white 15.2 % in dark) or, with increased contrast, the
// primary label colour; its row is inset 14 points at the trailing edge while the query is empty
// and not at all while it holds text (the clear button's 44-point area reaches the edge).
TEST(SharedSearchField, TheOutlineFollowsFocusAndContrastAndTheTrailingInsetTheQuery) {
    for (const bool dark : {false, true}) {
        for (const bool increased : {false, true}) {
            SCOPED_TRACE(testing::Message() << (dark ? "dark" : "light")
                                            << (increased ? ", increased contrast" : ""));
            SearchFieldHost shown;
            shown.appearance.setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            shown.appearance.setIncreasedContrastOverride(increased ? QStringLiteral("on")
                                                                    : QStringLiteral("off"));
            ASSERT_TRUE(shown.show());
            auto* host = shown.host;
            auto& window = shown.window;
            auto* field = named(*host, "field");
            auto* outline = named(*host, "workspace-search-outline");
            auto* input = named(*host, "workspace-search-input");
            auto* clear = named(*host, "workspace-search-clear");
            ASSERT_TRUE(field && outline && input && clear);
            auto* border = outline->property("border").value<QObject*>();
            ASSERT_NE(border, nullptr);

            const QColor expected =
                increased ? host->property("label").value<QColor>()
                          : (dark ? QColor::fromRgbF(1, 1, 1, 0.152f) : QColor::fromRgbF(0, 0, 0, 0.08f));
            const QColor drawn = border->property("color").value<QColor>();
            EXPECT_EQ(drawn.rgb(), expected.rgb());
            EXPECT_NEAR(drawn.alphaF(), expected.alphaF(), 1.0 / 255);
            EXPECT_EQ(border->property("width").toReal(), 1);

            // The row's trailing edge: 14 points in while the query is empty.
            const auto rightOf = [&](QQuickItem* item) {
                return item->mapToItem(field, QPointF(item->width(), 0)).x();
            };
            EXPECT_EQ(rightOf(input), 320 - 14);

            clickOn(window, input);
            ASSERT_TRUE(QTest::qWaitFor([&] { return input->hasActiveFocus(); }));
            EXPECT_EQ(border->property("width").toReal(), 2);
            EXPECT_EQ(border->property("color").value<QColor>(), drawn) << "focus changed the colour";

            QTest::keyClick(&window, Qt::Key_Space);
            ASSERT_TRUE(clear->isVisible());
            ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));
            EXPECT_EQ(rightOf(clear), 320) << "the clear button stops short of the edge";
            EXPECT_EQ(field->width(), 320);
        }
    }
}

// A translation of the results count that shows it was looked up with the number.
class CountTranslator final : public QTranslator {
  public:
    CountTranslator() { QCoreApplication::installTranslator(this); }
    ~CountTranslator() override { QCoreApplication::removeTranslator(this); }
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int n) const override {
        if (QByteArrayView(context) !=
                QByteArrayView(SearchOverlayViewModel::staticMetaObject.className()) ||
            QByteArrayView(source) != QByteArrayView("%n result(s)"))
            return {};
        return n == 1 ? QStringLiteral("%n Treffer (eins)") : QStringLiteral("%n Treffer");
    }
};

// A section header's count agrees with its number, in English as the key gives it and in the
// user's language through the lookup, as the overlay draws it.
TEST_F(OverlayRenders, ASectionsCountAgreesWithItsNumberInTheUsersLanguage) {
    store->addChannel("zq solitary");
    store->addChannel("zq pair north");
    store->addChannel("zq pair south");
    SearchOverlayViewModel overlay(store);
    overlay.present();
    overlay.selectScope(QStringLiteral("Channels"));
    capture(false, "qml/search/SearchOverlayView.qml",
            {{"viewModel", QVariant::fromValue(&overlay)}}, {1200, 900}, {},
            [&](QQuickWindow& window, QQuickItem&) {
                // The count drawn beside the "Channels" header.
                const auto count = [&]() -> QString {
                    for (QQuickItem* row : testing_render::itemTree(window.contentItem())) {
                        if (!row->isVisible() || !row->property("isHeader").toBool())
                            continue;
                        QStringList texts;
                        for (QQuickItem* item : testing_render::itemTree(row))
                            if (item->isVisible() && item->inherits("QQuickText"))
                                texts << item->property("text").toString();
                        if (texts.removeAll(QStringLiteral("Channels")) == 1 && texts.size() == 1)
                            return texts.front();
                    }
                    return {};
                };
                const struct {
                    const char* query;
                    bool translated;
                    QString shown;
                } cases[] = {
                    {"zq solitary", false, QStringLiteral("1 result")},
                    {"zq pair", false, QStringLiteral("2 results")},
                    {"zq solitary", true, QStringLiteral("1 Treffer (eins)")},
                    {"zq pair", true, QStringLiteral("2 Treffer")},
                };
                for (const auto& c : cases) {
                    SCOPED_TRACE(std::string(c.query) + (c.translated ? ", translated" : ""));
                    std::optional<CountTranslator> translation;
                    if (c.translated)
                        translation.emplace();
                    overlay.setQuery(QString());
                    overlay.setQuery(QString::fromLatin1(c.query));
                    EXPECT_TRUE(QTest::qWaitFor([&] { return count() == c.shown; }))
                        << "drawn: " << count().toStdString();
                }
            });
}

// A section header is heard as its two texts, the title and its count: no heading, and no one
// element that says both.
TEST_F(OverlayRenders, ASectionHeaderIsHeardAsItsTitleAndItsCount) {
    const testing_workspace::ScreenReaderOn screenReader;
    store->addChannel("zq pair north");
    store->addChannel("zq pair south");
    SearchOverlayViewModel overlay(store);
    overlay.present();
    overlay.selectScope(QStringLiteral("Channels"));
    capture(false, "qml/search/SearchOverlayView.qml",
            {{"viewModel", QVariant::fromValue(&overlay)}}, {1200, 900}, {},
            [&](QQuickWindow& window, QQuickItem&) {
                overlay.setQuery(QStringLiteral("zq pair"));
                const auto heard = [&] {
                    return testing_workspace::heardUnder(
                        QAccessible::queryAccessibleInterface(&window));
                };
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    return heard().contains({QAccessible::StaticText, QStringLiteral("2 results")});
                }));
                const auto nodes = heard();
                EXPECT_TRUE(nodes.contains({QAccessible::StaticText, QStringLiteral("Channels")}));
                for (const auto& [role, name] : nodes) {
                    EXPECT_NE(role, QAccessible::Heading) << name.toStdString();
                    EXPECT_FALSE(name.contains(QStringLiteral("Channels, "))) << name.toStdString();
                }
            });
}

}  // namespace
}  // namespace velnor
