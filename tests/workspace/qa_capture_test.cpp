#include "workspace/app/qa_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>

#include "core/design/generated_avatar.h"
#include "core/models/environment_policy.h"
#include "core/models/golden_scene_contract.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/stores/workspace/workspace_store.h"
#include "workspace/app/qa_capture_runner.h"

// After the core headers: those name things `signals` and `emit`, Qt keyword macros.
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QThread>

namespace velnor {
namespace {

using A = qa_capture::Appearance;
using Args = std::vector<std::string>;

TEST(QaCapturePlan, AppearancesFollowTheWordAfterTheFlag) {
    const struct {
        Args arguments;
        std::vector<A> appearances;
    } rows[] = {
        {{"velnor", "--qa-capture"}, {A::light}},
        {{"velnor", "--appearance", "dark"}, {A::dark}},
        {{"velnor", "--appearance", "both"}, {A::light, A::dark}},
        {{"velnor", "--appearance", "DARK"}, {A::light}},
        {{"velnor", "--appearance"}, {A::light}},
        {{"velnor", "--appearance", "both", "--appearance", "dark"}, {A::light, A::dark}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(qa_capture::requestedAppearances(row.arguments), row.appearances)
            << ::testing::PrintToString(row.arguments);
}

TEST(QaCapturePlan, TheFolderIsTheNextArgumentUnlessItIsAFlag) {
    EXPECT_FALSE(qa_capture::isRequested({"velnor", "--theme-grid", "--avatars-only"}));
    EXPECT_EQ(qa_capture::outputFolder({"velnor", "--qa-capture", "/tmp/shots"}, "/home/a"),
              "/tmp/shots");
    EXPECT_EQ(
        qa_capture::outputFolder({"velnor", "--qa-capture", "--appearance", "dark"}, "/home/a"),
        "/home/a/planning/design-qa/current");
    EXPECT_EQ(qa_capture::outputFolder({"velnor", "--qa-capture"}, "/home/a"),
              "/home/a/planning/design-qa/current");
}

TEST(QaCapturePlan, FileNames) {
    EXPECT_EQ(qa_capture::named("01-golden-scene-channel.png", A::dark),
              "01-golden-scene-channel-dark.png");
    EXPECT_EQ(qa_capture::named("01-golden-scene-channel.png", A::light),
              "01-golden-scene-channel.png");
    EXPECT_EQ(qa_capture::themeFile(3, "Sunset Coral"), "theme-03-sunset-coral.png");
    EXPECT_EQ(qa_capture::themeFile(12, "E-Commerce"), "theme-12-e-commerce.png");
    const auto files = [](const std::vector<qa_capture::Scene>& scenes) {
        std::vector<std::string> names;
        for (const auto& scene : scenes)
            names.emplace_back(scene.file);
        return names;
    };
    // The reference run writes exactly these seven scenes; the reviewed pages only on request.
    EXPECT_EQ(files(qa_capture::scenes()),
              (std::vector<std::string>{"01-golden-scene-channel.png", "03-files-tab.png",
                                        "04-calendar-tab.png", "05-signals-tab.png",
                                        "06-search-overlay.png", "06b-search-overlay-query.png",
                                        "07-new-message.png"}));
    EXPECT_EQ(files(qa_capture::reviewScenes()),
              (std::vector<std::string>{
                  "02-issue-board.png", "18-agent-profile-card.png", "19-agent-passport.png",
                  "20-template-gallery.png", "21-agent-directory.png", "22-avatar-gallery.png",
                  "23-avatar-passport-panel.png", "24-people-page.png", "25-invite-window.png",
                  "26-invitation-review.png", "27-invitation-mismatch.png"}));
}

// Every cell of the sheet draws the family and palette of its row and column.
TEST(QaCapturePlan, TheAvatarSheetCoversEveryFamilyOfEveryPalette) {
    const auto rows = qa_capture::avatarSheet();
    ASSERT_EQ(rows.size(), ZaviAvatarView::namedPaletteCount);
    for (std::size_t p = 0; p < rows.size(); ++p) {
        EXPECT_EQ(rows[p].paletteName, ZaviAvatarView::namedPalettes[p].name);
        ASSERT_EQ(rows[p].seeds.size(), 6u);
        for (std::size_t f = 0; f < 6; ++f) {
            EXPECT_EQ(ZaviAvatarView::familyForSeed(rows[p].seeds[f]),
                      ZaviAvatarView::allFamilies[f]);
            EXPECT_EQ(ZaviAvatarView::paletteIndexForSeed(rows[p].seeds[f]), p);
        }
    }
}

// Every scene, the new-message one included, is drawn on the reference date, so a capture
// taken on any day shows the same workspace.
TEST(QaCaptureStores, EverySceneStoreIsOnTheReferenceDateWithTheProcessPolicy) {
    ManualMainExecutor executor;
    for (const bool newMessage : {false, true}) {
        const auto launched = qa_capture_runner::sceneStore(newMessage, executor);
        EXPECT_EQ(launched.dateProvider->now(), GoldenSceneContract::fixtureReferenceDate)
            << newMessage;
        EXPECT_EQ(launched.store->isNewMessageActive(), newMessage);
        EXPECT_EQ(launched.store->environmentPolicy(), EnvironmentPolicy::current()) << newMessage;
    }
}

TEST(QaCaptureStoresDeathTest, NoImageFromTheRendererEndsTheRunOnItsOwnMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(qa_capture_runner::rendered(QImage(), qa_capture_runner::sceneRenderFailure),
                 "qa-capture could not render the workspace scene");
    EXPECT_DEATH(qa_capture_runner::rendered(QImage(), qa_capture_runner::avatarRenderFailure),
                 "qa-capture could not render avatar grid");
    QImage drawn(2, 2, QImage::Format_ARGB32);
    drawn.fill(Qt::red);
    EXPECT_EQ(qa_capture_runner::rendered(drawn, qa_capture_runner::sceneRenderFailure), drawn);
}

// Counts the queued calls delivered to objects of no class of their own: what QML's engine makes
// to carry a signal of the render thread over to the main thread is one.
class QueuedCallCarriers : public QObject {
  public:
    int delivered = 0;

    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::MetaCall &&
            receiver->metaObject() == &QObject::staticMetaObject)
            ++delivered;
        return false;
    }
};

// A scene of `qml` in a window of its own, shown until QML has heard a frame on screen, then
// drawn once more without the event loop running, so that the render thread's call for that
// frame stays queued. `swapsOnRenderThread` is false where the render loop swaps frames on the
// main thread (nothing is queued there).
struct FrameQueuedScene {
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> root;
    std::unique_ptr<QQuickWindow> window = std::make_unique<QQuickWindow>();
    std::atomic<bool> swapped = false;
    std::atomic<bool> swapsOnRenderThread = false;

