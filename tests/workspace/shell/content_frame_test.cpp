// The workspace scene in a real window, as the window lays it out: the settings page takes the
// place of the whole workspace (no layer of the workspace draws over it, none takes a click), and
// search, a channel switch and the settings page itself cross-fade in.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAnimationDriver>
#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/platform/storage/user_defaults.h"
#include "core/services/release/update_servicing.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/stepped_animations.h"
#include "tests/workspace/workspace_menu/scripted_navigation.h"
#include "workspace/app/screen_window_placement.h"
#include "workspace/app/workspace_canvas_factory.h"
#include "workspace/support/workspace_settings_store_adapter.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/search/search_overlay_view_model.h"
#include "workspace/viewmodels/settings/settings_view_model.h"
#include "workspace/viewmodels/shell/desktop_prompts_view_model.h"
#include "workspace/viewmodels/shell/icon_rail_view_model.h"
#include "workspace/viewmodels/shell/main_frame_view_model.h"
#include "workspace/viewmodels/shell/shell_view_model.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"
#include "workspace/viewmodels/sidebar/sidebar_account_row_view_model.h"
#include "workspace/viewmodels/workspace_menu/workspace_menu_trigger_view_model.h"

namespace velnor {
namespace {

using testing_render::SteppedAnimationDriver;
using Animations = testing_render::SteppedAnimations;

// `onboardingDone`: the workspace has been through its onboarding before it first shows.
struct ContentFrameBase : testing_workspace::WorkspaceStoreFixture {
    Animations animations;
    SteppedAnimationDriver& frames = animations.driver;
    std::shared_ptr<WorkspaceStore> store = makeStore();
    UnavailableUpdateService updates;
    std::unique_ptr<WorkspaceCanvasViewModel> canvas = makeWorkspaceCanvas({
        .store = store,
        .clock = executor.clock(),
        .executor = executor,
        .updates = updates,
        .tenantContext = [] { return std::optional<WorkspaceTenantNavigationContext>(); },
        .reduceMotion = [] { return false; },
        .openURL = [](const std::string&) {},
        .signOut = [] {},
    });
    MainFrameViewModel frame{store};
    ChannelSidebarViewModel sidebar{store};
    ConversationViewModel conversation{store};
    IconRailViewModel rail{store};
    // The workspace menu trigger at the rail's top, as in the window.
    testing_menu::ScriptedActions menuActions;
    testing_menu::ScriptedNavigationSource menuSource;
    WorkspaceMenuTriggerViewModel menuTrigger{{menuSource, executor}};
    SearchOverlayViewModel search{store};
    SidebarAccountRowViewModel account{store, updates};
    DesktopPromptsViewModel prompts;
    InMemoryUserDefaults defaults;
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
    AppearanceController appearance{defaults};
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> scene;

