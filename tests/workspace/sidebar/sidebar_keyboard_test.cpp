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

#include "core/services/release/update_servicing.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"
#include "workspace/viewmodels/sidebar/sidebar_account_row_view_model.h"
#include "workspace/viewmodels/workspace_menu/account_menu_card_view_model.h"

namespace velnor::testing_workspace {
namespace {

struct SidebarKeyboard : WorkspaceStoreFixture {};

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
    // The focused row's mark wears the ring, and each mark is spoken by its own label.
    const std::function<QQuickItem*(QQuickItem*, const QString&)> named =
        [&](QQuickItem* at, const QString& name) -> QQuickItem* {
        if (at->objectName() == name)
            return at;
        for (QQuickItem* child : at->childItems())
            if (QQuickItem* found = named(child, name))
                return found;
        return nullptr;
    };
    const auto ringOf = [&](int row) -> QQuickItem* {
        auto* drawn = named(list, QStringLiteral("channelRow-%1").arg(row));
        auto* mark = drawn ? named(drawn, QStringLiteral("channelMark")) : nullptr;
        return mark ? named(mark, QStringLiteral("markFocusRing")) : nullptr;
    };
    ASSERT_NE(ringOf(0), nullptr);
    ASSERT_NE(ringOf(1), nullptr);
    EXPECT_TRUE(ringOf(1)->isVisible());
    EXPECT_FALSE(ringOf(0)->isVisible());
    auto* mark = ringOf(1)->parentItem();
    auto* spoken = QAccessible::queryAccessibleInterface(mark);
    ASSERT_NE(spoken, nullptr);
    EXPECT_FALSE(spoken->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(spoken->text(QAccessible::Name), sidebar.model().at(1).markLabel);
    press(Qt::Key_End);
    EXPECT_EQ(current(), rows - 1);
    press(Qt::Key_Down);  // no wrap-around
    EXPECT_EQ(current(), rows - 1);
    press(Qt::Key_Up);
    press(Qt::Key_Return);
    EXPECT_EQ(store->selectedChannelID(), sidebar.model().at(rows - 2).id);
    EXPECT_EQ(sidebar.selectedRow(), rows - 2);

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
}

// A signed-in member without a picture is drawn as their initials on the workspace's theme
// colour, not as a member avatar of their style.
TEST_F(SidebarKeyboard, TheSignedInAccountIsDrawnAsItsMonogramOnTheThemeColour) {
    auto store = makeStore({RuntimeDataMode::production("prod"), true});
    WorkspaceMember ada;
    ada.name = "Ada Lovelace";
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
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_TRUE(focusedInCard());
    EXPECT_NE(window.activeFocusItem(), first);

    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !account.isMenuPresented(); }));
}

// Opened with the pointer, the card gives its first row the keyboard but no fill: a row is filled
// only while the pointer is over it, and the keyboard's row shows the focus ring instead.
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
