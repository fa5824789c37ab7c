// The layers drawn over the whole workspace scene, in a real window at a frame scale other than
// one: the invite window dims all of the window and is a dialog, Escape leaves it open, and while
// it is up the workspace under it is out of the accessibility tree, as it is under the account
// menu, the workspace menu and the new-event sheet; the entries of both menus are menu items for
// a screen reader that is already running when the menu is made; the agent
// profile card keeps the keyboard while it is up, Escape leaves it open, and it gives the
// keyboard back when a click on its dimming closes it. The
// account menu clicked open stands above its row, clear of the pointer; a row's context menu used
// by the pointer leaves no focus ring behind.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QAccessible>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/storage/user_defaults.h"
#include "core/services/release/update_servicing.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/workspace_menu/scripted_navigation.h"
#include "workspace/app/screen_window_placement.h"
#include "workspace/app/workspace_canvas_factory.h"
#include "workspace/support/workspace_settings_store_adapter.h"
#include "workspace/viewmodels/calendar/calendar_tab_view_model.h"
#include "workspace/viewmodels/composer/composer_view_model.h"
#include "workspace/viewmodels/composer/tool_approval_mode_controller.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/passport/agent_profile_overlay_view_model.h"
#include "workspace/viewmodels/search/search_overlay_view_model.h"
#include "workspace/viewmodels/settings/settings_view_model.h"
#include "workspace/viewmodels/shell/desktop_prompts_view_model.h"
#include "workspace/viewmodels/shell/icon_rail_view_model.h"
#include "workspace/viewmodels/shell/main_frame_view_model.h"
#include "workspace/viewmodels/shell/shell_view_model.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"
#include "workspace/viewmodels/sidebar/sidebar_account_row_view_model.h"
#include "workspace/viewmodels/workspace_menu/account_menu_card_view_model.h"
#include "workspace/viewmodels/workspace_menu/workspace_menu_trigger_view_model.h"

namespace velnor {
namespace {

using testing_workspace::ScreenReaderOn;

// `onboardingDone`: the workspace has been through its onboarding before it first shows (else it
// opens on the template gallery).
struct ModalLayersBase : testing_workspace::WorkspaceStoreFixture {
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
    ToolApprovalModeController approval;
    IconRailViewModel rail{store};
    SidebarAccountRowViewModel account{store, updates};
    AccountMenuCardViewModel menuCard{{.store = store,
                                       .updates = updates,
                                       .openURL = [](const std::string&) {},
                                       .signOut = [] {}}};
    testing_menu::ScriptedActions actions;
    testing_menu::ScriptedNavigationSource source;
    WorkspaceMenuTriggerViewModel trigger{{source, executor, [] { return std::string("K1"); }}};
    SearchOverlayViewModel search{store};
    DesktopPromptsViewModel prompts;
    ScreenWindowPlacement placement;
    ShellViewModel shell{store, prompts, updates, placement};
    SettingsViewModel settings{{
        .store = std::make_shared<WorkspaceSettingsStoreAdapter>(store),
        .executor = executor,
        .launchArguments = {},
        .requestSignOut = [] { return std::optional<std::string>(); },
        .sessionStorage = [](std::stop_token) { return std::string("System keyring"); },
        .outboxFile = {},
        .timeZone = [] { return std::string("Europe/Paris"); },
    }};
    InMemoryUserDefaults defaults;
    AppearanceController appearance{defaults};
    QQmlEngine engine;
    // An application window, as the app's own is: a popup that closes gives the keyboard back
    // through the window's content item, which hands it to the control that last had it.
    std::unique_ptr<QQuickWindow> shownWindow = applicationWindow(engine);
    QQuickWindow& window = *shownWindow;
    std::unique_ptr<QObject> scene;
    static std::unique_ptr<QQuickWindow> applicationWindow(QQmlEngine& engine) {
        QQmlComponent component(&engine);
        component.setData("import QtQuick.Controls\nApplicationWindow {}", QUrl());
        auto* made = qobject_cast<QQuickWindow*>(component.create());
        EXPECT_NE(made, nullptr) << component.errorString().toStdString();
        return std::unique_ptr<QQuickWindow>(made ? made : new QQuickWindow);
    }
    QQuickItem* root = nullptr;

