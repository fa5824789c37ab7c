// The workspace menu, the header and the members popover on screen: drawn in the light and the
// dark appearance, and the menu driven from the rail by keyboard alone: open it, switch, open the
// create surface, and walk back out with Escape to find the focus on the trigger again.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "core/services/release/update_servicing.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/workspace_menu/scripted_navigation.h"
#include "workspace/app/workspace_canvas_factory.h"
#include "workspace/viewmodels/shell/icon_rail_view_model.h"

namespace velnor {
namespace {

using testing_menu::ScriptedActions;
using testing_menu::ScriptedNavigationSource;
using testing_menu::workspaceID;
using testing_render::capture;
using testing_render::expectReadable;
using testing_render::save;

struct WorkspaceMenuViews : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    ScriptedActions actions;
    ScriptedNavigationSource source;
    WorkspaceMenuTriggerViewModel trigger{{source, executor, [] { return std::string("K1"); }}};
    IconRailViewModel rail{store};
    UnavailableUpdateService updates;
    std::unique_ptr<WorkspaceCanvasViewModel> canvasOwner = makeWorkspaceCanvas({
        .store = store,
        .clock = executor.clock(),
        .executor = executor,
        .updates = updates,
        .tenantContext = [] { return std::optional<WorkspaceTenantNavigationContext>(); },
        .reduceMotion = [] { return false; },
        .openURL = [](const std::string&) {},
        .signOut = [] {},
        .pricingURL = "https://pricing.test/",
    });
    WorkspaceCanvasViewModel& canvas = *canvasOwner;

    void SetUp() override {
        source.set(actions.context({{workspaceID('b'), "Beta Research", 2},
                                    {workspaceID('c'), "Gamma", 1}}));
        rail.setMenuTrigger(&trigger);
    }

    // The window takes the panel's fill, as the popover and the header sit on it.
    static void onPanel(QQuickItem& item) {
        QQmlExpression fill(qmlContext(&item), &item, QStringLiteral("Theme.detailPanelFill"));
        item.window()->setColor(fill.evaluate().value<QColor>());
    }

