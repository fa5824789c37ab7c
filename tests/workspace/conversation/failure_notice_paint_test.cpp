// A failed answer's notice as the window first paints it: the whole workspace scene at the sizes
// a window takes (so at the frame scales they give), a run whose provider fails, and the notice
// coming into a window already on screen. What the window shows then (its own backing store,
// painted through the renderer's partial updates) must be what a full redraw shows: no letter
// cut at its top, no line of the reference missing.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "core/platform/storage/user_defaults.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/item_tree.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/shell/icon_rail_view_model.h"
#include "workspace/viewmodels/shell/main_frame_view_model.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"

namespace velnor {
namespace {

// A provider that answers every run with a server error.
class FailingRoad final : public AgentReplyRoad {
  public:
    bool hasModelProvider() const override { return true; }
    void respond(const AgentReplyRequest&, AgentReplyWriter&, std::stop_token) override {
        throw std::runtime_error("HTTP 500 from the model provider");
    }
};

TEST(FailureNoticePaint, TheNoticeOfAFailedRunIsWholeTheFirstTimeItIsPainted) {
    AppearanceFonts::load();
    for (const QSize size :
         {QSize(1600, 1000), QSize(1234, 777), QSize(1518, 1036), QSize(1400, 900)}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << size.width() << "x" << size.height() << (dark ? " dark" : " light"));
            ManualMainExecutor executor;
            executor.clock().setNow(testing_workspace::kReference);
            FixedWorkspaceDateProvider dates{testing_workspace::kReference};
            auto store = WorkspaceStore::create({
                .stateRepository =
                    std::make_shared<testing_workspace::FakeWorkspaceStateRepository>(),
                .executor = executor,
                .dateProvider = dates,
                .environmentPolicy = testing_workspace::qaPolicy(),
                .initialSurface = WorkspaceSurface::workspace,
                .toastDuration = WorkspaceStore::kToastDuration,
                .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
                .clock = executor.clock(),
                .agentProviderFactory =
                    WorkspaceStore::fixedAgentProvider(std::make_shared<FailingRoad>()),
            });
            InMemoryUserDefaults defaults;
            AppearanceController appearance(defaults);
            appearance.setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            MainFrameViewModel frame(store);
            ChannelSidebarViewModel sidebar(store);
            ConversationViewModel conversation(store);
            IconRailViewModel rail(store);
            QQmlEngine engine;
            DesignTheme::attach(engine, appearance);
            QQuickWindow window;
            window.resize(size);
            QQmlComponent component(&engine,
                                    QUrl("qrc:/qt/qml/Velnor/qml/shell/WorkspaceScene.qml"));
            std::unique_ptr<QObject> scene(component.createWithInitialProperties(
                {{"mainFrame", QVariant::fromValue(&frame)},
                 {"sidebar", QVariant::fromValue(&sidebar)},
                 {"conversation", QVariant::fromValue(&conversation)},
                 {"rail", QVariant::fromValue(&rail)}}));
            auto* root = qobject_cast<QQuickItem*>(scene.get());
            ASSERT_NE(root, nullptr) << component.errorString().toStdString();
            root->setParentItem(window.contentItem());
            root->setSize(window.size());
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            // What the screen shows, once it holds still over a few polls (the list scrolling
            // into place, rows fading in): a condition, not a fixed wait.
            const auto onScreenAtRest = [&] {
                QImage last;
                int still = 0;
                const bool rested = QTest::qWaitFor(
                    [&] {
                        const QImage now = window.screen()->grabWindow(window.winId()).toImage();
                        still = !last.isNull() && now == last ? still + 1 : 0;
                        last = now;
                        return still >= 3;
                    },
                    // A whole-screen grab takes about a second in the sanitized builds.
                    30000);
                return rested ? last.convertToFormat(QImage::Format_RGB32) : QImage();
            };
            ASSERT_FALSE(onScreenAtRest().isNull()) << "the first picture never came to rest";

            // The run fails once the window is up: the notice comes into it.
            ASSERT_TRUE(store->sendMessage("Plan the launch"));
            ASSERT_TRUE(executor.runUntil([&] { return conversation.showsRuntimeNotice(); }));
            QQuickItem* notice = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] {
                notice = testing_render::itemNamed(window.contentItem(),
                                                   QStringLiteral("runtime-notice"), true);
                return notice && notice->height() > 0;
            }));
            const QImage onScreen = onScreenAtRest();
            const QImage redrawn = window.grabWindow().convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(onScreen.isNull());
            ASSERT_EQ(onScreen.size(), redrawn.size());
            const qreal ratio = redrawn.devicePixelRatio();
            const QRectF box = notice->mapRectToScene(notice->boundingRect());
            const QRect area = QRectF(box.topLeft() * ratio, box.size() * ratio)
                                   .toAlignedRect()
                                   .adjusted(-4, -4, 4, 4)
                                   .intersected(redrawn.rect());
            int differing = 0;
            int firstRow = -1;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (std::abs(qGray(onScreen.pixel(x, y)) - qGray(redrawn.pixel(x, y))) > 24) {
                        ++differing;
                        if (firstRow < 0)
                            firstRow = y;
                    }
            if (differing > 0) {
                // Kept for a look at what differed; outside the checkout, so a failed run leaves nothing to commit.
                const QString name = QDir::temp().filePath(QStringLiteral("failure-notice-%1x%2-%3")
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(dark ? "dark" : "light"));
                onScreen.copy(area).save(name + "-on-screen.png");
                redrawn.copy(area).save(name + "-redrawn.png");
            }
            EXPECT_EQ(differing, 0) << "pixels a full redraw draws otherwise, from row " << firstRow
                                    << " of the notice at " << area.top();
            scene.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

}  // namespace
}  // namespace velnor