    explicit ContentFrameBase(bool onboardingDone) {
        if (onboardingDone)
            store->completeOnboarding();
        menuSource.set(menuActions.context());
        rail.setMenuTrigger(&menuTrigger);
        appearance.setMode(QStringLiteral("light"));
        appearance.setReduceMotionOverride("off");
        DesignTheme::attach(engine, appearance);
        window.resize(1234, 777);
        QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Velnor/qml/shell/WorkspaceScene.qml"));
        scene.reset(component.createWithInitialProperties(
            {{"mainFrame", QVariant::fromValue(&frame)},
             {"sidebar", QVariant::fromValue(&sidebar)},
             {"conversation", QVariant::fromValue(&conversation)},
             {"rail", QVariant::fromValue(&rail)},
             {"shell", QVariant::fromValue(&shell)},
             {"canvas", QVariant::fromValue(canvas.get())},
             {"settings", QVariant::fromValue(&settings)},
             {"accountRow", QVariant::fromValue(&account)},
             {"searchOverlay", QVariant::fromValue(&search)}}));
        auto* root = qobject_cast<QQuickItem*>(scene.get());
        if (!root) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        root->setParentItem(window.contentItem());
        root->setSize(window.size());
        // What the scene had made when its first frame reached the screen (after the scene's own
        // handlers of that frame, connected as it was made).
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] {
            if (framesShown++ == 0) {
                galleryMadeByFirstFrame =
                    find("onboarding-layer") &&
                    find("onboarding-layer")->property("item").value<QObject*>();
                searchMadeByFirstFrame = find("search-overlay") != nullptr;
            }
        });
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    int framesShown = 0;
    bool galleryMadeByFirstFrame = false;
    bool searchMadeByFirstFrame = false;
    ~ContentFrameBase() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scene.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The first item of that name, drawn or not.
    QQuickItem* find(const char* name) const {
        return testing_render::itemNamed(window.contentItem(), QString::fromLatin1(name));
    }
    // Drawn: visible with all its ancestors, and none of them fully transparent.
    static bool drawn(const QQuickItem* item) {
        for (const QQuickItem* at = item; at; at = at->parentItem())
            if (!at->isVisible() || at->opacity() <= 0)
                return false;
        return true;
    }
    // The product of the opacities from the item up to the window.
    static qreal shownOpacity(const QQuickItem* item) {
        qreal opacity = 1;
        for (const QQuickItem* at = item; at; at = at->parentItem())
            opacity *= at->opacity();
        return opacity;
    }
    void openSettings() {
        store->setOverlayPresented(WorkspaceOverlay::settings, true);
        executor.runUntilIdle();
    }
    void closeSettings() {
        store->setOverlayPresented(WorkspaceOverlay::settings, false);
        executor.runUntilIdle();
    }
};

struct ContentFrame : ContentFrameBase {
    ContentFrame() : ContentFrameBase(true) {}
};

// A workspace whose onboarding is not done yet.
struct FirstShow : ContentFrameBase {
    FirstShow() : ContentFrameBase(false) {}
};

// Shown, the workspace opens on the template gallery until onboarding is done: at first, and
// again each time the settings page gives the workspace back. The gallery fades in at its own
// size and leaves growing to 1.03 as it fades out once skipped.
TEST_F(FirstShow, AWorkspaceWhoseOnboardingIsNotDoneOpensOnTheGalleryEachTimeItShows) {
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(store->state().isOnboardingPresented);
    auto* layer = find("onboarding-layer");
    ASSERT_NE(layer, nullptr);
    frames.advanceBy(100);
    EXPECT_GT(layer->opacity(), 0.0);
    EXPECT_LT(layer->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(layer->scale(), 1.0);
    ASSERT_TRUE(frames.advanceUntil([&] { return layer->opacity() == 1.0; }));
    // The first frame, which would draw nothing of it, did not wait for the gallery to be made.
    EXPECT_GT(framesShown, 0);
    EXPECT_FALSE(galleryMadeByFirstFrame);

    // Closed without being done: the next showing brings it back.
    store->setOnboardingPresented(false);
    executor.runUntilIdle();
    openSettings();
    ASSERT_TRUE(frames.advanceUntil([&] { return !drawn(layer); }));
    EXPECT_FALSE(store->state().isOnboardingPresented);
    closeSettings();
    EXPECT_TRUE(store->state().isOnboardingPresented);
    ASSERT_TRUE(frames.advanceUntil([&] { return layer->opacity() == 1.0; }));

    // The gallery has no key of its own: Escape leaves it as it is. Skipped, onboarding is done,
    // and it grows as it leaves.
    ASSERT_FALSE(store->state().hasCompletedOnboarding);
    QTest::keyClick(&window, Qt::Key_Escape);
    executor.runUntilIdle();
    ASSERT_TRUE(store->state().isOnboardingPresented);
    store->completeOnboarding();
    executor.runUntilIdle();
    ASSERT_TRUE(store->state().hasCompletedOnboarding);
    EXPECT_FALSE(store->state().isOnboardingPresented);
    frames.advanceBy(100);
    EXPECT_GT(layer->scale(), 1.0);
    EXPECT_LT(layer->opacity(), 1.0);
    ASSERT_TRUE(frames.advanceUntil([&] { return !drawn(layer); }));
    openSettings();
    closeSettings();
    EXPECT_FALSE(store->state().isOnboardingPresented);
}

// The ship-it confirmation is a layer of the scene, not of the conversation: above the profile
// card, under onboarding and the toast, over the whole window; it fades in and out at 98 % of its
// size, and a click on its backdrop closes it.
TEST_F(ContentFrame, ShipItIsASceneLayerThatFadesAndScales) {
    ASSERT_NE(scene, nullptr);
    store->presentShipIt();
    executor.runUntilIdle();
    auto* layer = find("ship-it-layer");
    ASSERT_NE(layer, nullptr);
    auto* body = find("workspace-body");
    ASSERT_EQ(layer->parentItem(), body);
    const auto order = body->childItems();
    EXPECT_GT(order.indexOf(layer), order.indexOf(find("profile-layer")));
    EXPECT_LT(order.indexOf(layer), order.indexOf(find("onboarding-layer")));
    EXPECT_LT(order.indexOf(layer), order.indexOf(find("toast-layer")));
    EXPECT_EQ(layer->size(), QSizeF(window.size()));
    frames.advanceBy(90);
    EXPECT_GT(layer->opacity(), 0.0);
    EXPECT_LT(layer->opacity(), 1.0);
    EXPECT_GT(layer->scale(), 0.98);
    EXPECT_LT(layer->scale(), 1.0);
    ASSERT_TRUE(frames.advanceUntil([&] { return layer->opacity() == 1.0; }));
    EXPECT_DOUBLE_EQ(layer->scale(), 1.0);

    // A click on the backdrop, beside the card, closes it; it fades out shrinking.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(20, window.height() - 20));
    executor.runUntilIdle();
    EXPECT_FALSE(store->isShipItPresented());
    frames.advanceBy(90);
    EXPECT_LT(layer->opacity(), 1.0);
    EXPECT_LT(layer->scale(), 1.0);
    ASSERT_TRUE(frames.advanceUntil([&] { return !drawn(layer); }));
}

TEST_F(ContentFrame, TheSettingsPageReplacesTheWorkspaceAndNoLayerDrawsOverIt) {
    ASSERT_NE(scene, nullptr);
    auto* body = find("workspace-body");
    auto* canvasItem = find("workspace-canvas");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(canvasItem, nullptr);
    shell.setNewChannelPresented(true);
    QObject* sheet = nullptr;
    ASSERT_TRUE(frames.advanceUntil([&] {
        sheet = scene->findChild<QObject*>("new-channel-sheet");
        return sheet && sheet->property("opened").toBool();
    }));

    // The name is typed in the system's rounded face at 15 points, regular.
    auto* field = find("channel-name");
    ASSERT_NE(field, nullptr);
    auto* text = testing_render::itemNamed(field, QStringLiteral("input-field-text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("font").value<QFont>(),
              DesignTheme(nullptr).roundedFont(15, QStringLiteral("regular")));

    openSettings();
    auto* page = find("settings-layer");
    ASSERT_NE(page, nullptr);
    // It fades in over 0.18 s, the workspace fading out under it.
    EXPECT_LT(page->opacity(), 1.0);
    ASSERT_TRUE(frames.advanceUntil([&] { return page->opacity() == 1.0 && !drawn(canvasItem); }));
    EXPECT_FALSE(shell.newChannelPresented()) << "the sheet closes with the workspace";
    EXPECT_FALSE(sheet->property("visible").toBool());

    // What the workspace would lay over its canvas stays out of sight under the page: a toast,
    // search, the invite window.
    store->showToast("Personalization saved");
    store->presentSearch();
    store->setOverlayPresented(WorkspaceOverlay::invite, true);
    executor.runUntilIdle();
    frames.advanceBy(DesignTheme::stateCrossfadeMs() + 64);
    for (const char* layer : {"toast-layer", "search-layer", "invite-layer"}) {
        auto* item = find(layer);
        ASSERT_NE(item, nullptr) << layer;
        EXPECT_FALSE(drawn(item)) << layer << " draws over the settings page";
    }
    EXPECT_FALSE(body->isEnabled());
    store->setOverlayPresented(WorkspaceOverlay::invite, false);
    store->dismissSearch();
    executor.runUntilIdle();

    // Closed, the workspace comes back whole.
    store->setOverlayPresented(WorkspaceOverlay::settings, false);
    executor.runUntilIdle();
    ASSERT_TRUE(frames.advanceUntil([&] { return shownOpacity(canvasItem) == 1.0; }));
    EXPECT_TRUE(drawn(canvasItem));
    EXPECT_TRUE(body->isEnabled());
    EXPECT_FALSE(drawn(page));
}

// The settings page gives back the canvas as it was first made: the focus the pane held on the
// primary page is gone and the connector search has a fresh token, so the primary page does not
// take the keyboard back. A return that closes the settings page with a focus of its own still
// lands there: the canvas starts over first.
TEST_F(ContentFrame, ClosingSettingsBringsTheCanvasBackWithItsFocusStateStartedOver) {
    ASSERT_NE(scene, nullptr);
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto& panel = canvas->panel();
    const auto primary = panel.primaryFocusAnchor();
    ASSERT_TRUE(primary);
    auto* target = find("primary-focus-target");
    ASSERT_NE(target, nullptr);
    auto* page = find("settings-layer");
    ASSERT_NE(page, nullptr);
    const auto showSettings = [&] {
        openSettings();
        return frames.advanceUntil([&] { return page->opacity() == 1.0; });
    };

    panel.onFocusedAnchorChanged(primary);
    executor.runUntilIdle();
    ASSERT_TRUE(canvas->primaryFocusRequested());
    ASSERT_TRUE(target->hasActiveFocus());
    const Uuid token = panel.connectorSearchFocusRequest();
    ASSERT_NE(token, Uuid());

    ASSERT_TRUE(showSettings());
    auto* back = find("settings-back");
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(&window, Qt::LeftButton, {},
                      back->mapToScene(QPointF(back->width() / 2, back->height() / 2)).toPoint());
    executor.runUntilIdle();
    ASSERT_FALSE(store->isOverlayPresented(WorkspaceOverlay::settings));
    ASSERT_TRUE(frames.advanceUntil([&] { return !drawn(page); }));
    EXPECT_FALSE(panel.focusedAnchor());
    EXPECT_NE(panel.connectorSearchFocusRequest(), token);
    EXPECT_NE(panel.connectorSearchFocusRequest(), Uuid());
    EXPECT_FALSE(canvas->primaryFocusRequested());
    EXPECT_FALSE(target->hasFocus());
    EXPECT_FALSE(target->hasActiveFocus());

    // Back to the primary page from the settings page, focus on its list.
    ASSERT_TRUE(showSettings());
    // As the focus layer answers it; the panel reads only its intents.
    const TenantPresentationState presentation(
        SecondaryNavigationTenant{TenantID<WorkspaceScope>(Uuid::random()), 1});
    panel.applySecondaryReduction({
        presentation.focus(),
        std::nullopt,
        SecondaryCommandOutcome::applied(
            SecondaryCommandEffect::of(SecondaryCommandEffect::Kind::returnedFromSettings)),
        SecondaryFocusIntent::requesting({presentation.navigation().currentFence(), *primary}),
        SecondaryAnnouncementIntent{},
        SecondaryPresentationIntent::returnToPrimary(*primary->surface->primaryDestination),
    });
    executor.runUntilIdle();
    EXPECT_FALSE(store->isOverlayPresented(WorkspaceOverlay::settings));
    EXPECT_EQ(panel.focusedAnchor(), primary);
    EXPECT_TRUE(canvas->primaryFocusRequested());
    ASSERT_TRUE(frames.advanceUntil([&] { return !drawn(page); }));
    EXPECT_TRUE(target->hasActiveFocus());
}

// The primary content's focus target has the keyboard exactly while the pane's focus state
// stands on the primary content: once the user moves the keyboard away the state is empty, so
// asking for the primary content again gives it the keyboard again. The search overlay holds the
// keyboard only while it is up: the state stays on the primary content, and as the overlay
// closes the primary content has the keyboard again.
TEST_F(ContentFrame, AskingAgainForThePrimaryContentAfterTheKeyboardLeftFocusesItAgain) {
    ASSERT_NE(scene, nullptr);
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto& panel = canvas->panel();
    const auto primary = panel.primaryFocusAnchor();
    ASSERT_TRUE(primary);
    auto* target = find("primary-focus-target");
    ASSERT_NE(target, nullptr);
    const auto askForThePrimaryContent = [&] {
        panel.onFocusedAnchorChanged(primary);
        executor.runUntilIdle();
        QCoreApplication::processEvents();
    };

    askForThePrimaryContent();
    ASSERT_TRUE(target->hasActiveFocus());
    QTest::keyClick(&window, Qt::Key_Tab);
    executor.runUntilIdle();
    ASSERT_FALSE(target->hasActiveFocus()) << "Tab left the keyboard on the focus target";
    EXPECT_FALSE(panel.focusedAnchor());
    EXPECT_FALSE(canvas->primaryFocusRequested());
    askForThePrimaryContent();
    EXPECT_TRUE(target->hasActiveFocus()) << "the second request focused nothing";
    EXPECT_EQ(panel.focusedAnchor(), primary);

    store->presentSearch();
    executor.runUntilIdle();
    ASSERT_TRUE(frames.advanceUntil([&] { return !target->hasActiveFocus(); }));
    EXPECT_EQ(panel.focusedAnchor(), primary);
    store->dismissSearch();
    executor.runUntilIdle();
    frames.advanceBy(DesignTheme::stateCrossfadeMs() + 64);
    EXPECT_TRUE(target->hasActiveFocus()) << "the closed overlay kept the keyboard from it";
    EXPECT_EQ(panel.focusedAnchor(), primary);
    EXPECT_TRUE(canvas->primaryFocusRequested());

    // Moved away by the user, the keyboard does not come back when the overlay closes.
    QTest::keyClick(&window, Qt::Key_Tab);
    executor.runUntilIdle();
    ASSERT_FALSE(panel.focusedAnchor());
    store->presentSearch();
    executor.runUntilIdle();
    frames.advanceBy(DesignTheme::stateCrossfadeMs() + 64);
    store->dismissSearch();
    executor.runUntilIdle();
    frames.advanceBy(DesignTheme::stateCrossfadeMs() + 64);
    EXPECT_FALSE(target->hasActiveFocus());
    EXPECT_FALSE(panel.focusedAnchor());
    askForThePrimaryContent();
    EXPECT_TRUE(target->hasActiveFocus());
}

// The new-channel sheet, typed into: Return is its default action wherever focus stands, in the
// field or on Cancel alike; a blank name neither creates nor closes; Escape cancels whatever was
// typed; each opening starts with an empty name; the name reaches the store trimmed.
TEST_F(ContentFrame, TheNewChannelSheetCreatesOnReturnWhereverFocusStands) {
    ASSERT_NE(scene, nullptr);
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto focused = [&] {
        auto* item = window.activeFocusItem();
        return item ? item->objectName().toStdString() : std::string();
    };
    const auto channelsNamed = [&](const std::string& name) {
        return std::ranges::count_if(store->channels(),
                                     [&](const auto& channel) { return channel.name == name; });
    };
    const std::size_t before = store->channels().size();
    QObject* sheet = nullptr;
    const auto openSheet = [&] {
        shell.setNewChannelPresented(true);
        return frames.advanceUntil([&] {
            sheet = scene->findChild<QObject*>("new-channel-sheet");
            return sheet && sheet->property("opened").toBool();
        });
    };
    const auto stillOpen = [&] {
        frames.advanceBy(300);
        return sheet->property("opened").toBool() && shell.newChannelPresented();
    };
    const auto type = [&](const char* text) {
        for (const char* at = text; *at; ++at)
            QTest::keyClick(&window, *at);
    };
    const auto tabToCancel = [&] {
        for (int i = 0; i < 4 && focused() != "cancel"; ++i)
            QTest::keyClick(&window, Qt::Key_Tab);
        return focused() == "cancel";
    };

    ASSERT_TRUE(openSheet());
    type("   ");
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_TRUE(stillOpen()) << "a blank name does not close the sheet";
    ASSERT_TRUE(tabToCancel());
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_TRUE(stillOpen()) << "Return on Cancel is still the blank Create";
    EXPECT_EQ(store->channels().size(), before);
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_TRUE(frames.advanceUntil([&] { return !shell.newChannelPresented(); }));

    ASSERT_TRUE(openSheet());
    EXPECT_EQ(sheet->property("name").toString(), QString());
    type("Ignored");
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_TRUE(frames.advanceUntil([&] { return !shell.newChannelPresented(); }));
    EXPECT_EQ(store->channels().size(), before);

    ASSERT_TRUE(openSheet());
    EXPECT_EQ(sheet->property("name").toString(), QString());
    type("  Road map  ");
    ASSERT_TRUE(tabToCancel());
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_TRUE(frames.advanceUntil([&] { return !shell.newChannelPresented(); }));
    EXPECT_EQ(channelsNamed("Road map"), 1);
    EXPECT_EQ(store->channels().size(), before + 1);

    // Enter, on Cancel too, creates as Return does.
    ASSERT_TRUE(openSheet());
    type("Launch");
    ASSERT_TRUE(tabToCancel());
    QTest::keyClick(&window, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(frames.advanceUntil([&] { return !shell.newChannelPresented(); }));
    EXPECT_EQ(channelsNamed("Launch"), 1);
}

// The sidebar's controls leave with the sidebar: collapsing it while focus is on the channel list
// hands focus to the sidebar toggle, a rail button keeps it, and expanding brings focus to the
// toggle from anywhere in the chrome; on the workspace menu trigger, outside it, focus stays. The
// menu runs, focus moved with Tab.
TEST_F(ContentFrame, CollapsingTheSidebarHandsItsFocusToTheToggle) {
    ASSERT_NE(scene, nullptr);
    const auto focused = [&] {
        auto* item = window.activeFocusItem();
        return item ? item->objectName() : QString();
    };
    const auto toggleSidebar = [&] {
        shell.toggleSidebar();
        executor.runUntilIdle();
        frames.advanceBy(DesignTheme::stateCrossfadeMs() + 64);
    };
    // Keys go to the window that holds the keyboard.
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    if (store->state().isSidebarCollapsed)
        toggleSidebar();
    ASSERT_FALSE(store->state().isSidebarCollapsed);
    // Tab goes through the rail and the sidebar's controls to a channel row.
    for (int i = 0; i < 40 && !focused().startsWith(QStringLiteral("channelRow-")); ++i)
        QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(focused().startsWith(QStringLiteral("channelRow-"))) << focused().toStdString();

    toggleSidebar();
    ASSERT_TRUE(store->state().isSidebarCollapsed);
    EXPECT_EQ(focused().toStdString(), "sidebar-toggle");

    // From the toggle, Tab reaches a rail button; expanding still moves focus to the toggle.
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(focused().startsWith(QStringLiteral("rail-"))) << focused().toStdString();
    toggleSidebar();
    ASSERT_FALSE(store->state().isSidebarCollapsed);
    EXPECT_EQ(focused().toStdString(), "sidebar-toggle");

    // Collapsing keeps a rail button's focus where it is.
    QTest::keyClick(&window, Qt::Key_Tab);
    const QString railButton = focused();
    ASSERT_TRUE(railButton.startsWith(QStringLiteral("rail-"))) << railButton.toStdString();
    toggleSidebar();
    ASSERT_TRUE(store->state().isSidebarCollapsed);
    EXPECT_EQ(focused().toStdString(), railButton.toStdString());

    // The workspace menu trigger is no stop of the chrome: expanding leaves its focus on it.
    auto* trigger = find("workspace-menu-trigger");
    ASSERT_NE(trigger, nullptr);
    trigger->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_EQ(focused().toStdString(), "workspace-menu-trigger");
    toggleSidebar();
    ASSERT_FALSE(store->state().isSidebarCollapsed);
    EXPECT_EQ(focused().toStdString(), "workspace-menu-trigger");
}

// The sidebar's chips, its options button and the search field's close button are buttons
// without chrome: held down, each keeps its size and strength, and letting go still acts.
TEST_F(ContentFrame, TheSidebarsPlainButtonsKeepTheirLookWhileHeld) {
    ASSERT_NE(scene, nullptr);
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    store->setSidebarCollapsed(false);
    executor.runUntilIdle();
    frames.advanceBy(DesignTheme::stateCrossfadeMs() + 64);
    auto* unread = find("filter-unread");
    ASSERT_NE(unread, nullptr);
    EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(window, *unread, frames));
    auto* options = find("channelOptions");
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(window, *options, frames));
    QQuickItem* search = nullptr;
    ASSERT_TRUE(frames.advanceUntil([&] {
        search = find("searchChannelsMenuItem");
        return search && search->isVisible();
    })) << "letting go of the options button opens its menu";
    const QPoint middle =
        search->mapToScene(QPointF(search->width() / 2, search->height() / 2)).toPoint();
    QTest::mouseClick(&window, Qt::LeftButton, {}, middle);
    QQuickItem* close = nullptr;
    ASSERT_TRUE(frames.advanceUntil([&] {
        close = find("closeChannelSearch");
        // The menu has gone from over the field, and the field has come in.
        return close && close->isVisible() && find("compactSearch")->opacity() == 1 &&
               !search->isVisible();
    }));
    // Under OpenGL the render loop may keep the animations to its own clock: the field and the
    // menu's exit then move in real time, so the press waits until the button has stood still.
    QPointF last(-1, -1);
    int still = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            frames.advanceBy(16);
            const QPointF at = close->mapToScene({close->width() / 2, close->height() / 2});
            still = at == last ? still + 1 : 0;
            last = at;
            return still >= 20;
        },
        5000));
    EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(window, *close, frames));
    EXPECT_TRUE(frames.advanceUntil([&] { return find("compactSearch")->opacity() == 0; }))
        << "letting go of the close button closes the field";
}