    void show(const QByteArray& qml) {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl());
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        QObject::connect(
            window.get(), &QQuickWindow::frameSwapped, window.get(),
            [this] {
                swapsOnRenderThread =
                    QThread::currentThread() != QCoreApplication::instance()->thread();
                swapped = true;
            },
            Qt::DirectConnection);
        window->resize(120, 80);
        root->setParentItem(window->contentItem());
        root->setSize({120, 80});
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return root->property("swaps").toInt() > 0; }, 20'000));
    }

    void drawOnceWithoutTheLoop() {
        swapped = false;
        root->setProperty("color", QColor(Qt::red));
        QEvent updateRequest(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window.get(), &updateRequest);
        QElapsedTimer waited;
        waited.start();
        while (!swapped && waited.elapsed() < 20'000)
            QThread::yieldCurrentThread();
        ASSERT_TRUE(swapped);
    }

    // The carriers still delivered once the scene and its window have gone.
    int carriersLeftAfterClosing() {
        root.reset();
        window.reset();
        QueuedCallCarriers carriers;
        QCoreApplication::instance()->installEventFilter(&carriers);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::instance()->removeEventFilter(&carriers);
        return carriers.delivered;
    }
};

// The window of a picture goes with the picture. A frame the render thread swapped just before
// reaches QML as a queued call, and one delivered after the window has gone is never freed.
TEST(CaptureWindow, StoppingItsDrawingDeliversTheRenderThreadsCallsWhileTheWindowLives) {
    FrameQueuedScene scene;
    ASSERT_NO_FATAL_FAILURE(scene.show(R"(
        import QtQuick
        Rectangle {
            id: root
            property int swaps: 0
            Connections {
                target: root.Window.window
                function onFrameSwapped() { root.swaps += 1 }
            }
        })"));
    if (!scene.swapsOnRenderThread)
        GTEST_SKIP() << "this render loop swaps frames on the main thread";
    ASSERT_NO_FATAL_FAILURE(scene.drawOnceWithoutTheLoop());
    const int swapsHeard = scene.root->property("swaps").toInt();

    qa_capture_runner::stopDrawing(*scene.window);
    EXPECT_GT(scene.root->property("swaps").toInt(), swapsHeard);
    EXPECT_EQ(scene.carriersLeftAfterClosing(), 0);
}

// What the views listen on instead: a render thread's frame reaches QML on the main thread
// through an object of ours, and nothing of it is left to deliver once the window has gone.
TEST(CaptureWindow, FrameSwapsTellsTheMainThreadAndLeavesNoCarrierWhenTheWindowGoes) {
    FrameQueuedScene scene;
    ASSERT_NO_FATAL_FAILURE(scene.show(R"(
        import QtQuick
        import Velnor
        Rectangle {
            id: root
            property int swaps: 0
            FrameSwaps {
                window: root.Window.window
                onSwapped: root.swaps += 1
            }
        })"));
    if (!scene.swapsOnRenderThread)
        GTEST_SKIP() << "this render loop swaps frames on the main thread";
    ASSERT_NO_FATAL_FAILURE(scene.drawOnceWithoutTheLoop());
    scene.window->hide();
    EXPECT_EQ(scene.carriersLeftAfterClosing(), 0);
}

}  // namespace
}  // namespace velnor