    explicit ModalLayersBase(bool onboardingDone) {
        if (onboardingDone)
            store->completeOnboarding();
        account.setMenuCard(&menuCard);
        conversation.composer()->setApprovalMode(&approval);
        source.set(actions.context({{testing_menu::workspaceID('b'), "Beta Research", 2},
                                    {testing_menu::workspaceID('c'), "Gamma", 1}}));
        rail.setMenuTrigger(&trigger);
        appearance.setMode(QStringLiteral("light"));
        DesignTheme::attach(engine, appearance);
        window.resize(1234, 777);  // a scale of neither the design nor one
        QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Velnor/qml/shell/WorkspaceScene.qml"));
        scene.reset(component.createWithInitialProperties(
            {{"mainFrame", QVariant::fromValue(&frame)},
             {"sidebar", QVariant::fromValue(&sidebar)},
             {"conversation", QVariant::fromValue(&conversation)},
             {"rail", QVariant::fromValue(&rail)},
             {"accountRow", QVariant::fromValue(&account)},
             {"shell", QVariant::fromValue(&shell)},
             {"settings", QVariant::fromValue(&settings)},
             {"searchOverlay", QVariant::fromValue(&search)},
             {"canvas", QVariant::fromValue(canvas.get())}}));
        root = qobject_cast<QQuickItem*>(scene.get());
        if (!root) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        root->setParentItem(window.property("contentItem").value<QQuickItem*>());
        root->setSize(window.size());
        window.show();
        window.requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    ~ModalLayersBase() override {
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
    // What a screen reader can reach: the items of the window's accessibility tree that are
    // showing and have a name or take the keyboard.
    std::vector<QString> heard() {
        std::vector<QString> names;
        std::vector<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(&window)};
        while (!pending.empty()) {
            QAccessibleInterface* face = pending.back();
            pending.pop_back();
            if (!face || face->state().invisible)
                continue;
            if (!face->text(QAccessible::Name).isEmpty() || face->state().focusable)
                names.push_back(face->text(QAccessible::Name));
            for (int i = 0; i < face->childCount(); ++i)
                pending.push_back(face->child(i));
        }
        return names;
    }
    std::optional<WorkspaceMember> firstAgent() const {
        for (const auto& member : store->members())
            if (member.isAgent)
                return member;
        return std::nullopt;
    }
    static bool contains(const std::vector<QString>& names, const QString& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    // A modal layer of the scene: how it comes up over the workspace, the item it is drawn in
    // (none: a popup, drawn on the window's overlay), what Escape does to it and how else it
    // goes. `opener` holds the keyboard when the layer comes up (`prepare` shows it first).
    enum class Escape { closes, keeps, untested };
    struct Layer {
        const char* name;
        std::function<void(ModalLayersBase&)> open;
        std::function<bool(ModalLayersBase&)> isOpen;
        const char* drawnIn;
        Escape escape;
        std::function<void(ModalLayersBase&)> close;
        const char* opener = "channelOptions";
        std::function<void(ModalLayersBase&)> prepare = nullptr;
    };
    static QString describe(QQuickItem* item) {
        if (!item)
            return QStringLiteral("nothing");
        for (QQuickItem* at = item; at; at = at->parentItem())
            if (!at->objectName().isEmpty())
                return at->objectName() + QStringLiteral(" (") +
                       QString::fromLatin1(item->metaObject()->className()) + QStringLiteral(")");
        return QString::fromLatin1(item->metaObject()->className());
    }
    // Whether the popup of that name is up.
    bool popupUp(const char* name) const {
        for (QQuickItem* item : items())
            if (item->inherits("QQuickPopupItem") && item->isVisible() && item->parent() &&
                item->parent()->objectName() == QLatin1String(name))
                return true;
        return false;
    }
    bool holdsKeyboard(const Layer& layer) const {
        for (QQuickItem* at = window.activeFocusItem(); at; at = at->parentItem()) {
            if (*layer.drawnIn ? at->objectName() == QLatin1String(layer.drawnIn)
                               : at->inherits("QQuickPopupItem"))
                return true;
        }
        return false;
    }
    // Up over the workspace, Tab and Shift+Tab go round the layer's own controls (more presses
    // than the workspace under it has stops) and never reach what it covers; Escape does what
    // it did; once the layer has gone the keyboard is back on its opener.
    void walk(const Layer& layer) {
        SCOPED_TRACE(layer.name);
        if (layer.prepare)
            layer.prepare(*this);
        QQuickItem* opener = nullptr;
        if (layer.opener) {
            ASSERT_TRUE(QTest::qWaitFor([&] {
                opener = find(layer.opener);
                return opener && opener->isVisible() && opener->isEnabled();
            })) << "no "
                << layer.opener;
            // Taken by Tab afresh (one that holds the keyboard already keeps its old reason).
            window.contentItem()->forceActiveFocus();
            opener->forceActiveFocus(Qt::TabFocusReason);
            ASSERT_EQ(window.activeFocusItem(), opener);
            ASSERT_TRUE(opener->property("visualFocus").toBool());
        }
        layer.open(*this);
        // A failed step leaves the layer closed for the next one.
        const std::unique_ptr<const Layer, std::function<void(const Layer*)>> closer(
            &layer, [this](const Layer* up) {
                if (up->isOpen(*this))
                    up->close(*this);
                EXPECT_TRUE(QTest::qWaitFor([&] { return !up->isOpen(*this); }));
            });
        ASSERT_TRUE(QTest::qWaitFor([&] { return layer.isOpen(*this); })) << "not up";
        ASSERT_TRUE(QTest::qWaitFor([&] { return holdsKeyboard(layer); }))
            << "the keyboard is on " << describe(window.activeFocusItem()).toStdString();
        std::set<QQuickItem*> met;
        for (const bool forward : {true, false}) {
            for (int step = 0; step < 40; ++step) {
                if (forward)
                    QTest::keyClick(&window, Qt::Key_Tab);
                else
                    QTest::keyClick(&window, Qt::Key_Backtab, Qt::ShiftModifier);
                ASSERT_TRUE(holdsKeyboard(layer))
                    << (forward ? "Tab " : "Shift+Tab ") << step << " went to "
                    << describe(window.activeFocusItem()).toStdString();
                met.insert(window.activeFocusItem());
            }
        }
        EXPECT_TRUE(layer.isOpen(*this));
        if (*layer.drawnIn) {
            EXPECT_GE(met.size(), 2u) << "Tab does not go from control to control";
        }
        if (layer.escape != Escape::untested) {
            QTest::keyClick(&window, Qt::Key_Escape);
            QCoreApplication::processEvents();
            if (layer.escape == Escape::closes) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return !layer.isOpen(*this); }))
                    << "Escape no longer closes it";
            } else {
                EXPECT_TRUE(layer.isOpen(*this)) << "Escape closed it";
            }
        }
        if (layer.isOpen(*this))
            layer.close(*this);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !layer.isOpen(*this); }));
        if (opener) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return window.activeFocusItem() == opener; }))
                << "the keyboard went to " << describe(window.activeFocusItem()).toStdString();
            // Back as it left, by the keyboard: its focus ring shows again.
            if (opener->property("visualFocus").isValid()) {
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    return opener->property("visualFocus").toBool();
                })) << "no focus ring";
            }
        }
    }
};