    static QQuickItem* named(QQuickItem& root, const QString& name) {
        for (auto* child : root.findChildren<QQuickItem*>())
            if (child->objectName() == name)
                return child;
        return nullptr;
    }
    static QString focused(QQuickWindow& window) {
        return window.activeFocusItem() ? window.activeFocusItem()->objectName() : QString();
    }
    // Focus moves one turn after the event that asks for it.
    static bool focusReaches(QQuickWindow& window, const QString& name) {
        return QTest::qWaitFor([&] { return focused(window) == name; }, 2000);
    }
    static bool tabTo(QQuickWindow& window, const QString& name, int limit = 30) {
        for (int i = 0; i < limit && focused(window) != name; ++i)
            QTest::keyClick(&window, Qt::Key_Tab);
        return focused(window) == name;
    }
};

TEST_F(WorkspaceMenuViews, MenuHeaderAndMembersInLightAndDark) {
    for (const bool dark : {false, true}) {
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        trigger.toggle();
        save(capture(dark, "qml/workspace_menu/SecureWorkspaceSwitcherPopover.qml",
                     {{"viewModel", QVariant::fromValue(trigger.switcher())}}, {252, 420},
                     onPanel,
                     // Rows and tabs are a repeater's, which the check cannot reach; the pictures show them.
                     expectReadable({"Workspaces", "Create workspace"},
                                    "workspace-menu" + suffix)),
             "workspace-menu" + suffix);
        trigger.switcher()->openCreate();
        save(capture(dark, "qml/workspace_menu/SecureWorkspaceSwitcherPopover.qml",
                     {{"viewModel", QVariant::fromValue(trigger.switcher())}}, {252, 420},
                     onPanel,
                     expectReadable({"Name your workspace", "Cancel"},
                                    "workspace-menu-create" + suffix)),
             "workspace-menu-create" + suffix);
        trigger.dismiss(false);
        store->selectTab(WorkspaceTab::channel);
        save(capture(dark, "qml/workspace_menu/WorkspaceHeaderView.qml",
                     {{"viewModel", QVariant::fromValue(canvas.header())},
                      {"refreshButton", QVariant::fromValue(canvas.refreshButton())}},
                     {1000, 76}, onPanel,
                     expectReadable({canvas.header()->title()},
                                    "workspace-header" + suffix)),
             "workspace-header" + suffix);
        save(capture(dark, "qml/workspace_menu/MembersPopover.qml",
                     {{"viewModel", QVariant::fromValue(canvas.header()->membersPopover())}},
                     {300, 360}, onPanel,
                     expectReadable({"Channel members"}, "members-popover" + suffix)),
             "members-popover" + suffix);
        // The rail's top with the menu's trigger, at rest and with the keyboard's focus on it.
        const QVariantMap railView{{"viewModel", QVariant::fromValue(&rail)}};
        save(capture(dark, "qml/shell/IconRailView.qml", railView, {60, 300}, onPanel),
             "icon-rail-trigger" + suffix);
        save(capture(dark, "qml/shell/IconRailView.qml", railView, {60, 300}, onPanel,
                     [](QQuickWindow& window, QQuickItem&) {
                         window.requestActivate();
                         ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                         ASSERT_TRUE(tabTo(window, QStringLiteral("workspace-menu-trigger")));
                     }),
             "icon-rail-trigger-focused" + suffix);
    }
}

TEST_F(WorkspaceMenuViews, TheKeyboardOpensSwitchesCreatesAndWalksBackOut) {
    capture(false, "qml/shell/IconRailView.qml", {{"viewModel", QVariant::fromValue(&rail)}},
            {420, 700}, onPanel, [&](QQuickWindow& window, QQuickItem& root) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                ASSERT_TRUE(tabTo(window, QStringLiteral("workspace-menu-trigger")));
                EXPECT_TRUE(trigger.showsFocusRing());
                QTest::keyClick(&window, Qt::Key_Space);
                ASSERT_TRUE(trigger.menuPresented());

                // Switch to Beta: the session is asked with the version listed, the menu closes.
                const QString beta = QStringLiteral("secure-workspace-row-") +
                                     QString::fromStdString(workspaceID('b').rawValue.lowercaseString());
                ASSERT_TRUE(tabTo(window, beta));
                QTest::keyClick(&window, Qt::Key_Return);
                EXPECT_EQ(actions.calls, std::vector<std::string>{"switch:Beta Research:2"});
                EXPECT_FALSE(trigger.menuPresented());
                executor.runUntilIdle();
                EXPECT_TRUE(focusReaches(window, QStringLiteral("workspace-menu-trigger")));

                // Open again, go to the create form, then Escape twice.
                QTest::keyClick(&window, Qt::Key_Return);
                ASSERT_TRUE(trigger.menuPresented());
                ASSERT_TRUE(tabTo(window, QStringLiteral("secure-workspace-create")));
                QTest::keyClick(&window, Qt::Key_Return);
                ASSERT_EQ(trigger.switcher()->surface(), WorkspaceSwitcherViewModel::Surface::Create);
                EXPECT_TRUE(focusReaches(window, QStringLiteral("create-workspace-name")));
                QTest::keyClick(&window, Qt::Key_Escape);
                EXPECT_EQ(trigger.switcher()->surface(),
                          WorkspaceSwitcherViewModel::Surface::Directory);
                EXPECT_TRUE(focusReaches(window, QStringLiteral("secure-workspace-create")));
                QTest::keyClick(&window, Qt::Key_Escape);
                EXPECT_FALSE(trigger.menuPresented());
                executor.runUntilIdle();
                EXPECT_TRUE(focusReaches(window, QStringLiteral("workspace-menu-trigger")));
                EXPECT_NE(named(root, QStringLiteral("workspace-monogram-tile")), nullptr);
            });
}

}  // namespace
}  // namespace velnor
