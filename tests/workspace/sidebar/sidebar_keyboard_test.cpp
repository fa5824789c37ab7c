// The channel sidebar driven from the keyboard in a real window: arrows, Home and End move
// between rows without wrapping, Return opens the focused row's channel.

// First: the store, with Qt's keywords set aside, before the store fixture includes it.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QColor>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>
#include <vector>

#include "core/services/release/update_servicing.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/viewmodels/sidebar/channel_mark.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"
#include "workspace/viewmodels/sidebar/sidebar_account_row_view_model.h"
#include "workspace/viewmodels/workspace_menu/account_menu_card_view_model.h"

namespace velnor::testing_workspace {
namespace {

struct SidebarKeyboard : WorkspaceStoreFixture {};

// The item named `name` at or under `at`, found through the item tree (delegates and repeaters'
// items are not QObject children).
QQuickItem* namedItem(QQuickItem* at, const QString& name) {
    if (at->objectName() == name)
        return at;
    for (QQuickItem* child : at->childItems())
        if (QQuickItem* found = namedItem(child, name))
            return found;
    return nullptr;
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

// The list's row `row` has the keyboard; its mark draws no ring and is hidden from assistive
// technology, the row speaking for it.
void expectTheRowKeepsItsMarkQuiet(QQuickItem* list, int row) {
    auto* drawn = namedItem(list, QStringLiteral("channelRow-%1").arg(row));
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(drawn->property("keyboardFocused").toBool());
    auto* mark = namedItem(drawn, QStringLiteral("channelMark"));
    ASSERT_NE(mark, nullptr);
    auto* ring = namedItem(mark, QStringLiteral("markFocusRing"));
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(ring->isVisible()) << "the row's mark takes the row's focus ring";
    auto* spoken = QAccessible::queryAccessibleInterface(drawn);
    ASSERT_NE(spoken, nullptr);
    EXPECT_FALSE(offers(spoken, mark)) << "the row's mark is offered beside the row's label";
}

// The account row drawn at the foot of a window, its menu card behind it, and its button found.
struct AccountRowScene {
    explicit AccountRowScene(std::shared_ptr<WorkspaceStore> s)
        : store(std::move(s)),
          card({.store = store,
                .updates = updates,
                .openURL = [](const std::string&) {},
                .signOut = [] {}}),
          account(store, updates) {
        account.setMenuCard(&card);
    }
    ~AccountRowScene() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void show() {
        window.resize(300, 640);
        QQmlComponent component(
            &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/sidebar/SidebarAccountRow.qml")));
        view.reset(
            component.createWithInitialProperties({{"viewModel", QVariant::fromValue(&account)}}));
        auto* item = qobject_cast<QQuickItem*>(view.get());
        ASSERT_NE(item, nullptr) << component.errorString().toStdString();
        item->setParentItem(window.contentItem());
        item->setWidth(window.width());
        item->setY(window.height() - item->height());
        window.show();
        window.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        button = item->findChild<QQuickItem*>(QStringLiteral("sidebar-account-button"));
        ASSERT_NE(button, nullptr);
    }

    std::shared_ptr<WorkspaceStore> store;
    UnavailableUpdateService updates;
    AccountMenuCardViewModel card;
    SidebarAccountRowViewModel account;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* button = nullptr;
};

TEST_F(SidebarKeyboard, ArrowsHomeEndAndReturnWalkAndOpenRows) {
    auto store = makeStore();  // the fixture workspace
    ChannelSidebarViewModel sidebar(store);
    const int rows = sidebar.model().rowCount();
    ASSERT_GT(rows, 3);

    QQmlEngine engine;
    QQuickWindow window;
    window.resize(280, 640);
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/sidebar/ChannelSidebarView.qml")));
    std::unique_ptr<QObject> view(
        component.createWithInitialProperties({{"sidebar", QVariant::fromValue(&sidebar)}}));
    auto* item = qobject_cast<QQuickItem*>(view.get());
    ASSERT_NE(item, nullptr) << component.errorString().toStdString();
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    window.show();
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    auto* list = item->findChild<QQuickItem*>(QStringLiteral("channelList"));
    ASSERT_NE(list, nullptr);
    list->forceActiveFocus();
    const auto current = [&] { return list->property("currentIndex").toInt(); };
    const auto press = [&](Qt::Key key) { QTest::keyClick(&window, key); };

    press(Qt::Key_Home);
    EXPECT_EQ(current(), 0);
    press(Qt::Key_Up);  // the first row stays
    EXPECT_EQ(current(), 0);
    press(Qt::Key_Down);
    EXPECT_EQ(current(), 1);
    // The focused row shows the focus itself and speaks for its mark: the mark has no ring and
    // is not offered apart from the row.
    ASSERT_NO_FATAL_FAILURE(expectTheRowKeepsItsMarkQuiet(list, 1));
    press(Qt::Key_End);
    EXPECT_EQ(current(), rows - 1);
    press(Qt::Key_Down);  // no wrap-around
    EXPECT_EQ(current(), rows - 1);
    press(Qt::Key_Up);
    press(Qt::Key_Return);
    EXPECT_EQ(store->selectedChannelID(), sidebar.model().at(rows - 2).id);
    EXPECT_EQ(sidebar.selectedRow(), rows - 2);
    // Space opens the focused channel as Return does.
    press(Qt::Key_Up);
    const int focusedRow = current();
    ASSERT_LT(focusedRow, rows - 2);
    press(Qt::Key_Space);
    EXPECT_EQ(store->selectedChannelID(), sidebar.model().at(focusedRow).id);
    EXPECT_EQ(sidebar.selectedRow(), focusedRow);

    // Another space: the focused row lets go; a focused filter choice keeps the focus.
    const auto home = store->state().activeSpaceID;
    const WorkspaceSpace scratch{Uuid::random(), "Scratch", std::nullopt, kReference};
    store->installSpace(scratch, {}, {});
    store->switchToSpace(scratch.id, false);
    EXPECT_FALSE(list->hasActiveFocus());
    // The chips are a repeater's items: found through the item tree.
    const std::function<QQuickItem*(QQuickItem*)> chip = [&](QQuickItem* at) -> QQuickItem* {
        if (at->objectName() == QStringLiteral("filter-unread"))
            return at;
        for (QQuickItem* child : at->childItems())
            if (QQuickItem* found = chip(child))
                return found;
        return nullptr;
    };
    auto* filter = chip(item);
    ASSERT_NE(filter, nullptr);
    filter->forceActiveFocus(Qt::TabFocusReason);
    store->switchToSpace(home, false);
    EXPECT_TRUE(filter->hasActiveFocus());

    // Beside the new-message canvas the rows are destinations, with the same quiet mark.
    store->showNewMessage();
    ASSERT_TRUE(sidebar.isNewMessageActive());
    list->forceActiveFocus();
    press(Qt::Key_Home);
    press(Qt::Key_Down);
    ASSERT_EQ(current(), 1);
    ASSERT_NO_FATAL_FAILURE(expectTheRowKeepsItsMarkQuiet(list, 1));
}

// The focus is on a channel: a change elsewhere in the list leaves it on that channel, and the
// channel leaving the list (archived, searched away) takes the focus with it instead of handing it
// to the row that slides into its place.
TEST_F(SidebarKeyboard, TheFocusStaysWithItsChannelAndLeavesWithIt) {
    auto store = makeStore();
    ChannelSidebarViewModel sidebar(store);
    ASSERT_GT(sidebar.model().rowCount(), 4);

    QQmlEngine engine;
    QQuickWindow window;
    window.resize(280, 640);
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/sidebar/ChannelSidebarView.qml")));
    std::unique_ptr<QObject> view(
        component.createWithInitialProperties({{"sidebar", QVariant::fromValue(&sidebar)}}));
    auto* item = qobject_cast<QQuickItem*>(view.get());
    ASSERT_NE(item, nullptr) << component.errorString().toStdString();
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    window.show();
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* list = item->findChild<QQuickItem*>(QStringLiteral("channelList"));
    ASSERT_NE(list, nullptr);
    const auto press = [&](Qt::Key key) { QTest::keyClick(&window, key); };
    // The names of the rows drawn with the keyboard focus.
    const auto focusedNames = [&] {
        QStringList names;
        for (int row = 0; row < sidebar.model().rowCount(); ++row)
            if (auto* drawn = namedItem(list, QStringLiteral("channelRow-%1").arg(row));
                drawn && drawn->property("keyboardFocused").toBool())
                names << drawn->property("name").toString();
        return names;
    };

    list->forceActiveFocus();
    press(Qt::Key_Home);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    const QString focused = sidebar.model().at(3).name;
    ASSERT_EQ(focusedNames(), QStringList{focused});

    // A row above it goes: the focus stays on its channel.
    sidebar.toggleArchive(1);
    ASSERT_EQ(sidebar.model().at(2).name, focused);
    EXPECT_TRUE(list->hasActiveFocus());
    EXPECT_EQ(focusedNames(), QStringList{focused});

    // Its own channel goes: no row keeps the focus.
    sidebar.toggleArchive(2);
    ASSERT_NE(sidebar.model().at(2).name, focused);
    EXPECT_FALSE(list->hasActiveFocus()) << "the focus passed to the next row";
    EXPECT_EQ(focusedNames(), QStringList{});

    // Searched away: the same.
    list->forceActiveFocus();
    press(Qt::Key_End);
    const QString last = sidebar.model().at(sidebar.model().rowCount() - 1).name;
    ASSERT_EQ(focusedNames(), QStringList{last});
    sidebar.openSearchField();
    sidebar.setSearchText(sidebar.model().at(0).name);
    for (const auto& row : sidebar.model().rows())
        ASSERT_NE(row.name, last) << "the search keeps the focused channel";
    EXPECT_FALSE(list->hasActiveFocus());
    EXPECT_EQ(focusedNames(), QStringList{});
}

// A mark shown focused on its own wears the accent ring and is one element, spoken by its label.
TEST_F(SidebarKeyboard, AFocusedMarkWearsTheRingAndSpeaksItsLabel) {
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(80, 80);
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/sidebar/ChannelIdentityMark.qml")));
    std::unique_ptr<QObject> view(
        component.createWithInitialProperties({{"kind", int(ChannelMark::Kind::Symbol)},
                                               {"symbol", QStringLiteral("lock.fill")},
                                               {"label", QStringLiteral("Private channel")},
                                               {"isKeyboardFocused", true}}));
    auto* mark = qobject_cast<QQuickItem*>(view.get());
    ASSERT_NE(mark, nullptr) << component.errorString().toStdString();
    mark->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* ring = namedItem(mark, QStringLiteral("markFocusRing"));
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    auto* spoken = QAccessible::queryAccessibleInterface(mark);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("Private channel"));
    EXPECT_EQ(spoken->childCount(), 0) << "what the mark draws is not read";
    mark->setProperty("isKeyboardFocused", false);
    EXPECT_FALSE(ring->isVisible());
}

// A signed-in member is drawn as their initials on the workspace's theme colour, not as a member
// avatar of their style, and not as their picture when they have one: the monogram keeps the
// picture's address and draws no picture.
TEST_F(SidebarKeyboard, TheSignedInAccountIsDrawnAsItsMonogramOnTheThemeColour) {
    auto store = makeStore({RuntimeDataMode::production("prod"), true});
    WorkspaceMember ada;
    ada.name = "Ada Lovelace";
    ada.avatarURL = "https://cdn.example.com/ada.png";
    store->setSignedInMember(ada, std::nullopt);
    AccountRowScene scene(store);
    ASSERT_NO_FATAL_FAILURE(scene.show());
    const std::function<QQuickItem*(QQuickItem*)> monogram = [&](QQuickItem* at) -> QQuickItem* {
        if (QString::fromUtf8(at->metaObject()->className())
                .startsWith(QStringLiteral("InitialsAvatar")))
            return at;
        for (QQuickItem* child : at->childItems())
            if (QQuickItem* found = monogram(child))
                return found;
        return nullptr;
    };
    QQuickItem* drawn = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (drawn = monogram(scene.button)) != nullptr; }));
    EXPECT_TRUE(drawn->isVisible());
    EXPECT_EQ(drawn->property("initials").toString(), QStringLiteral("AL"));
    EXPECT_EQ(drawn->property("themeIndex").toInt(), int(store->state().backgroundSwatchIndex));
    EXPECT_EQ(drawn->property("avatarURL").toString(),
              QStringLiteral("https://cdn.example.com/ada.png"));
    const std::function<bool(QQuickItem*)> picture = [&](QQuickItem* at) {
        if (QString::fromUtf8(at->metaObject()->className())
                .startsWith(QStringLiteral("RemoteAvatar")))
            return true;
        for (QQuickItem* child : at->childItems())
            if (picture(child))
                return true;
        return false;
    };
    EXPECT_FALSE(picture(scene.button)) << "the member's picture is asked for";
}