struct ModalLayers : ModalLayersBase {
    ModalLayers() : ModalLayersBase(true) {}
};

// A workspace whose onboarding is not done: it opens on the template gallery.
struct FirstLaunchLayers : ModalLayersBase {
    FirstLaunchLayers() : ModalLayersBase(false) {}
};

TEST_F(ModalLayers, InviteWindowDimsTheWholeWindowIsAContainerAndEscapeKeepsIt) {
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
    const int w = static_cast<int>(window.width() * dpr),
              h = static_cast<int>(window.height() * dpr);
    for (const QPoint at : {QPoint(2, 2), QPoint(w - 3, 2), QPoint(2, h - 3), QPoint(w - 3, h - 3),
                            QPoint(w / 2, h - 3), QPoint(w - 3, h / 2)})
        EXPECT_LT(qGray(after.pixel(at)), qGray(before.pixel(at)))
            << "not dimmed at " << at.x() << ", " << at.y();

    auto* card = find("invite-composer");
    ASSERT_NE(card, nullptr);
    // The card is a dialog named by its title; its title and controls are read one by one inside
    // it, the title as plain text.
    QAccessibleInterface* container = QAccessible::queryAccessibleInterface(card);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->role(), QAccessible::Dialog);
    EXPECT_EQ(container->text(QAccessible::Name), QStringLiteral("Invite people"));
    std::vector<QAccessibleInterface*> parts{container};
    QAccessibleInterface* title = nullptr;
    for (std::size_t at = 0; at < parts.size(); ++at) {
        for (int child = 0; child < parts[at]->childCount(); ++child)
            parts.push_back(parts[at]->child(child));
        if (parts[at]->text(QAccessible::Name) == QStringLiteral("Invite people"))
            title = parts[at];
    }
    ASSERT_NE(title, nullptr) << "the title is out of reach";
    EXPECT_EQ(title->role(), QAccessible::StaticText);
    EXPECT_TRUE(std::any_of(parts.begin(), parts.end(), [](QAccessibleInterface* part) {
        return part->role() == QAccessible::Button &&
               part->text(QAccessible::Name) == QStringLiteral("Close invite people");
    })) << "the close button is out of reach";
    // The workspace under it is gone from the tree: hidden, with no children to walk into.
    EXPECT_TRUE(state(behind).invisible);
    EXPECT_FALSE(state(behind).focusable);
    // The frame that hides it is no element of its own: nothing named, no pane to land on.
    QQuickItem* covered = behind;
    while (covered && !covered->property("accessibleCovered").toBool())
        covered = covered->parentItem();
    ASSERT_NE(covered, nullptr);
    QAccessibleInterface* workspace = QAccessible::queryAccessibleInterface(covered);
    if (workspace) {
        EXPECT_NE(workspace->role(), QAccessible::Pane);
        EXPECT_EQ(workspace->text(QAccessible::Name), QString());
    }
    EXPECT_FALSE(contains(heard(), QStringLiteral("Channel options")));

    // No key closes the invite window; a click on the dimming does.
    QTest::keyClick(&window, Qt::Key_Escape);
    card->forceActiveFocus();
    QTest::keyClick(&window, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(canvas->invite()->property("presented").toBool());
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(8, window.height() - 8));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas->invite()->property("presented").toBool(); }));
    EXPECT_FALSE(state(behind).invisible);
    EXPECT_TRUE(contains(heard(), QStringLiteral("Channel options")));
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

