// The channel sidebar driven from the keyboard in a real window: arrows, Home and End move
// between rows without wrapping, Return opens the focused row's channel.

// First: the store, with Qt's keywords set aside, before the store fixture includes it.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"

namespace velnor::testing_workspace {
namespace {

struct SidebarKeyboard : WorkspaceStoreFixture {};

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
    press(Qt::Key_End);
    EXPECT_EQ(current(), rows - 1);
    press(Qt::Key_Down);  // no wrap-around
    EXPECT_EQ(current(), rows - 1);
    press(Qt::Key_Up);
    press(Qt::Key_Return);
    EXPECT_EQ(store->selectedChannelID(), sidebar.model().at(rows - 2).id);
    EXPECT_EQ(sidebar.selectedRow(), rows - 2);
}

}  // namespace
}  // namespace velnor::testing_workspace