// Tab walks the primary chrome in its own order: the sidebar toggle, every destination that can
// take focus, "New channel", the search stop (the options button while the field is closed, the
// field once open), the filter chips and each channel row; Shift+Tab walks it back. Past either
// end the focus leaves the chrome: no wrap-around to the other end.
TEST_F(ContentFrame, TabWalksTheChromeInItsOwnOrder) {
    ASSERT_NE(scene, nullptr);
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    store->setSidebarCollapsed(false);
    executor.runUntilIdle();
    frames.advanceBy(DesignTheme::stateCrossfadeMs() + 64);
    // A focused row is named by its delegate (or its list's current row).
    const auto stop = [&]() -> std::string {
        auto* item = window.activeFocusItem();
        if (!item)
            return {};
        if (item->objectName() == QLatin1String("channelList"))
            return "channelRow-" + std::to_string(item->property("currentIndex").toInt());
        return item->objectName().toStdString();
    };
    std::vector<std::string> expected{"sidebar-toggle"};
    for (const auto& row : rail.destinationRows().rows())
        if (row.enabled)
            expected.push_back("rail-" + row.label.toStdString());
    ASSERT_GE(expected.size(), 3u);
    for (const char* name : {"newChannel", "channelOptions", "filter-all", "filter-unread",
                             "filter-recent"})
        expected.emplace_back(name);
    const int rows = sidebar.channels()->rowCount();
    ASSERT_GT(rows, 1);
    for (int row = 0; row < rows; ++row)
        expected.push_back("channelRow-" + std::to_string(row));

    auto* toggle = find("sidebar-toggle");
    ASSERT_NE(toggle, nullptr);
    toggle->forceActiveFocus(Qt::TabFocusReason);
    std::vector<std::string> walked{stop()};
    for (std::size_t i = 1; i < expected.size(); ++i) {
        QTest::keyClick(&window, Qt::Key_Tab);
        walked.push_back(stop());
    }
    EXPECT_EQ(walked, expected);
    // Past the last row the focus leaves the chrome rather than coming back to the toggle.
    QTest::keyClick(&window, Qt::Key_Tab);
    const std::string after = stop();
    EXPECT_TRUE(std::ranges::find(expected, after) == expected.end()) << after;

    // Back from the last row to the toggle, stop by stop; Shift+Tab from the toggle leaves the
    // chrome too, never to the last row. Shift+Tab comes as Tab with Shift held, or as the
    // desktop sends it, Backtab.
    for (const auto key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab with Shift" : "Backtab");
        if (key == Qt::Key_Backtab) {  // out past the last row again
            toggle->forceActiveFocus(Qt::TabFocusReason);
            for (std::size_t i = 0; i < expected.size(); ++i)
                QTest::keyClick(&window, Qt::Key_Tab);
        }
        QTest::keyClick(&window, key, Qt::ShiftModifier);
        ASSERT_EQ(stop(), expected.back());
        std::vector<std::string> back{stop()};
        for (std::size_t i = 1; i < expected.size(); ++i) {
            QTest::keyClick(&window, key, Qt::ShiftModifier);
            back.push_back(stop());
        }
        EXPECT_EQ(back, std::vector(expected.rbegin(), expected.rend()));
        QTest::keyClick(&window, key, Qt::ShiftModifier);
        EXPECT_TRUE(std::ranges::find(expected, stop()) == expected.end()) << stop();
    }

    // Once the channel search is open, the field is the search stop.
    sidebar.openSearchField();
    executor.runUntilIdle();
    frames.advanceBy(DesignTheme::stateCrossfadeMs() + 64);
    find("newChannel")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_EQ(stop(), "searchField");
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_EQ(stop(), "filter-all");
}

