// The rail of the new-message canvas, drawn in a window and used with the pointer: the inbox
// badge shows the demonstration count without the unread-counts feature and any count (0 too)
// with it, Download sits at the foot of the column only while the workspace
// offers file downloads and leads to the files tab, People leaves for the people page, and the
// sidebar toggle shows itself when the pointer comes near it.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>
#include <vector>

#include "core/platform/storage/user_defaults.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/item_tree.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/shell/icon_rail_view_model.h"

namespace velnor {
namespace {

struct NewMessageRail : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    IconRailViewModel rail{store, WorkspaceOnboardingStore::over(store),
                           WorkspaceRailStore::over(store)};
    InMemoryUserDefaults defaults;
    AppearanceController appearance{defaults};
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* root = nullptr;

    NewMessageRail() {
        appearance.setMode(QStringLiteral("light"));
        DesignTheme::attach(engine, appearance);
        window.resize(60, 900);
        QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Velnor/qml/shell/IconRailView.qml"));
        view.reset(
            component.createWithInitialProperties({{"viewModel", QVariant::fromValue(&rail)}}));
        root = qobject_cast<QQuickItem*>(view.get());
        if (!root) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        root->setParentItem(window.contentItem());
        root->setSize(window.size());
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    ~NewMessageRail() override {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The first item of that name; `shown`: the first one drawn.
    QQuickItem* find(const char* name, bool shown = false) const {
        return testing_render::itemNamed(window.contentItem(), QString::fromLatin1(name), shown);
    }
    QRectF placed(QQuickItem* item) const { return item->mapRectToScene(item->boundingRect()); }
    void offerDownloads(bool offered) {
        CapabilitySnapshot snapshot;
        if (offered)
            snapshot.entries[FeatureKey::fileDownload] = FeatureAvailability::available();
        store->setCapabilities(snapshot);
        QCoreApplication::processEvents();
    }
};

TEST_F(NewMessageRail, DownloadAppearsWithTheFeatureAtTheFootAndOpensTheFiles) {
    ASSERT_NE(root, nullptr);
    store->showNewMessage();
    QCoreApplication::processEvents();
    ASSERT_TRUE(rail.newMessageActive());
    offerDownloads(false);
    auto* download = find("new-message-download");
    ASSERT_NE(download, nullptr);
    EXPECT_FALSE(download->isVisible());

    offerDownloads(true);
    ASSERT_TRUE(download->isVisible());
    EXPECT_DOUBLE_EQ(placed(download).bottom(), window.height() - 27.0);
    EXPECT_EQ(download->property("label").toString(), QStringLiteral("Download"));
    store->setSidebarCollapsed(false);
    QTest::mouseClick(&window, Qt::LeftButton, {}, placed(download).center().toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store->isNewMessageActive(); }));
    EXPECT_EQ(store->state().selectedTab, WorkspaceTab::files);
    EXPECT_TRUE(store->state().isSidebarCollapsed);
}

// Without the unread-counts feature the fixture workspace shows its demonstration badge, 22;
// with it, the channels' own counts, 0 included.
TEST_F(NewMessageRail, TheInboxBadgeShowsTheDemoCountThenEveryCountZeroIncluded) {
    ASSERT_NE(root, nullptr);
    const auto badgeText = [&](QQuickItem* badge) {
        const auto children = badge->childItems();
        return children.isEmpty() ? QString() : children.front()->property("text").toString();
    };
    store->showNewMessage();
    QCoreApplication::processEvents();
    auto* badge = find("inbox-badge", true);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badgeText(badge), QStringLiteral("22"));
    EXPECT_NE(find("new-message-Inbox, 22 unread"), nullptr);