// Clicked open in a window smaller than the design size, the account menu stands above the
// account row, 8 points clear of it in the canvas's scale: the pointer that opened it is on the
// row, not on the card's last rows, so no row is hovered and no tooltip covers "Sign Out".
TEST_F(ModalLayers, AClickedAccountMenuStandsAboveTheRowClearOfThePointer) {
    ASSERT_NE(root, nullptr);
    const qreal scale = frame.scale();
    ASSERT_LT(scale, 1.0);
    QQuickItem* button = find("sidebar-account-button");
    ASSERT_NE(button, nullptr);
    const QRectF opener = button->mapRectToScene(button->boundingRect());
    const QPoint at = opener.center().toPoint();
    QTest::mouseMove(&window, QPoint(4, 4));
    QTest::mouseMove(&window, at);
    QTest::mouseClick(&window, Qt::LeftButton, {}, at);
    QQuickItem* popup = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QQuickItem* item : items())
            if (item->inherits("QQuickPopupItem") && item->isVisible() && item->parent() &&
                item->parent()->objectName() == QLatin1String("sidebar-account-menu"))
                popup = item;
        return popup && find("account-menu-update");
    }));
    // The hand rests, then stirs where it is.
    QTest::mouseMove(&window, at + QPoint(1, 0));
    QCoreApplication::processEvents();
    const QRectF card = popup->mapRectToScene(popup->boundingRect());
    EXPECT_FALSE(card.contains(at)) << "the card covers the pointer";
    EXPECT_NEAR(card.bottom(), opener.top() - 8 * scale, 1.0)
        << "the card's foot is at " << card.bottom() << ", the row's top at " << opener.top();
    for (QQuickItem* row : testing_render::shownStartingWith(popup, QStringLiteral("account-menu-")))
        if (row->inherits("QQuickAbstractButton")) {
            EXPECT_FALSE(row->property("hovered").toBool())
                << row->objectName().toStdString() << " is under the pointer";
        }
    account.dismissMenu();
}

// The account row is filled black at 3 % while the pointer is over it, in the dark appearance as
// in the light one.
TEST_F(ModalLayers, TheHoveredAccountRowIsFilledBlackInEitherAppearance) {
    ASSERT_NE(root, nullptr);
    QQuickItem* fill = find("sidebar-account-hover-fill");
    QQuickItem* button = find("sidebar-account-button");
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(button, nullptr);
    const QPoint at = button->mapRectToScene(button->boundingRect()).center().toPoint();
    for (const char* mode : {"light", "dark"}) {
        appearance.setMode(QString::fromLatin1(mode));
        QTest::mouseMove(&window, QPoint(4, 4));
        QCoreApplication::processEvents();
        EXPECT_EQ(fill->property("color").value<QColor>().alpha(), 0) << mode;
        QTest::mouseMove(&window, at);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return fill->property("color").value<QColor>().alpha() > 0;
        })) << mode;
        const QColor hovered = fill->property("color").value<QColor>();
        EXPECT_EQ(hovered.rgb() & 0xFFFFFF, 0u) << mode;
        EXPECT_NEAR(hovered.alphaF(), 0.03, 0.002) << mode;
    }
    QTest::mouseMove(&window, QPoint(4, 4));
}

// Pin from a row's context menu, then other channels chosen by the pointer: the keyboard the
// menu gives back stays where it was, but no channel row is drawn with the focus ring while the
// pointer is what the user works with; the arrow keys bring the ring back.
TEST_F(ModalLayers, NoFocusRingStaysOnAPinnedRowWhileThePointerChoosesChannels) {
    ASSERT_NE(root, nullptr);
    const auto rows = [&] {
        return testing_render::shownStartingWith(window.contentItem(), QStringLiteral("channelRow-"));
    };
    const auto rowNamed = [&](const QString& name) -> QQuickItem* {
        for (QQuickItem* row : rows())
            if (row->property("name").toString() == name)
                return row;
        return nullptr;
    };
    const auto ringed = [&] {
        QStringList names;
        for (QQuickItem* row : rows())
            if (row->property("keyboardFocused").toBool())
                names << row->property("name").toString();
        return names;
    };
    const auto centre = [](QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows().size() > 4; }));
    // The keyboard was in the list first: a Tab onto it and an arrow ring a row.
    QQuickItem* list = find("channelList");
    ASSERT_NE(list, nullptr);
    list->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&window, Qt::Key_Down);
    ASSERT_EQ(ringed().size(), 1);
    QString pinned;
    for (const auto& row : sidebar.model().rows())
        if (!row.isPinned && !row.isSelected && pinned.isEmpty())
            pinned = row.name;
    ASSERT_FALSE(pinned.isEmpty());
    QTest::mouseClick(&window, Qt::RightButton, {}, centre(rowNamed(pinned)));
    QQuickItem* pin = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QQuickItem* item : items())
            if (item->inherits("QQuickMenuItem") && item->isVisible() &&
                item->property("text").toString() == QStringLiteral("Pin"))
                pin = item;
        return pin != nullptr;
    }));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre(pin));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem* row = rowNamed(pinned);
        return row && row->property("isPinned").toBool();
    }));
    QCoreApplication::processEvents();
    const auto inList = [&] {
        for (QQuickItem* at = window.activeFocusItem(); at; at = at->parentItem())
            if (at == list)
                return true;
        return false;
    };
    EXPECT_TRUE(inList()) << "the keyboard went to " << describe(window.activeFocusItem()).toStdString();
    EXPECT_EQ(ringed(), QStringList{}) << "the pointer chose Pin";
    // Two other channels, by the pointer.
    QStringList chosen;
    for (const auto& row : sidebar.model().rows())
        if (row.name != pinned && !row.isSelected && chosen.size() < 2)
            chosen << row.name;
    ASSERT_EQ(chosen.size(), 2);
    for (const QString& name : chosen) {
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre(rowNamed(name)));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QQuickItem* row = rowNamed(name);
            return row && row->property("isSelected").toBool();
        })) << name.toStdString();
        EXPECT_EQ(ringed(), QStringList{}) << "after choosing " << name.toStdString();
    }
    // The keyboard again: the ring is back, on the row the arrow reached.
    if (inList()) {
        QTest::keyClick(&window, Qt::Key_Down);
        EXPECT_EQ(ringed().size(), 1);
    }
}