// The signed-in account's row lies over the foot of the whole left column, rail included: 14 in
// from the window's leading edge, 10 short of the expanded column's trailing edge and 8 above the
// bottom, its avatar 8 further in, below the rail's toggle zone. A click on it opens the account
// menu, Tab comes to it past the last channel row, and collapsing the sidebar takes it away (the
// focus it had going to the toggle) and expanding brings it back.
TEST_F(ContentFrame, TheAccountRowLiesOverTheFootOfTheLeftColumn) {
    ASSERT_NE(scene, nullptr);
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    store->setSidebarCollapsed(false);
    executor.runUntilIdle();
    frames.advanceBy(DesignTheme::sidebarSpringMs() + 64);
    const double s = frame.scale();
    ASSERT_NE(s, 1.0);
    auto* row = find("account-row-slot");
    auto* avatar = find("sidebar-account-avatar");
    auto* button = find("sidebar-account-button");
    auto* zone = find("sidebar-toggle-zone");
    ASSERT_TRUE(row && avatar && button && zone);
    ASSERT_TRUE(drawn(row));
    const auto inWindow = [](QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    const QRectF box = inWindow(row);
    EXPECT_NEAR(box.left(), 14 * s, 1e-6);
    EXPECT_NEAR(box.right(), (312 - 10) * s, 1e-6);
    EXPECT_NEAR(box.bottom(), window.height() - 8 * s, 1e-6);
    EXPECT_NEAR(box.height(), 52 * s, 1e-6);
    EXPECT_NEAR(inWindow(avatar).left(), 22 * s, 1e-6);
    EXPECT_LE(inWindow(zone).bottom(), box.top() + 1e-6) << "the row reaches into the toggle zone";

    // The avatar is the account button's: a click there opens the menu.
    QTest::mouseClick(&window, Qt::LeftButton, {}, inWindow(avatar).center().toPoint());
    executor.runUntilIdle();
    EXPECT_TRUE(account.isMenuPresented());
    account.dismissMenu();
    executor.runUntilIdle();

    // Past the last channel row Tab leaves the chrome for the account button.
    const int rows = sidebar.channels()->rowCount();
    ASSERT_GT(rows, 0);
    auto* list = find("channelList");
    ASSERT_NE(list, nullptr);
    list->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&window, Qt::Key_End);
    ASSERT_EQ(list->property("currentIndex").toInt(), rows - 1);
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_EQ(window.activeFocusItem(), button);

    // Collapsing: the row takes no click at once and fades out with the sidebar; the focus it
    // had goes to the toggle.
    button->forceActiveFocus(Qt::TabFocusReason);
    shell.toggleSidebar();
    executor.runUntilIdle();
    EXPECT_FALSE(row->isEnabled());
    EXPECT_EQ(window.activeFocusItem(), find("sidebar-toggle"));
    frames.advanceBy(DesignTheme::sidebarSpringMs() / 2);
    EXPECT_GT(row->opacity(), 0.0);
    EXPECT_LT(row->opacity(), 1.0);
    ASSERT_TRUE(frames.advanceUntil([&] { return !drawn(row); }));
    QTest::mouseClick(&window, Qt::LeftButton, {}, inWindow(avatar).center().toPoint());
    executor.runUntilIdle();
    EXPECT_FALSE(account.isMenuPresented());

    shell.toggleSidebar();
    executor.runUntilIdle();
    ASSERT_TRUE(frames.advanceUntil([&] { return row->opacity() == 1.0; }));
    EXPECT_TRUE(row->isEnabled());
    EXPECT_NEAR(inWindow(avatar).left(), 22 * s, 1e-6);
}