    // Reading every channel leaves nothing unread.
    CapabilitySnapshot snapshot;
    snapshot.entries[FeatureKey::unreadCounts] = FeatureAvailability::available();
    store->setCapabilities(snapshot);
    const auto channels = store->channels();
    for (const auto& channel : channels)
        store->openChannel(channel.id);
    store->showNewMessage();
    QCoreApplication::processEvents();
    ASSERT_EQ(store->inboxUnreadCount(), std::optional<std::int64_t>(0));
    // One badge is drawn, the inbox's.
    badge = find("inbox-badge", true);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badgeText(badge), QStringLiteral("0"));
    EXPECT_GE(badge->width(), 21.0);
    EXPECT_DOUBLE_EQ(badge->height(), 14.0);
    auto* inbox = find("new-message-Inbox, 0 unread");
    ASSERT_NE(inbox, nullptr);
    // Its top-trailing corner 9 points beyond the glyph frame's (32 × 28, centred in 44 × 44).
    const QRectF cell = placed(inbox);
    EXPECT_DOUBLE_EQ(placed(badge).right(), cell.center().x() + 16 + 9);
    EXPECT_DOUBLE_EQ(placed(badge).top(), cell.center().y() - 14 - 9);
}

TEST_F(NewMessageRail, PeopleLeavesForTheWorkspaceWithThePeoplePageAndTheSidebarClosed) {
    ASSERT_NE(root, nullptr);
    store->setSidebarCollapsed(false);
    store->showNewMessage();
    QCoreApplication::processEvents();
    auto* people = find("new-message-People");
    ASSERT_NE(people, nullptr);
    EXPECT_TRUE(people->isEnabled());
    QTest::mouseClick(&window, Qt::LeftButton, {}, placed(people).center().toPoint());
    EXPECT_EQ(store->state().activeSurface, WorkspaceSurface::workspace);
    EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::people));
    EXPECT_TRUE(store->state().isSidebarCollapsed);
}

// The column is the menu trigger and then the seven buttons, Search first: no way back of its
// own. Files then goes to the files tab.
TEST_F(NewMessageRail, TheButtonsStartWithSearchUnderTheMenuTrigger) {
    ASSERT_NE(root, nullptr);
    store->showNewMessage();
    QCoreApplication::processEvents();
    EXPECT_EQ(find("new-message-back"), nullptr);
    auto* search = find("new-message-Search", true);
    ASSERT_NE(search, nullptr);
    // Without a workspace menu there is no trigger: the buttons are the column's first row.
    EXPECT_DOUBLE_EQ(placed(search).top(), 24);
    // Without a tenant Connectors cannot be used, and is drawn as the others are.
    auto* connectors = find("new-message-Connectors", true);
    ASSERT_NE(connectors, nullptr);
    EXPECT_FALSE(connectors->isEnabled());
    EXPECT_DOUBLE_EQ(connectors->opacity(), 1.0);
    auto* files = find("new-message-Files", true);
    ASSERT_NE(files, nullptr);
    QTest::mouseClick(&window, Qt::LeftButton, {}, placed(files).center().toPoint());
    EXPECT_EQ(store->state().activeSurface, WorkspaceSurface::workspace);
    EXPECT_EQ(store->state().selectedTab, WorkspaceTab::files);
}

TEST_F(NewMessageRail, TheSidebarToggleShowsWhenThePointerComesNear) {
    ASSERT_NE(root, nullptr);
    store->showNewMessage();
    QCoreApplication::processEvents();
    auto* toggle = find("new-message-sidebar-toggle");
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->opacity(), 0.0);
    const QPointF at = placed(toggle).center();
    EXPECT_DOUBLE_EQ(at.y(), window.height() - 68.0 - 22.0);
    QTest::mouseMove(&window, at.toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return toggle->opacity() == 1.0; }));
    const bool collapsed = store->state().isSidebarCollapsed;
    QTest::mouseClick(&window, Qt::LeftButton, {}, at.toPoint());
    EXPECT_NE(store->state().isSidebarCollapsed, collapsed);
    QTest::mouseMove(&window, QPoint(30, 40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return toggle->opacity() == 0.0; }));
}

}  // namespace
}  // namespace velnor
