// The layers drawn over the whole workspace scene, in a real window at a frame scale other than
// one: the invite window dims all of the window and is a dialog, Escape leaves it open, and while
// it is up the workspace under it is out of the accessibility tree; the account menu's entries
// are menu items for a screen reader that is already running when the menu is made.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>
#include <vector>

#include "core/platform/storage/user_defaults.h"
#include "core/services/release/update_servicing.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/item_tree.h"
#include "workspace/app/workspace_canvas_factory.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/shell/icon_rail_view_model.h"
#include "workspace/viewmodels/shell/main_frame_view_model.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"
#include "workspace/viewmodels/sidebar/sidebar_account_row_view_model.h"
#include "workspace/viewmodels/workspace_menu/account_menu_card_view_model.h"

namespace velnor {
namespace {

// A screen reader that runs before the views are made, as one does on a desktop session.
struct ScreenReaderOn {
    ScreenReaderOn() { QAccessible::setActive(true); }
    ~ScreenReaderOn() { QAccessible::setActive(false); }
};

struct ModalLayers : testing_workspace::WorkspaceStoreFixture {
    ScreenReaderOn reader;
    std::shared_ptr<WorkspaceStore> store = makeStore();
    UnavailableUpdateService updates;
    std::unique_ptr<WorkspaceCanvasViewModel> canvas = makeWorkspaceCanvas({
        .store = store,
        .clock = executor.clock(),
        .executor = executor,
        .updates = updates,
        .tenantContext = [] { return std::optional<WorkspaceTenantNavigationContext>(); },
        .reduceMotion = [] { return true; },
        .openURL = [](const std::string&) {},
        .signOut = [] {},
    });
    MainFrameViewModel frame{store};
    ChannelSidebarViewModel sidebar{store};
    ConversationViewModel conversation{store};
    IconRailViewModel rail{store};
    SidebarAccountRowViewModel account{store, updates, nullptr};
    AccountMenuCardViewModel menuCard{{.store = store,
                                       .updates = updates,
                                       .openURL = [](const std::string&) {},
                                       .signOut = [] {}}};
    InMemoryUserDefaults defaults;
    AppearanceController appearance{defaults};
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> scene;
    QQuickItem* root = nullptr;

    ModalLayers() {
        account.setMenuCard(&menuCard);
        appearance.setMode(QStringLiteral("light"));
        DesignTheme::attach(engine, appearance);
        window.resize(1234, 777);  // a scale of neither the design nor one
        QQmlComponent component(&engine,
                                QUrl("qrc:/qt/qml/Velnor/qml/shell/WorkspaceScene.qml"));
        scene.reset(component.createWithInitialProperties(
            {{"mainFrame", QVariant::fromValue(&frame)},
             {"sidebar", QVariant::fromValue(&sidebar)},
             {"conversation", QVariant::fromValue(&conversation)},
             {"rail", QVariant::fromValue(&rail)},
             {"accountRow", QVariant::fromValue(&account)},
             {"canvas", QVariant::fromValue(canvas.get())}}));
        root = qobject_cast<QQuickItem*>(scene.get());
        if (!root) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        root->setParentItem(window.contentItem());
        root->setSize(window.size());
        window.show();
        window.requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    ~ModalLayers() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scene.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::vector<QQuickItem*> items() const {
        return testing_render::itemTree(window.contentItem());
    }
    QQuickItem* find(const char* name) const {
        return testing_render::itemNamed(window.contentItem(), QString::fromLatin1(name), true);
    }
    static QAccessible::State state(QQuickItem* item) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
        return face ? face->state() : QAccessible::State{};
    }
};

TEST_F(ModalLayers, InviteWindowDimsTheWholeWindowIsADialogAndEscapeKeepsIt) {
    ASSERT_NE(root, nullptr);
    ASSERT_NE(frame.scale(), 1.0);
    const QImage before = window.grabWindow();
    auto* behind = find("channelOptions");
    ASSERT_NE(behind, nullptr);
    EXPECT_FALSE(state(behind).invisible);

    store->setOverlayPresented(WorkspaceOverlay::invite, true);
    ASSERT_TRUE(canvas->invite()->property("presented").toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* layer = find("invite-dimming");
        return layer && layer->opacity() == 1;
    }));
    QTest::qWait(50);
    auto* dimming = find("invite-dimming");
    const QRectF dimmed = dimming->mapRectToScene(dimming->boundingRect());
    EXPECT_LE(dimmed.left(), 0);
    EXPECT_LE(dimmed.top(), 0);
    EXPECT_GE(dimmed.right(), window.width());
    EXPECT_GE(dimmed.bottom(), window.height());
    // Every edge of the picture is darker than before, the right and bottom strips too.
    const QImage after = window.grabWindow();
    const qreal dpr = after.devicePixelRatio();
    const int w = static_cast<int>(window.width() * dpr), h = static_cast<int>(window.height() * dpr);
    for (const QPoint at : {QPoint(2, 2), QPoint(w - 3, 2), QPoint(2, h - 3), QPoint(w - 3, h - 3),
                            QPoint(w / 2, h - 3), QPoint(w - 3, h / 2)})
        EXPECT_LT(qGray(after.pixel(at)), qGray(before.pixel(at)))
            << "not dimmed at " << at.x() << ", " << at.y();

    auto* card = find("invite-composer");
    ASSERT_NE(card, nullptr);
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(card);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), QStringLiteral("Invite people"));
    // The workspace under it is gone from the tree: hidden, with no children to walk into.
    EXPECT_TRUE(state(behind).invisible);
    EXPECT_FALSE(state(behind).focusable);
    QQuickItem* covered = behind;
    while (covered && !covered->property("accessibleCovered").isValid())
        covered = covered->parentItem();
    ASSERT_NE(covered, nullptr);
    QAccessibleInterface* workspace = QAccessible::queryAccessibleInterface(covered);
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->role(), QAccessible::Pane);
    EXPECT_EQ(workspace->childCount(), 0);
    EXPECT_TRUE(workspace->state().invisible);

    // No key closes the invite window; a click on the dimming does.
    QTest::keyClick(&window, Qt::Key_Escape);
    card->forceActiveFocus();
    QTest::keyClick(&window, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(canvas->invite()->property("presented").toBool());
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(8, window.height() - 8));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas->invite()->property("presented").toBool(); }));
    EXPECT_FALSE(state(behind).invisible);
    EXPECT_GT(workspace->childCount(), 0);
}

TEST_F(ModalLayers, AccountMenuEntriesAreMenuItems) {
    ASSERT_NE(root, nullptr);
    account.openMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("account-menu-signOut") != nullptr; }));
    int rows = 0;
    for (const char* name : {"account-menu-signOut", "account-menu-update"}) {
        auto* row = find(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(row)->role(), QAccessible::MenuItem)
            << name;
        ++rows;
    }
    for (QQuickItem* item : items())
        if (item->objectName().startsWith(QLatin1String("account-menu-")) &&
            item->inherits("QQuickAbstractButton") && item->isVisible()) {
            EXPECT_EQ(QAccessible::queryAccessibleInterface(item)->role(), QAccessible::MenuItem)
                << item->objectName().toStdString();
            ++rows;
        }
    EXPECT_GE(rows, 5);
    auto* card = find("account-menu-card");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(card)->role(), QAccessible::PopupMenu);
    account.dismissMenu();
}

}  // namespace
}  // namespace velnor