// The secondary panel keeps the floating panel's room around whatever page it shows: none on the
// leading edge, where it meets the sidebar, and 8 points on the top, trailing and bottom edges;
// with the sidebar collapsed it meets the rail the same way.
TEST_F(ContentFrame, TheSecondaryPanelMeetsTheSidebarAndKeepsEightPointsFromTheOtherEdges) {
    ASSERT_NE(scene, nullptr);
    const double s = frame.scale();
    for (const bool collapsed : {false, true}) {
        SCOPED_TRACE(collapsed ? "collapsed" : "expanded");
        store->setSidebarCollapsed(collapsed);
        executor.runUntilIdle();
        frames.advanceBy(DesignTheme::sidebarSpringMs() + 64);
        auto* page = find("secondary-panel-page");
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(drawn(page));
        const QRectF box = page->mapRectToScene(QRectF(0, 0, page->width(), page->height()));
        EXPECT_NEAR(box.left(), (collapsed ? 60 : 312) * s, 1e-6);
        EXPECT_NEAR(box.top(), 8 * s, 1e-6);
        EXPECT_NEAR(window.width() - box.right(), 8 * s, 1e-6);
        EXPECT_NEAR(window.height() - box.bottom(), 8 * s, 1e-6);
        // The detail column fills that room.
        auto* panel = page->childItems().isEmpty() ? nullptr : page->childItems().front();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height())), box);
    }
}

// The sidebar toggle, from the menu command (what its key runs) or the rail's button, moves the
// sidebar on the sidebar spring: part-way through the column is between its two widths, most of the
// way across at half the time as a critically damped spring is, with the conversation's edge
// following it. A change of the flag from elsewhere (a rail destination) sets the column at once.
TEST_F(ContentFrame, TheSidebarToggleMovesTheSidebarOnItsSpring) {
    ASSERT_NE(scene, nullptr);
    store->setSidebarCollapsed(false);
    executor.runUntilIdle();
    frames.advanceBy(64);
    auto* slot = find("sidebar-slot");
    auto* tabs = find("tabs-slot");
    auto* toggle = find("sidebar-toggle");
    auto* newChannel = find("newChannel");
    ASSERT_TRUE(slot && tabs && toggle && newChannel);
    const double open = MainFrameViewModel::sidebarDesignWidth;
    ASSERT_DOUBLE_EQ(slot->width(), open);
    // The sidebar's rows keep their full width while the slot narrows: it slides out under a
    // clip held at its trailing edge, nothing in it reflows.
    const double buttonWidth = newChannel->width();
    const double buttonInset = open - newChannel->mapToItem(slot, QPointF(buttonWidth, 0)).x();
    const auto expectUnsqueezed = [&](const char* way) {
        EXPECT_TRUE(slot->clip()) << way;
        EXPECT_DOUBLE_EQ(newChannel->width(), buttonWidth) << way;
        EXPECT_NEAR(newChannel->mapToItem(slot, QPointF(buttonWidth, 0)).x(),
                    slot->width() - buttonInset, 1e-6)
            << way;
    };
    const int spring = DesignTheme::sidebarSpringMs();
    const auto tabsEdge = [&] { return tabs->mapToItem(slot->parentItem(), QPointF()).x(); };
    const struct {
        const char* way;
        std::function<void()> toggle;
    } ways[] = {
        {"menu command", [&] { shell.toggleSidebar(); }},
        // The rail button's action, with the keyboard on the button (reached by Tab).
        {"rail button",
         [&] {
             toggle->forceActiveFocus();
             rail.toggleSidebar();
         }},
    };
    for (const auto& way : ways) {
        for (const double target : {0.0, open}) {
            const double from = slot->width();
            way.toggle();
            executor.runUntilIdle();
            ASSERT_EQ(store->state().isSidebarCollapsed, target == 0.0) << way.way;
            frames.advanceBy(spring / 2);
            const double travelled = (slot->width() - from) / (target - from);
            EXPECT_GT(travelled, 0.8) << way.way << " to " << target;
            EXPECT_LT(travelled, 1.0) << way.way << " to " << target;
            EXPECT_TRUE(slot->isVisible()) << way.way << ": the column is still on screen";
            expectUnsqueezed(way.way);
            EXPECT_DOUBLE_EQ(tabsEdge(), MainFrameViewModel::railDesignWidth + slot->width());
            ASSERT_TRUE(frames.advanceUntil([&] { return slot->width() == target; })) << way.way;
            EXPECT_EQ(slot->isVisible(), target > 0) << way.way;
        }
    }
    store->setSidebarCollapsed(true);
    executor.runUntilIdle();
    EXPECT_EQ(slot->width(), 0.0);
    EXPECT_FALSE(slot->isVisible());
}