// The account button is a plain one: a press leaves the row as drawn, and letting go opens the
// menu. Assistive technology finds it in the window's tree and hears the account's name alone.
TEST_F(SidebarKeyboard, TheAccountButtonIsHeardAsTheNameAndKeepsItsLookWhilePressed) {
    const ScreenReaderOn reader;
    testing_render::SteppedAnimations animations;
    auto store = makeStore({RuntimeDataMode::production("prod"), true});
    ASSERT_FALSE(store->saveAccountProfile("ada-lovelace", "Ada Lovelace"));
    AccountRowScene scene(store);
    ASSERT_NO_FATAL_FAILURE(scene.show());

    std::vector<QString> buttons;
    const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* at) {
        for (int i = 0; i < at->childCount(); ++i)
            if (QAccessibleInterface* child = at->child(i)) {
                if (child->role() == QAccessible::Button && !child->state().invisible)
                    buttons.push_back(child->text(QAccessible::Name));
                walk(child);
            }
    };
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&scene.window);
    ASSERT_NE(window, nullptr);
    walk(window);
    EXPECT_EQ(buttons, std::vector<QString>{QStringLiteral("Ada Lovelace")});

    EXPECT_TRUE(
        testing_render::keepsItsLookWhileHeld(scene.window, *scene.button, animations.driver));
    EXPECT_TRUE(QTest::qWaitFor([&] { return scene.account.isMenuPresented(); }));
}

