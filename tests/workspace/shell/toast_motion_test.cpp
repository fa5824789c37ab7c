// The toast moves only where motion is wanted: the desktop's reduce-motion setting turns its
// movement off; the workspace's own motion switch does not (it quiets the layers' other motion).

#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <memory>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/storage/user_defaults.h"
#include "core/services/release/update_servicing.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "workspace/app/screen_window_placement.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/shell/desktop_prompts_view_model.h"
#include "workspace/viewmodels/shell/icon_rail_view_model.h"
#include "workspace/viewmodels/shell/main_frame_view_model.h"
#include "workspace/viewmodels/shell/shell_view_model.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"

namespace velnor {
namespace {

// Loads the real scene and reads its two properties straight after each change. No event loop runs
// in between, so the scene's bindings have to follow the settings at once.
TEST(ToastMotion, ReduceMotionStopsTheToastsMovementAndTheMotionSwitchDoesNot) {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{testing_workspace::kReference};
    auto store = WorkspaceStore::create({
        .stateRepository = std::make_shared<testing_workspace::FakeWorkspaceStateRepository>(),
        .executor = executor,
        .dateProvider = dates,
        .environmentPolicy = testing_workspace::qaPolicy(),
        .initialSurface = WorkspaceSurface::workspace,
        .toastDuration = WorkspaceStore::kToastDuration,
        .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
        .clock = executor.clock(),
    });
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    MainFrameViewModel frame(store);
    ChannelSidebarViewModel sidebar(store);
    ConversationViewModel conversation(store);
    IconRailViewModel rail(store);
    DesktopPromptsViewModel prompts;
    UnavailableUpdateService updates;
    ScreenWindowPlacement placement;
    ShellViewModel shell(store, prompts, updates, placement);
    {
        // This inner block makes the scene and then the engine go away before the view models
        // above. The scene is handed plain pointers to those stack objects, so they have to
        // outlive it.
        QQmlEngine engine;
        // None of the five view models is given the appearance controller, so the override set
        // below reaches the scene through the engine.
        DesignTheme::attach(engine, appearance, nullptr);
        QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Velnor/qml/shell/WorkspaceScene.qml"));
        // The properties are set as part of creation, before the scene's bindings first run. The
        // caller owns the result, hence the unique_ptr.
        std::unique_ptr<QObject> scene(component.createWithInitialProperties(
            {{"mainFrame", QVariant::fromValue(&frame)},
             {"sidebar", QVariant::fromValue(&sidebar)},
             {"conversation", QVariant::fromValue(&conversation)},
             {"rail", QVariant::fromValue(&rail)},
             {"shell", QVariant::fromValue(&shell)}}));
        // Creation gives null when the QML fails to load. The test stops here because the lines
        // below dereference the scene, and the error string says what failed.
        ASSERT_TRUE(scene) << component.errorString().toStdString();
        // An explicit "off" keeps the first expectations independent of what applies when no
        // override is set.
        appearance.setReduceMotionOverride("off");
        EXPECT_TRUE(scene->property("crossfadeAllowed").toBool());
        EXPECT_TRUE(scene->property("motionAllowed").toBool());
        appearance.setReduceMotionOverride("on");
        EXPECT_FALSE(scene->property("crossfadeAllowed").toBool());
        EXPECT_FALSE(scene->property("motionAllowed").toBool());
        // Movement has to be allowed again first: with the override still "on" both properties
        // would be false already, and the switch's lack of effect could not be seen.
        appearance.setReduceMotionOverride("off");
        // The workspace's motion switch quiets the views that follow it, not the scene's layers.
        store->setMotionEffectsEnabled(false);
        EXPECT_TRUE(scene->property("crossfadeAllowed").toBool());
        EXPECT_TRUE(scene->property("motionAllowed").toBool());
        store->setMotionEffectsEnabled(true);
        EXPECT_TRUE(scene->property("crossfadeAllowed").toBool());
    }
}

}  // namespace
}  // namespace velnor