// From the moment the toggle collapses the sidebar, while it still slides out under its clip, a
// click on what is left of it does nothing and a screen reader no longer finds it; expanded, it
// takes clicks again.
TEST_F(ContentFrame, ACollapsingSidebarTakesNoClickAndLeavesTheAccessibilityTree) {
    ASSERT_NE(scene, nullptr);
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    store->setSidebarCollapsed(false);
    executor.runUntilIdle();
    frames.advanceBy(DesignTheme::sidebarSpringMs() + 64);
    auto* slot = find("sidebar-slot");
    auto* newChannel = find("newChannel");
    ASSERT_TRUE(slot && newChannel);
    const auto heard = [](QQuickItem* item) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
        return face && !face->state().invisible;
    };
    ASSERT_TRUE(heard(newChannel));
    // The middle of what the clip still shows of the button.
    const auto shownMiddle = [&] {
        const QRectF shown = newChannel->mapRectToScene(newChannel->boundingRect()) &
                             slot->mapRectToScene(slot->boundingRect());
        return shown.center().toPoint();
    };

    shell.toggleSidebar();
    executor.runUntilIdle();
    ASSERT_TRUE(store->state().isSidebarCollapsed);
    frames.advanceBy(48);
    ASSERT_TRUE(drawn(newChannel));
    ASSERT_GT(slot->width(), MainFrameViewModel::sidebarDesignWidth / 2) << "still mostly shown";
    EXPECT_FALSE(heard(newChannel)) << "a screen reader still finds the collapsing sidebar";
    QTest::mouseClick(&window, Qt::LeftButton, {}, shownMiddle());
    executor.runUntilIdle();
    EXPECT_FALSE(shell.newChannelPresented()) << "the collapsing sidebar took the click";
    ASSERT_TRUE(frames.advanceUntil([&] { return !slot->isVisible(); }));

    shell.toggleSidebar();
    executor.runUntilIdle();
    ASSERT_TRUE(frames.advanceUntil(
        [&] { return slot->width() == MainFrameViewModel::sidebarDesignWidth; }));
    EXPECT_TRUE(heard(newChannel));
    QTest::mouseClick(&window, Qt::LeftButton, {}, shownMiddle());
    executor.runUntilIdle();
    EXPECT_TRUE(shell.newChannelPresented());
}

// The invite window eases out over 0.18 s as it comes and as it goes: past half its opacity at
// half the time, and still drawn part-way through closing.
TEST_F(ContentFrame, TheInviteWindowEasesOutBothWays) {
    ASSERT_NE(scene, nullptr);
    auto* layer = find("invite-layer");
    ASSERT_NE(layer, nullptr);
    const int half = DesignTheme::stateCrossfadeMs() / 2;
    store->setOverlayPresented(WorkspaceOverlay::invite, true);
    executor.runUntilIdle();
    frames.advanceBy(half);
    EXPECT_GT(layer->opacity(), 0.6);
    EXPECT_LT(layer->opacity(), 1.0);
    ASSERT_TRUE(frames.advanceUntil([&] { return layer->opacity() == 1.0; }));

    store->setOverlayPresented(WorkspaceOverlay::invite, false);
    executor.runUntilIdle();
    frames.advanceBy(half);
    EXPECT_GT(layer->opacity(), 0.0) << "the window is gone before it has faded";
    EXPECT_LT(layer->opacity(), 0.4);
    EXPECT_TRUE(layer->isVisible());
    ASSERT_TRUE(frames.advanceUntil([&] { return !layer->isVisible(); }));
}

// Search and the agent profile card come and go the same way: a fade at 98 % of their size
// about the centre, still drawn while they fade out. The search overlay, which holds the
// shortcut that opens it, is made once the first frame is up (that frame draws nothing of it).
TEST_F(ContentFrame, SearchAndTheProfileCardFadeAtNinetyEightPercentAboutTheCentre) {
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(frames.advanceUntil([&] { return find("search-overlay") != nullptr; }));
    EXPECT_GT(framesShown, 0);
    EXPECT_FALSE(searchMadeByFirstFrame);
    std::optional<WorkspaceMember> agent;
    for (const auto& member : store->members())
        if (member.isAgent && !agent)
            agent = member;
    ASSERT_TRUE(agent);
    const struct {
        const char* layer;
        const char* content;
        std::function<void(bool)> present;
    } rows[] = {
        {"search-layer", "search-overlay",
         [&](bool shown) { shown ? store->presentSearch() : store->dismissSearch(); }},
        {"profile-layer", "agent-profile-overlay",
         [&](bool shown) {
             store->setPresentedAgentProfile(shown ? agent : std::optional<WorkspaceMember>());
         }},
    };
    for (const auto& row : rows) {
        row.present(true);
        executor.runUntilIdle();
        auto* layer = find(row.layer);
        ASSERT_NE(layer, nullptr) << row.layer;
        auto* content = find(row.content);
        ASSERT_NE(content, nullptr) << row.content;
        EXPECT_LT(layer->opacity(), 1.0) << row.layer;
        EXPECT_LT(layer->scale(), 1.0) << row.layer;
        EXPECT_GE(layer->scale(), 0.98) << row.layer;
        EXPECT_EQ(layer->transformOrigin(), QQuickItem::Center) << row.layer;
        ASSERT_TRUE(frames.advanceUntil([&] {
            return layer->opacity() == 1.0 && layer->scale() == 1.0;
        })) << row.layer;
        EXPECT_TRUE(drawn(content)) << row.content;

        row.present(false);
        executor.runUntilIdle();
        frames.advanceBy(DesignTheme::stateCrossfadeMs() / 3);
        EXPECT_GT(layer->opacity(), 0.0) << row.layer;
        EXPECT_LT(layer->opacity(), 1.0) << row.layer;
        EXPECT_TRUE(drawn(content)) << row.content << " is gone before it has faded";
        ASSERT_TRUE(frames.advanceUntil([&] { return !drawn(content); })) << row.content;
        EXPECT_DOUBLE_EQ(layer->scale(), 0.98) << row.layer;
    }
}

// Of the pixels of `area` (in the window's points) that tell `before` from `after` clearly, the
// share that `middle` draws part one, part the other; -1 when none tells them apart.
double blendedShare(const QImage& before, const QImage& middle, const QImage& after,
                    const QRectF& area) {
    const qreal dpr = before.devicePixelRatio();
    const QRect pixels = QRectF(area.topLeft() * dpr, area.size() * dpr).toAlignedRect() &
                         before.rect() & middle.rect() & after.rect();
    int changed = 0, blended = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const int a = qGray(before.pixel(x, y)), m = qGray(middle.pixel(x, y)),
                      b = qGray(after.pixel(x, y));
            if (std::abs(a - b) < 60)
                continue;
            ++changed;
            if (m > std::min(a, b) + 8 && m < std::max(a, b) - 8)
                ++blended;
        }
    return changed < 20 ? -1 : double(blended) / changed;
}

