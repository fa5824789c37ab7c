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
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/stepped_animations.h"
#include "tests/workspace/workspace_menu/scripted_navigation.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/shell/icon_rail_view_model.h"
#include "workspace/viewmodels/workspace_menu/workspace_menu_trigger_view_model.h"

namespace velnor {
namespace {

struct NewMessageRail : testing_workspace::WorkspaceStoreFixture {
    // Made before the window: animations run only as far as a test steps them.
    testing_render::SteppedAnimations animations;
    std::shared_ptr<WorkspaceStore> store = makeStore();
    IconRailViewModel rail{store, WorkspaceOnboardingStore::over(store),
                           WorkspaceRailStore::over(store)};
    // A workspace menu for the rail's top, given to the rail by the tests that show it.
    testing_menu::ScriptedActions menuActions;
    testing_menu::ScriptedNavigationSource menuSource;
    WorkspaceMenuTriggerViewModel menuTrigger{{menuSource, executor}};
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
        load();
    }
    // Makes the rail's view anew, for the rail as it is set up now.
    void load() {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
    // The opacity `item` is drawn at: its own times that of every item it lies in.
    static qreal drawnOpacity(const QQuickItem* item) {
        qreal opacity = 1;
        for (; item; item = item->parentItem())
            opacity *= item->opacity();
        return opacity;
    }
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

// The workspace menu trigger heads the column 24 points down and 2 points right of its centre, as
// on the standard rail; the buttons follow, centred, 12 points under it.
TEST_F(NewMessageRail, TheMenuTriggerSitsTwoPointsRightOfTheColumnsCentre) {
    menuSource.set(menuActions.context());
    rail.setMenuTrigger(&menuTrigger);
    load();
    ASSERT_NE(root, nullptr);
    const auto triggerBox = [&] {
        auto* trigger = find("workspace-menu-trigger", true);
        EXPECT_NE(trigger, nullptr);
        return trigger ? placed(trigger) : QRectF();
    };
    const QRectF standard = triggerBox();
    EXPECT_DOUBLE_EQ(standard.center().x(), window.width() / 2.0 + 2);

    store->showNewMessage();
    QCoreApplication::processEvents();
    ASSERT_TRUE(rail.newMessageActive());
    const QRectF trigger = triggerBox();
    EXPECT_DOUBLE_EQ(trigger.center().x(), window.width() / 2.0 + 2);
    EXPECT_DOUBLE_EQ(trigger.top(), 24);
    EXPECT_EQ(trigger, standard);
    auto* search = find("new-message-Search", true);
    ASSERT_NE(search, nullptr);
    EXPECT_DOUBLE_EQ(placed(search).top(), trigger.bottom() + 12);
    EXPECT_DOUBLE_EQ(placed(search).center().x(), window.width() / 2.0);
}

// Held down, the inbox button shrinks to 0.96 and fades to 0.82 as one piece: its tinted disc and
// its unread badge with the glyph, all about the button's centre.
TEST_F(NewMessageRail, HeldDownTheInboxShrinksAndFadesWithItsDiscAndBadge) {
    ASSERT_NE(root, nullptr);
    store->showNewMessage();
    QCoreApplication::processEvents();
    auto* inbox = find("new-message-Inbox, 22 unread", true);
    auto* disc = find("inbox-disc", true);
    auto* badge = find("inbox-badge", true);
    ASSERT_TRUE(inbox && disc && badge);
    auto* glyph = testing_render::itemNamed(inbox, QStringLiteral("rail-glyph"));
    ASSERT_NE(glyph, nullptr);
    struct Drawn {
        QRectF box;
        qreal opacity;
    };
    const std::vector<QQuickItem*> parts{glyph, disc, badge};
    const auto drawn = [&] {
        std::vector<Drawn> all;
        for (auto* part : parts)
            all.push_back({placed(part), drawnOpacity(part)});
        return all;
    };
    // Under the pointer first: the glyph is drawn at full opacity from then on.
    const QPointF centre = placed(inbox).center();
    QTest::mouseMove(&window, centre.toPoint());
    animations.driver.advanceBy(100);
    const auto resting = drawn();
    EXPECT_DOUBLE_EQ(resting[0].opacity, 1);
    EXPECT_DOUBLE_EQ(resting[1].box.width(), 34);
    EXPECT_EQ(resting[1].box.center(), centre);

    QTest::mousePress(&window, Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(inbox->property("pressed").toBool());
    // Under OpenGL a window made earlier in the process keeps the animations to its own clock.
    const auto settled = [&] { return inbox->scale() == 0.96 && inbox->opacity() == 0.82; };
    ASSERT_TRUE(animations.driver.advanceUntil(settled, 400) || QTest::qWaitFor(settled));
    const auto held = drawn();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(parts[i]->objectName().toStdString());
        EXPECT_NEAR(held[i].box.width(), resting[i].box.width() * 0.96, 1e-9);
        EXPECT_NEAR(held[i].box.height(), resting[i].box.height() * 0.96, 1e-9);
        // Drawn towards the centre, as the glyph is.
        EXPECT_NEAR(held[i].box.center().x() - centre.x(),
                    (resting[i].box.center().x() - centre.x()) * 0.96, 1e-9);
        EXPECT_NEAR(held[i].box.center().y() - centre.y(),
                    (resting[i].box.center().y() - centre.y()) * 0.96, 1e-9);
        EXPECT_NEAR(held[i].opacity, resting[i].opacity * 0.82, 1e-9);
    }
    // Let go, it is a click: the rail gives way to the standard one.
    QTest::mouseRelease(&window, Qt::LeftButton, {}, centre.toPoint());
    EXPECT_EQ(store->state().selectedTab, WorkspaceTab::channel);
    EXPECT_FALSE(store->isNewMessageActive());
}

TEST_F(NewMessageRail, TheSidebarToggleShowsWhenThePointerComesNear) {
    ASSERT_NE(root, nullptr);
    store->showNewMessage();
    QCoreApplication::processEvents();
    auto* toggle = find("new-message-sidebar-toggle");
    ASSERT_NE(toggle, nullptr);
    auto* glyph = testing_render::itemNamed(toggle, QStringLiteral("rail-glyph"));
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(drawnOpacity(glyph), 0.0);
    const QPointF at = placed(toggle).center();
    EXPECT_DOUBLE_EQ(at.y(), window.height() - 68.0 - 22.0);
    // It comes and goes at once, not animated.
    QTest::mouseMove(&window, at.toPoint());
    EXPECT_EQ(drawnOpacity(glyph), 1.0);
    const bool collapsed = store->state().isSidebarCollapsed;
    QTest::mouseClick(&window, Qt::LeftButton, {}, at.toPoint());
    EXPECT_NE(store->state().isSidebarCollapsed, collapsed);
    QTest::mouseMove(&window, QPoint(30, 40));
    EXPECT_EQ(drawnOpacity(glyph), 0.0);
}

// For assistive technology the toggle's zone is one container, as on the standard rail, and the
// toggle an element of its own inside it.
TEST_F(NewMessageRail, TheSidebarToggleZoneIsOneContainerHoldingTheToggle) {
    const testing_workspace::ScreenReaderOn reader;
    store->showNewMessage();
    load();
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(rail.newMessageActive());
    auto* zone = find("new-message-sidebar-toggle-zone");
    auto* toggle = find("new-message-sidebar-toggle");
    ASSERT_TRUE(zone && toggle);
    EXPECT_TRUE(testing_workspace::groupsItsOwnButton(zone, toggle));
}

}  // namespace
}  // namespace velnor