// As a screen reader hears the account row: the account button and nothing around it, the row
// itself no element of its own.
TEST_F(SidebarKeyboard, TheAccountRowIsNoElementAroundItsButton) {
    const ScreenReaderOn reader;
    auto store = makeStore({RuntimeDataMode::production("prod"), true});
    ASSERT_FALSE(store->saveAccountProfile("ada-lovelace", "Ada Lovelace"));
    AccountRowScene scene(store);
    ASSERT_NO_FATAL_FAILURE(scene.show());
    auto* row = qobject_cast<QQuickItem*>(scene.view.get());
    ASSERT_NE(row, nullptr);
    bool buttonHeard = false;
    eachAccessible(QAccessible::queryAccessibleInterface(&scene.window),
                   [&](QAccessibleInterface& face) {
                       EXPECT_NE(face.object(), row) << "the row is heard as " << face.role() << " "
                                                     << face.text(QAccessible::Name).toStdString();
                       buttonHeard = buttonHeard || face.object() == scene.button;
                   });
    EXPECT_TRUE(buttonHeard);
}

// A staged update with an install action, counting installs asked for now.
class StagedUpdate final : public UpdateServicing {
  public:
    int installsNow = 0;
    std::optional<std::string> stagedUpdateVersion() const override { return "2.5.1"; }
    bool canInstallStagedUpdate() const override { return true; }
    void installStagedUpdate() override { ++installsNow; }
    void checkForUpdates() override {}
    [[nodiscard]] ObservationToken observe(
        std::function<void(UpdateServiceAspect)> callback) override {
        return changes.observe(std::move(callback));
    }
    Observable<UpdateServiceAspect> changes;
};