struct ChannelSwitch : ContentFrame {
    Uuid other;
    QQuickItem* picture = nullptr;
    ChannelSwitch() {
        store->setSidebarCollapsed(false);
        executor.runUntilIdle();
        for (const auto& channel : store->channels())
            if (channel.id != store->state().selectedChannelID &&
                channel.kind == WorkspaceChannel::Kind::channel)
                other = channel.id;
        picture = find("channel-switch-picture");
        frames.advanceBy(DesignTheme::sidebarSpringMs() + 64);
    }
    // The software renderer cannot take the frame's picture: there only the new conversation
    // fades in.
    bool software() const {
        return window.rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    }
    QRectF inWindow(const char* name) const {
        auto* item = find(name);
        EXPECT_NE(item, nullptr) << name;
        return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
    }
    // How much of the frame before the switch is drawn over the frame: 0 once it has faded.
    double oldShare() const {
        return picture && picture->isVisible() && picture->property("fading").toBool()
                   ? picture->opacity()
                   : 0;
    }
    // Once nothing on screen moves any more, and the picture a switch would fade out is that of
    // the frame as it stands (it is taken a moment after the frame last changed, in a frame the
    // window draws when its event loop gets to it).
    QImage settled() {
        frames.advanceBy(DesignTheme::stateCrossfadeMs() + 160);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                frames.advanceBy(16);
                return !picture || !picture->isVisible() || picture->property("current").toBool();
            },
            5000));
        return window.grabWindow();
    }
};

// A channel switch cross-fades what it changes in the frame: half-way through, the header's
// title, the selected row in the sidebar and the conversation are each drawn part the old
// channel's, part the new one's, and then the new one's alone; under reduced motion as well.
TEST_F(ChannelSwitch, CrossFadesTheHeaderTheSelectedRowAndTheConversation) {
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(other, Uuid());
    if (software()) {
        auto* conversationItem = find("channel-conversation");
        ASSERT_NE(conversationItem, nullptr);
        store->openChannel(other);
        executor.runUntilIdle();
        EXPECT_LT(shownOpacity(conversationItem), 0.5) << "the new conversation fades in";
        EXPECT_TRUE(frames.advanceUntil([&] { return shownOpacity(conversationItem) == 1.0; }));
        GTEST_SKIP() << "the software renderer does not cross-fade the whole frame";
    }
    const QRectF header = inWindow("workspace-detail-header");
    const QRectF sidebarArea = inWindow("sidebar-slot");
    const QRectF conversationArea = inWindow("channel-conversation");
    const Uuid first = *store->state().selectedChannelID;

    const QImage before = settled();
    store->openChannel(other);
    executor.runUntilIdle();
    frames.advanceBy(DesignTheme::stateCrossfadeMs() / 2);
    const QImage middle = window.grabWindow();
    ASSERT_TRUE(frames.advanceUntil([&] { return oldShare() == 0; }));
    const QImage after = settled();
    middle.save(QStringLiteral("/tmp/channel-switch-middle.png"));
    for (const auto& [name, area] : {std::pair{"header", header}, std::pair{"sidebar", sidebarArea},
                                     std::pair{"conversation", conversationArea}}) {
        const double share = blendedShare(before, middle, after, area);
        EXPECT_GT(share, 0.7) << name << ": the switch does not cross-fade it";
    }
    // The old channel's picture is gone once faded: the frame is the new channel's alone.
    EXPECT_LT(blendedShare(before, window.grabWindow(), after, header), 0.05);

    appearance.setReduceMotionOverride("on");
    const QImage still = settled();
    store->openChannel(first);
    executor.runUntilIdle();
    frames.advanceBy(DesignTheme::stateCrossfadeMs() / 2);
    const QImage next = window.grabWindow();
    ASSERT_TRUE(frames.advanceUntil([&] { return oldShare() == 0; }));
    const QImage done = settled();
    for (const QRectF& area : {header, sidebarArea})
        EXPECT_GT(blendedShare(still, next, done, area), 0.7) << "reduced motion cuts the fade";
}

// The workspace's motion switch quiets the views that follow it, not the canvas's own
// transitions: with it off, search, the toast, the settings page, the profile card, ship-it,
// onboarding and the invite window still fade, the passport still slides in and out, and a
// channel switch still fades.
TEST_F(ChannelSwitch, TheFramesFadesAndLayersRunWithTheMotionSwitchOff) {
    ASSERT_NE(scene, nullptr);
    store->setMotionEffectsEnabled(false);
    executor.runUntilIdle();
    ASSERT_FALSE(shell.motionEffectsActive());
    std::optional<WorkspaceMember> agent;
    for (const auto& member : store->members())
        if (member.isAgent && !agent)
            agent = member;
    ASSERT_TRUE(agent);
    const struct {
        const char* layer;
        std::function<void()> show;
        std::function<void()> hide;
    } rows[] = {
        {"search-layer", [&] { store->presentSearch(); }, [&] { store->dismissSearch(); }},
        {"toast-layer", [&] { store->showToast("Personalization saved"); },
         [&] { executor.advance(WorkspaceStore::kToastDuration * 2); }},
        {"settings-layer", [&] { openSettings(); }, [&] { closeSettings(); }},
        {"profile-layer", [&] { store->setPresentedAgentProfile(agent); },
         [&] { store->setPresentedAgentProfile(std::nullopt); }},
        {"ship-it-layer", [&] { store->presentShipIt(); }, [&] { store->dismissShipIt(); }},
        {"onboarding-layer", [&] { store->setOnboardingPresented(true); },
         [&] { store->setOnboardingPresented(false); }},
        {"invite-layer", [&] { store->setOverlayPresented(WorkspaceOverlay::invite, true); },
         [&] { store->setOverlayPresented(WorkspaceOverlay::invite, false); }},
    };
    for (const auto& row : rows) {
        row.show();
        executor.runUntilIdle();
        auto* layer = find(row.layer);
        ASSERT_NE(layer, nullptr) << row.layer;
        frames.advanceBy(DesignTheme::stateCrossfadeMs() / 2);
        EXPECT_GT(layer->opacity(), 0.0) << row.layer;
        EXPECT_LT(layer->opacity(), 1.0) << row.layer << " comes at once";
        ASSERT_TRUE(frames.advanceUntil([&] { return layer->opacity() == 1.0; })) << row.layer;
        row.hide();
        executor.runUntilIdle();
        frames.advanceBy(DesignTheme::stateCrossfadeMs() / 2);
        EXPECT_GT(layer->opacity(), 0.0) << row.layer << " leaves at once";
        ASSERT_TRUE(frames.advanceUntil([&] { return layer->opacity() == 0.0; })) << row.layer;
    }

    // The passport comes in from the trailing edge and leaves to it, closed from its scrim.
    store->setPresentedPassportAgent(*agent);
    executor.runUntilIdle();
    QQuickItem* panel = find("agent-passport-layer");
    ASSERT_NE(panel, nullptr);
    const qreal rest = panel->parentItem()->width() - 8 - panel->width();
    const qreal away = panel->parentItem()->width();
    frames.advanceBy(DesignTheme::sidebarSpringMs() / 4);
    EXPECT_GT(panel->x(), rest) << "the passport comes at once";
    EXPECT_LT(panel->x(), away);
    ASSERT_TRUE(frames.advanceUntil([&] { return panel->x() == rest; }));
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(20, window.height() / 2));
    executor.runUntilIdle();
    ASSERT_FALSE(store->mountedPassportAgent());
    frames.advanceBy(DesignTheme::sidebarSpringMs() / 4);
    EXPECT_GT(panel->x(), rest);
    EXPECT_LT(panel->x(), away) << "the passport leaves at once";
    ASSERT_TRUE(frames.advanceUntil([&] { return panel->x() == away; }));

    ASSERT_NE(picture, nullptr);
    auto* conversationItem = find("channel-conversation");
    ASSERT_NE(conversationItem, nullptr);
    store->openChannel(other);
    executor.runUntilIdle();
    frames.advanceBy(DesignTheme::stateCrossfadeMs() / 2);
    const double shown = software() ? 1 - shownOpacity(conversationItem) : oldShare();
    EXPECT_GT(shown, 0.0) << "the channel switch does not fade";
    EXPECT_LT(shown, 1.0) << "the channel switch does not fade";
}