// While either menu or the new-event sheet is up, the workspace behind it is gone from the tree
// (as it is behind settings) and the surface itself is what remains to be heard; the workspace
// menu's entries are menu items, the current workspace's selected and checked.
TEST_F(ModalLayers, MenusAndTheNewEventSheetHideTheWorkspaceBehindThem) {
    ASSERT_NE(root, nullptr);
    // A control of the workspace's own: the frame around it is no element of the tree.
    const QString behind = QStringLiteral("Channel options");
    ASSERT_TRUE(contains(heard(), behind));
    EXPECT_FALSE(contains(heard(), QStringLiteral("Workspace")));
    const std::size_t open = heard().size();

    account.openMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("account-menu-signOut") != nullptr; }));
    auto names = heard();
    EXPECT_FALSE(contains(names, behind)) << "the workspace is heard behind the account menu";
    EXPECT_TRUE(state(find("account-menu-signOut")).focusable);
    EXPECT_LT(names.size(), open / 2);
    account.dismissMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return contains(heard(), behind); }));

    trigger.toggle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("secure-workspace-switcher") != nullptr; }));
    names = heard();
    EXPECT_FALSE(contains(names, behind)) << "the workspace is heard behind the workspace menu";
    int rows = 0, selected = 0, checked = 0;
    for (QQuickItem* item : items()) {
        if (!item->isVisible() ||
            !item->objectName().startsWith(QLatin1String("secure-workspace-row-")))
            continue;
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(item);
        EXPECT_EQ(row->role(), QAccessible::MenuItem) << item->objectName().toStdString();
        EXPECT_EQ(row->state().checked, row->state().selected) << item->objectName().toStdString();
        selected += row->state().selected ? 1 : 0;
        checked += row->state().checked ? 1 : 0;
        ++rows;
    }
    EXPECT_GE(rows, 2);
    EXPECT_EQ(selected, 1) << "the current workspace is the one selected entry";
    EXPECT_EQ(checked, 1) << "the current workspace, drawn with its checkmark, is checked";
    trigger.dismiss(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return contains(heard(), behind); }));

    // The composer's approval menu, opened from its chip: the menu and its entries are what is
    // heard, not the workspace around the composer.
    auto* chip = find("composer-approval");
    ASSERT_NE(chip, nullptr);
    chip->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&window, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popupUp("composer-approval-menu"); }));
    names = heard();
    EXPECT_FALSE(contains(names, behind)) << "the workspace is heard behind the approval menu";
    EXPECT_TRUE(contains(names, conversation.composer()->approvalAccessibleName()));
    EXPECT_LT(names.size(), open / 2);
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popupUp("composer-approval-menu"); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return contains(heard(), behind); }));

    store->selectTab(WorkspaceTab::calendar);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("calendar-new-event") != nullptr; }));
    canvas->calendar()->newEvent();
    QQuickItem* title = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (title = find("new-event-title")) != nullptr; }));
    // The sheet's own item, on the window's overlay.
    QQuickItem* sheet = title;
    while (sheet->parentItem() && !sheet->parentItem()->inherits("QQuickOverlay"))
        sheet = sheet->parentItem();
    // The popup's own element, a dialog named by its heading.
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(sheet);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), QStringLiteral("New event"));
    names = heard();
    EXPECT_FALSE(contains(names, behind)) << "the workspace is heard behind the new-event sheet";
    EXPECT_TRUE(contains(names, QStringLiteral("New event")));
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas->calendar()->sheetOpen(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return contains(heard(), behind); }));
}