// The drawn Update pill, clicked and then pressed by Space, installs the staged update and
// relaunches at each press, as the account menu's Relaunch does; only its capsule takes a click.
TEST_F(SidebarKeyboard, TheUpdatePillInstallsAndRelaunches) {
    auto store = makeStore();
    StagedUpdate updates;
    SidebarAccountRowViewModel account(store, updates);
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(300, 640);
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/sidebar/SidebarAccountRow.qml")));
    std::unique_ptr<QObject> view(
        component.createWithInitialProperties({{"viewModel", QVariant::fromValue(&account)}}));
    auto* item = qobject_cast<QQuickItem*>(view.get());
    ASSERT_NE(item, nullptr) << component.errorString().toStdString();
    item->setParentItem(window.contentItem());
    item->setWidth(window.width());
    item->setY(window.height() - item->height());
    window.show();
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* pill = item->findChild<QQuickItem*>(QStringLiteral("sidebar-update-pill"));
    ASSERT_NE(pill, nullptr);
    ASSERT_TRUE(pill->isVisible());
    QAccessibleInterface* said = QAccessible::queryAccessibleInterface(pill);
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->text(QAccessible::Name), QStringLiteral("Update to Velnor 2.5.1 and relaunch"));

    // The capsule is the hit area: a click in a corner of its box, outside the rounded end, is
    // not the pill's.
    QTest::mouseClick(&window, Qt::LeftButton, {}, pill->mapToScene(QPointF(1, 1)).toPoint());
    EXPECT_EQ(updates.installsNow, 0) << "a corner of the box is not the capsule";
    QTest::keyClick(&window, Qt::Key_Escape);
    QTest::mouseClick(&window, Qt::LeftButton, {},
                      pill->mapToScene(QPointF(pill->width() / 2, pill->height() / 2)).toPoint());
    EXPECT_EQ(updates.installsNow, 1) << "a click installs and relaunches at once";
    EXPECT_EQ(said->text(QAccessible::Name), QStringLiteral("Update to Velnor 2.5.1 and relaunch"));
    pill->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_EQ(updates.installsNow, 2) << "Space presses it";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
}