// Under the desktop's reduced motion, search and the toast come and go at once, while the
// settings page and a channel switch still cross-fade over 0.18 s.
TEST_F(ChannelSwitch, UnderReducedMotionOnlySearchAndTheToastStopFading) {
    ASSERT_NE(scene, nullptr);
    appearance.setReduceMotionOverride("on");
    const struct {
        const char* layer;
        bool fades;
        std::function<void()> show;
        std::function<void()> hide;
    } rows[] = {
        {"settings-layer", true, [&] { openSettings(); }, [&] { closeSettings(); }},
        {"search-layer", false, [&] { store->presentSearch(); }, [&] { store->dismissSearch(); }},
        {"toast-layer", false, [&] { store->showToast("Personalization saved"); },
         [&] { executor.advance(WorkspaceStore::kToastDuration * 2); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.layer);
        for (const bool showing : {true, false}) {
            (showing ? row.show : row.hide)();
            executor.runUntilIdle();
            auto* layer = find(row.layer);
            ASSERT_NE(layer, nullptr);
            frames.advanceBy(DesignTheme::stateCrossfadeMs() / 2);
            if (row.fades) {
                EXPECT_GT(layer->opacity(), 0.0) << (showing ? "comes" : "leaves") << " at once";
                EXPECT_LT(layer->opacity(), 1.0) << (showing ? "comes" : "leaves") << " at once";
            } else {
                EXPECT_EQ(layer->opacity(), showing ? 1.0 : 0.0) << "still fades";
            }
            ASSERT_TRUE(frames.advanceUntil([&] { return layer->opacity() == (showing ? 1 : 0); }));
        }
    }
    // The workspace under the page fades back in with it.
    auto* body = find("workspace-body");
    ASSERT_NE(body, nullptr);
    openSettings();
    ASSERT_TRUE(frames.advanceUntil([&] { return body->opacity() == 0.0; }));
    closeSettings();
    frames.advanceBy(DesignTheme::stateCrossfadeMs() / 2);
    EXPECT_GT(body->opacity(), 0.0);
    EXPECT_LT(body->opacity(), 1.0) << "the workspace comes back at once";
    ASSERT_TRUE(frames.advanceUntil([&] { return body->opacity() == 1.0; }));

    auto* conversationItem = find("channel-conversation");
    ASSERT_NE(conversationItem, nullptr);
    settled();
    store->openChannel(other);
    executor.runUntilIdle();
    frames.advanceBy(DesignTheme::stateCrossfadeMs() / 2);
    const double shown = software() ? 1 - shownOpacity(conversationItem) : oldShare();
    EXPECT_GT(shown, 0.0) << "the channel switch does not fade";
    EXPECT_LT(shown, 1.0) << "the channel switch does not fade";
}

// News in the selected channel (a message sent, the answer that follows, the channel's activity
// time with them) is no channel switch: the frame is drawn as it is, composer and all.
TEST_F(ChannelSwitch, AMessageSentInTheChannelDoesNotFadeTheFrame) {
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(picture, nullptr);
    auto* conversationItem = find("channel-conversation");
    ASSERT_NE(conversationItem, nullptr);
    ASSERT_TRUE(frames.advanceUntil([&] { return shownOpacity(conversationItem) == 1.0; }));
    ASSERT_TRUE(store->sendMessage("hello there"));
    executor.runUntilIdle();
    executor.advance(std::chrono::seconds(3));  // and the simulated answer, where there is one
    for (int frame = 0; frame < 20; ++frame) {
        EXPECT_EQ(shownOpacity(conversationItem), 1.0) << "frame " << frame;
        EXPECT_EQ(oldShare(), 0.0) << "frame " << frame;
        frames.advanceBy(16);
    }
}

// The composer stays through a channel switch, its draft with it: what was typed in one channel is
// still in the field once another is picked in the sidebar, and Return sends it into the channel
// now shown, never into the one it was typed in.
TEST_F(ChannelSwitch, ADraftStaysInTheFieldAndReturnSendsItToTheChannelShown) {
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(other, Uuid());
    const Uuid first = *store->state().selectedChannelID;
    const auto editorText = [&] {
        auto* editor = find("composer-editor");
        return editor ? editor->property("text").toString() : QStringLiteral("<no editor>");
    };
    const auto clickMiddle = [&](QQuickItem* item) {
        const QPointF middle(item->width() / 2, item->height() / 2);
        QTest::mouseClick(&window, Qt::LeftButton, {}, item->mapToScene(middle).toPoint());
        executor.runUntilIdle();
    };
    auto* editor = find("composer-editor");
    ASSERT_NE(editor, nullptr);
    clickMiddle(editor);
    for (const char* c = "Ship notes"; *c; ++c)
        QTest::keyClick(&window, *c);
    ASSERT_EQ(editorText(), QStringLiteral("Ship notes"));
    const std::size_t firstCount = store->messages(first).size();
    const std::size_t otherCount = store->messages(other).size();

    QQuickItem* row = nullptr;
    for (int i = 0; !row && i < sidebar.model().rowCount(); ++i)
        if (sidebar.model().at(i).id == other)
            row = find(QStringLiteral("channelRow-%1").arg(i).toLatin1().constData());
    ASSERT_NE(row, nullptr);
    clickMiddle(row);
    ASSERT_EQ(store->state().selectedChannelID, std::optional(other));
    ASSERT_TRUE(frames.advanceUntil([&] { return oldShare() == 0; }));
    EXPECT_EQ(editorText(), QStringLiteral("Ship notes")) << "the draft did not follow the switch";

    editor = find("composer-editor");
    ASSERT_NE(editor, nullptr);
    clickMiddle(editor);
    QTest::keyClick(&window, Qt::Key_Return);
    executor.runUntilIdle();
    const auto sent = [&](const Uuid& channel) {
        return std::count_if(store->messages(channel).begin(), store->messages(channel).end(),
                             [](const WorkspaceMessage& m) { return m.text == "Ship notes"; });
    };
    EXPECT_EQ(sent(first), 0) << "sent into the channel it was typed in";
    EXPECT_EQ(store->messages(first).size(), firstCount);
    EXPECT_EQ(sent(other), 1);
    EXPECT_GT(store->messages(other).size(), otherCount);
    EXPECT_EQ(editorText(), QString());
}

// Choosing a channel in the sidebar leaves the people page for that channel's conversation.
TEST_F(ContentFrame, AChannelPickedInTheSidebarClosesThePeoplePage) {
    ASSERT_NE(scene, nullptr);
    if (store->state().isSidebarCollapsed)
        shell.toggleSidebar();
    store->showPeople();
    executor.runUntilIdle();
    QQuickItem* page = nullptr;
    ASSERT_TRUE(frames.advanceUntil([&] {
        page = find("people-page");
        return page && shownOpacity(page) == 1.0;
    }));
    QQuickItem* row = nullptr;
    for (int i = 0; !row && i < 40; ++i) {
        auto* candidate = find(QStringLiteral("channelRow-%1").arg(i).toLatin1().constData());
        if (candidate && drawn(candidate) && candidate->width() > 0)
            row = candidate;
    }
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(&window, Qt::LeftButton, {},
                      row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    executor.runUntilIdle();
    EXPECT_FALSE(store->isOverlayPresented(WorkspaceOverlay::people));
    auto* conversationItem = find("channel-conversation");
    ASSERT_NE(conversationItem, nullptr);
    EXPECT_TRUE(frames.advanceUntil([&] {
        auto* shown = find("people-page");
        return (!shown || !drawn(shown)) && shownOpacity(conversationItem) == 1.0;
    }));
}

}  // namespace
}  // namespace velnor