// An agent's name or avatar in a message row opens its card, by Return or by a click: the card
// takes the keyboard, Tab and Shift+Tab go round its own controls (never into the conversation
// under the dimming), Escape leaves it open with the keyboard still in it, and a click on the
// dimming closes it with the focus back where it was.
TEST_F(ModalLayers, TheProfileCardKeepsTheKeyboardThroughEscapeAndGivesItBackWhenClosed) {
    ASSERT_NE(root, nullptr);
    const Uuid channel = *store->selectedChannelID();
    const std::optional<WorkspaceMember> agent = firstAgent();
    ASSERT_TRUE(agent.has_value());
    for (int i = 0; i < 3; ++i) {
        auto m = message(channel, "Drafted step " + std::to_string(i) + ".", i);
        m.author = *agent;
        m.isSeeded = true;
        ASSERT_TRUE(store->insertMessage(std::move(m)));
    }
    auto* list = find("conversation-list");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->property("count").toInt() >= 3; }));
    const auto* overlay = canvas->profileOverlay();
    const auto inside = [](QQuickItem* item, const char* name) {
        for (; item; item = item->parentItem())
            if (item->objectName() == QLatin1String(name))
                return true;
        return false;
    };
    const auto inCard = [&] {
        QQuickItem* at = window.activeFocusItem();
        return at && inside(at, "agent-profile-card");
    };
    // Round the card by Tab and back by Shift+Tab: never out of it.
    const auto staysInCard = [&] {
        ASSERT_TRUE(QTest::qWaitFor(inCard)) << "the card did not take the keyboard";
        std::set<QQuickItem*> met;
        for (int step = 0; step < 8; ++step) {
            QTest::keyClick(&window, Qt::Key_Tab);
            ASSERT_TRUE(inCard()) << "Tab " << step << " left the card";
            met.insert(window.activeFocusItem());
        }
        for (int step = 0; step < 5; ++step) {
            QTest::keyClick(&window, Qt::Key_Backtab, Qt::ShiftModifier);
            ASSERT_TRUE(inCard()) << "Shift+Tab " << step << " left the card";
        }
        EXPECT_GE(met.size(), 2u) << "Tab goes round the card's controls";
        QTest::keyClick(&window, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_TRUE(overlay->presented()) << "Escape closed the card";
        EXPECT_TRUE(inCard()) << "Escape took the keyboard out of the card";
    };
    // A click on the dimming beside the card closes it.
    const auto clickBesideTheCard = [&] {
        auto* card = find("agent-profile-card");
        ASSERT_NE(card, nullptr);
        const QRectF shown = card->mapRectToScene(card->boundingRect());
        QTest::mouseClick(&window, Qt::LeftButton, {},
                          QPointF(shown.left() - 60, shown.center().y()).toPoint());
        EXPECT_FALSE(overlay->presented()) << "a click on the dimming left the card up";
    };

    // By keyboard: Tab into the list lands on the newest row, Tab again on its agent's avatar
    // or name, Return opens the card.
    list->forceActiveFocus(Qt::TabFocusReason);
    QQuickItem* opener = nullptr;
    for (int step = 0; step < 6 && !opener; ++step) {
        QTest::keyClick(&window, Qt::Key_Tab);
        QQuickItem* at = window.activeFocusItem();
        if (at && at->objectName() == QLatin1String("author-name-target"))
            opener = at;
    }
    ASSERT_NE(opener, nullptr) << "Tab never reached the agent's name";
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_TRUE(overlay->presented());
    staysInCard();
    clickBesideTheCard();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.activeFocusItem() == opener; }))
        << "focus went to "
        << (window.activeFocusItem() ? window.activeFocusItem()->objectName().toStdString()
                                     : "none");

    // By a click on the name: the same, and the focus goes back to what had it before.
    // The name in the row whose avatar opened it the first time: on screen.
    QQuickItem* name = nullptr;
    for (QQuickItem* row = opener; row && !name; row = row->parentItem())
        name = testing_render::itemNamed(row, QStringLiteral("author-name-target"), true);
    ASSERT_NE(name, nullptr);
    QQuickItem* before = window.activeFocusItem();
    // Once the card has faded out (a click while it fades lands on its dimming).
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* layer = find("agent-profile-overlay");
        return !layer || !layer->isVisible();
    }));
    // Where the name comes to rest: the list may still be scrolling its last row into view.
    QPointF centre(-1, -1);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QPointF now = name->mapToScene(QPointF(name->width() / 2, name->height() / 2));
        return std::exchange(centre, now) == now;
    }));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(overlay->presented());
    staysInCard();
    clickBesideTheCard();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.activeFocusItem() == before; }));
}