// The account menu from the keyboard: Return on the account button opens it with a row of the
// card focused, Tab walks on inside it, and Escape closes it with the menu marked dismissed.
TEST_F(SidebarKeyboard, TheAccountMenuOpensWithARowFocusedAndEscapeClosesIt) {
    AccountRowScene scene(makeStore());
    ASSERT_NO_FATAL_FAILURE(scene.show());
    auto& window = scene.window;
    auto& account = scene.account;
    auto* button = scene.button;
    button->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_TRUE(account.isMenuPresented());
    const auto focusedInCard = [&] {
        for (auto* at = window.activeFocusItem(); at; at = at->parentItem())
            if (at->objectName() == QStringLiteral("account-menu-card"))
                return at != window.activeFocusItem();
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(focusedInCard)) << "a row of the card has the focus";
    auto* first = window.activeFocusItem();
    EXPECT_TRUE(first->property("visualFocus").toBool()) << "opened from the keyboard: ringed";
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_TRUE(focusedInCard());
    EXPECT_NE(window.activeFocusItem(), first);

    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !account.isMenuPresented(); }));
}

// Opened with the pointer, the card gives its first row the keyboard but neither fill nor ring: a
// row is filled only while the pointer is over it, and a row the keyboard moved to shows the
// focus ring instead.
TEST_F(SidebarKeyboard, AMenuRowIsFilledOnlyWhileHovered) {
    AccountRowScene scene(makeStore());
    ASSERT_NO_FATAL_FAILURE(scene.show());
    auto& window = scene.window;
    auto& account = scene.account;
    auto* button = scene.button;
    const QPoint onButton = button->mapToScene(button->boundingRect().center()).toPoint();
    QTest::mouseClick(&window, Qt::LeftButton, {}, onButton);
    ASSERT_TRUE(account.isMenuPresented());
    QQuickItem* first = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        first = window.activeFocusItem();
        return first && first->property("highlighted").isValid();
    })) << "a row of the card has the focus";
    const auto filled = [](QQuickItem* row) {
        return row->property("highlighted").toBool() ||
               row->property("fillColor").value<QColor>().alpha() > 0;
    };
    const auto ring = [](QQuickItem* row) {
        for (auto* child : row->childItems())
            if (child->objectName() == QStringLiteral("menu-row-focus"))
                return child->isVisible();
        return false;
    };
    EXPECT_FALSE(filled(first)) << "the focus given on opening is no hover";
    EXPECT_FALSE(ring(first)) << "opened by the pointer, the first row shows no ring";

    QTest::mouseMove(&window, first->mapToScene(first->boundingRect().center()).toPoint());
    EXPECT_TRUE(QTest::qWaitFor([&] { return filled(first); }));
    QTest::mouseMove(&window, QPoint(window.width() - 2, 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !filled(first); }));

    QTest::keyClick(&window, Qt::Key_Tab);
    auto* next = window.activeFocusItem();
    ASSERT_NE(next, first);
    ASSERT_TRUE(next->property("highlighted").isValid());
    EXPECT_FALSE(filled(next));
    EXPECT_TRUE(ring(next)) << "the keyboard's row shows the ring";

    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !account.isMenuPresented(); }));
}

}  // namespace
}  // namespace velnor::testing_workspace