// The profile card's dimming lies over the whole window and takes the pointer from what it
// covers: the wheel does not scroll the conversation under it, the controls under it hear no
// hover, and it is no control of its own for a screen reader.
TEST_F(ModalLayers, TheProfileDimmingTakesThePointerFromTheWorkspaceUnderIt) {
    ASSERT_NE(root, nullptr);
    const Uuid channel = *store->selectedChannelID();
    const std::optional<WorkspaceMember> agent = firstAgent();
    ASSERT_TRUE(agent.has_value());
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(store->insertMessage(
            message(channel, "Line " + std::to_string(i) + " of a long conversation.", i)));
    auto* list = find("conversation-list");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->property("count").toInt() >= 40; }));
    // Where the wheel and the pointer go: over the list and over a control, beside the card.
    const QPointF overList = list->mapToScene(QPointF(list->width() / 2, 40));
    auto* control = find("channelOptions");
    ASSERT_NE(control, nullptr);
    const QPoint overControl =
        control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).toPoint();
    const auto roll = [&] {
        QWheelEvent wheel(overList, window.mapToGlobal(overList), {}, QPoint(0, 360), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&window, &wheel);
    };
    // Unhindered, both reach the workspace.
    const double resting = list->property("contentY").toDouble();
    roll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->property("contentY").toDouble() != resting; }))
        << "the list does not scroll by the wheel at all";
    QTest::mouseMove(&window, overControl);
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->property("hovered").toBool(); }));
    QTest::mouseMove(&window, QPoint(2, window.height() - 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !control->property("hovered").toBool(); }));

    store->setPresentedAgentProfile(agent);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* layer = find("agent-profile-overlay");
        return layer && layer->isVisible();
    }));
    auto* card = find("agent-profile-card");
    ASSERT_NE(card, nullptr);
    ASSERT_FALSE(card->mapRectToScene(card->boundingRect()).contains(overList));
    ASSERT_FALSE(card->mapRectToScene(card->boundingRect()).contains(overControl));
    // Once the list has come to rest from the roll before.
    double before = -1;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QTest::qWait(100);
        return std::exchange(before, list->property("contentY").toDouble()) == before;
    }));
    roll();
    QTest::qWait(100);
    EXPECT_EQ(list->property("contentY").toDouble(), before) << "the wheel scrolled under it";
    QTest::mouseMove(&window, overControl);
    QTest::qWait(100);
    EXPECT_FALSE(control->property("hovered").toBool()) << "a control under it heard the hover";
    EXPECT_TRUE(store->presentedAgentProfile().has_value());

    auto* dimming = find("agent-profile-dimming");
    ASSERT_NE(dimming, nullptr);
    const auto names = heard();
    for (const QString& name : names)
        EXPECT_NE(name, QStringLiteral("Close profile")) << "the dimming speaks as a control";
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(dimming);
    EXPECT_TRUE(!face || face->role() != QAccessible::Button);
}

// Every modal layer over the workspace keeps the keyboard while it is up and gives it back to
// where it was when it goes: the layers drawn in the scene and the popups (menus, sheets) drawn
// on the window's overlay.
TEST_F(ModalLayers, EveryLayerKeepsTheKeyboardInsideAndGivesItBack) {
    ASSERT_NE(root, nullptr);
    const std::optional<WorkspaceMember> agent = firstAgent();
    ASSERT_TRUE(agent.has_value());
    using F = ModalLayersBase;
    const auto overlay = [](WorkspaceOverlay which, bool presented) {
        return [which, presented](F& f) {
            f.store->setOverlayPresented(which, presented);
            f.executor.runUntilIdle();
        };
    };
    const auto press = [](Qt::Key key) { return [key](F& f) { QTest::keyClick(&f.window, key); }; };
    const auto shownNamed = [](const char* name) {
        return [name](F& f) { return f.find(name) != nullptr; };
    };
    const std::vector<Layer> layers{
        {"search", [](F& f) { f.search.present(); }, [](F& f) { return f.search.isPresented(); },
         "search-layer", Escape::closes, [](F& f) { f.search.dismiss(); }},
        {"settings", overlay(WorkspaceOverlay::settings, true),
         [](F& f) { return f.settings.property("presented").toBool(); }, "settings-layer",
         Escape::untested, overlay(WorkspaceOverlay::settings, false)},
        {"agent profile card", [&](F& f) { f.store->setPresentedAgentProfile(agent); },
         [](F& f) { return f.canvas->profileOverlay()->presented(); }, "profile-layer",
         Escape::keeps, [](F& f) { f.store->setPresentedAgentProfile(std::nullopt); }},
        {"agent passport", [&](F& f) { f.store->setPresentedPassportAgent(agent); },
         [](F& f) { return f.canvas->passport()->property("presented").toBool(); },
         "agent-passport-layer", Escape::closes,
         [](F& f) { f.store->setPresentedPassportAgent(std::nullopt); }},
        {"invite window", overlay(WorkspaceOverlay::invite, true),
         [](F& f) { return f.canvas->invite()->property("presented").toBool(); }, "invite-layer",
         Escape::keeps, overlay(WorkspaceOverlay::invite, false)},
        {"ship-it confirmation",
         [](F& f) {
             f.store->presentShipIt();
             f.executor.runUntilIdle();
         },
         [](F& f) { return f.store->isShipItPresented(); }, "ship-it-layer", Escape::untested,
         [](F& f) { f.store->dismissShipIt(); }},
        {"new-channel sheet", [](F& f) { f.shell.setNewChannelPresented(true); },
         [](F& f) { return f.shell.newChannelPresented(); }, "", Escape::closes,
         [](F& f) { f.shell.setNewChannelPresented(false); }},
        {"account menu", [](F& f) { f.account.openMenu(); },
         [](F& f) { return f.account.isMenuPresented(); }, "", Escape::closes,
         [](F& f) { f.account.dismissMenu(); }},
        {"workspace menu", [](F& f) { f.trigger.toggle(); },
         [](F& f) { return f.trigger.menuPresented(); }, "", Escape::closes,
         [](F& f) { f.trigger.dismiss(false); }},
        {"channel options menu", press(Qt::Key_Space), shownNamed("searchChannelsMenuItem"), "",
         Escape::closes, press(Qt::Key_Escape)},
        {"approval menu", press(Qt::Key_Space),
         [](F& f) { return f.popupUp("composer-approval-menu"); }, "", Escape::closes,
         press(Qt::Key_Escape), "composer-approval"},
        {"new event sheet", [](F& f) { f.canvas->calendar()->newEvent(); },
         [](F& f) { return f.canvas->calendar()->sheetOpen(); }, "", Escape::closes,
         press(Qt::Key_Escape), "calendar-new-event",
         [](F& f) { f.store->selectTab(WorkspaceTab::calendar); }},
    };
    for (const Layer& layer : layers)
        walk(layer);
}

// The new-channel and sub-channel sheets are dialogs for a screen reader, each named by its
// heading, with the workspace behind them out of the tree.
TEST_F(ModalLayers, TheChannelSheetsAreDialogsNamedByTheirHeadings) {
    ASSERT_NE(root, nullptr);
    const auto dialogOf = [&](const char* field) -> QAccessibleInterface* {
        QQuickItem* sheet = nullptr;
        if (!QTest::qWaitFor([&] { return (sheet = find(field)) != nullptr; }))
            return nullptr;
        while (sheet->parentItem() && !sheet->parentItem()->inherits("QQuickOverlay"))
            sheet = sheet->parentItem();
        return QAccessible::queryAccessibleInterface(sheet);
    };
    const struct {
        const char* field;
        std::function<void()> open, close;
        QString heading;
    } sheets[] = {
        {"channel-name", [&] { shell.setNewChannelPresented(true); },
         [&] { shell.setNewChannelPresented(false); }, QStringLiteral("Create a channel")},
        {"subchannelName", [&] { sidebar.beginSubchannel(0); }, [&] { sidebar.cancelSubchannel(); },
         QStringLiteral("Add sub-channel")},
    };
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.field);
        sheet.open();
        QAccessibleInterface* dialog = dialogOf(sheet.field);
        ASSERT_NE(dialog, nullptr) << "the sheet did not open";
        EXPECT_EQ(dialog->role(), QAccessible::Dialog);
        EXPECT_EQ(dialog->text(QAccessible::Name), sheet.heading);
        EXPECT_FALSE(contains(heard(), QStringLiteral("Channel options")));
        sheet.close();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return contains(heard(), QStringLiteral("Channel options")); }));
    }
}

// At first launch the gallery is up over the workspace: Tab goes round the gallery's own controls
// only (not the rail, the sidebar or the composer under it), and focus that the workspace puts on
// one of its own controls (as the frame does with the focus it carries) comes back into the
// gallery, so Return never acts on what it cannot see.
TEST_F(FirstLaunchLayers, TheGalleryKeepsTheKeyboardFromTheWorkspaceItCovers) {
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(canvas->onboarding()->presented());
    using F = ModalLayersBase;
    const Layer gallery{"template gallery",
                        [](F& f) {
                            ASSERT_TRUE(QTest::qWaitFor([&] {
                                auto* layer = f.find("onboarding-layer");
                                return layer &&
                                       layer->property("item").value<QObject*>() != nullptr;
                            }));
                            auto* covered = f.find("channelOptions");
                            ASSERT_NE(covered, nullptr);
                            covered->forceActiveFocus(Qt::TabFocusReason);
                        },
                        // Presented, and made (once the scene's first frame is up).
                        [](F& f) {
                            auto* layer = f.find("onboarding-layer");
                            return f.canvas->onboarding()->presented() && layer &&
                                   layer->property("item").value<QObject*>() != nullptr;
                        },
                        "onboarding-layer", Escape::untested,
                        [](F& f) {
                            f.store->setOnboardingPresented(false);
                            f.executor.runUntilIdle();
                        },
                        nullptr};
    walk(gallery);
    ASSERT_FALSE(canvas->onboarding()->presented());
    // The control the workspace put the focus on has it once the gallery has gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.activeFocusItem() == find("channelOptions"); }))
        << "the keyboard went to " << describe(window.activeFocusItem()).toStdString();
}

}  // namespace
}  // namespace velnor
