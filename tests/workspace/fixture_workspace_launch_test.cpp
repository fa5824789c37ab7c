// The internal-QA launch's own workspace on screen: an empty channel of the fixture workspace, a
// channel made in it and the first channel of a new space each open on the empty channel's start
// cards, never on a notice that the workspace is no longer mounted; a workspace that really went
// (its presentation retired) still says so.

// Before any Qt header: the store's state has a member named `signals`, a Qt keyword macro.
#include "core/stores/workspace/workspace_store.h"

#include "workspace/app/composition_root.h"

#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/platform/storage/user_defaults.h"
#include "tests/workspace/render_capture.h"

namespace velnor {
namespace {

struct FixtureWorkspaceRenders : ::testing::Test {
    ManualMainExecutor executor;
    std::unique_ptr<CompositionRoot> root;
    std::unique_ptr<QQmlApplicationEngine> engine;

    void SetUp() override { launch({"velnor", "--surface", "empty-channel"}); }
    // A new launch with `arguments`, in place of the one before.
    void launch(std::vector<std::string> arguments) {
        engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        root.reset();
        root = std::make_unique<CompositionRoot>(CompositionRoot::Dependencies{
            .executor = executor,
            .clock = executor.clock(),
            .sleeper = executor.clock(),
            .keychain = std::make_shared<InMemoryKeychainStore>(),
            .http = std::make_shared<CurlHttpTransport>(),
            .resolveConfiguration = [] { return AuthConfigurationUnconfigured{}; },
            .openURL = [](const std::string&) { return true; },
            .flavor = AuthBuildFlavor::internalQA,
            .arguments = std::move(arguments),
            .defaults = std::make_shared<InMemoryUserDefaults>(),
        });
        // The first launch's gallery would stand over the channel.
        root->workspaceStore()->completeOnboarding();
        engine = std::make_unique<QQmlApplicationEngine>();
        root->attachDesign(*engine);
        engine->setInitialProperties(root->rootViewProperties());
        engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/shell/MainWindow.qml")));
    }
    void TearDown() override {
        engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QQuickWindow* window() const {
        const auto objects = engine->rootObjects();
        return objects.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(objects.first());
    }
    QQuickItem* shown(const char* name) const {
        QQuickWindow* w = window();
        if (!w)
            return nullptr;
        // Items a view or a loader makes are found through the visual tree, not the object tree.
        const QString wanted = QString::fromUtf8(name);
        QList<QQuickItem*> pending{w->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem* item = pending.takeFirst();
            if (!item->isVisible() || item->width() <= 0)
                continue;
            if (item->objectName() == wanted)
                return item;
            pending.append(item->childItems());
        }
        return nullptr;
    }
    // The conversation shows the start cards and no start-state notice.
    bool startsEmpty() {
        return QTest::qWaitFor([&] {
            executor.runUntilIdle();
            return shown("empty-channel-start") && !shown("start-state-notice");
        });
    }
};

TEST_F(FixtureWorkspaceRenders, AnEmptyChannelIsReadyToStartNotAWorkspaceThatIsGone) {
    const auto store = root->workspaceStore();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    const auto* channel = store->selectedChannel();
    ASSERT_TRUE(channel);
    ASSERT_EQ(channel->name, "New channel");
    EXPECT_TRUE(startsEmpty());
    testing_render::save(window()->grabWindow(), QStringLiteral("fixture-empty-channel"));

    store->addChannel("Launch plan");
    EXPECT_TRUE(startsEmpty()) << "a channel made here";
    store->createSpace("Operations");
    ASSERT_EQ(store->selectedChannel()->name, "general");
    EXPECT_TRUE(startsEmpty()) << "the first channel of a new space";

    // Once the workspace is really gone, the notice says so.
    store->invalidateTenantPresentation();
    store->addChannel("After");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        executor.runUntilIdle();
        return shown("start-state-notice") != nullptr;
    }));
    auto* notice = shown("start-state-reason");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->property("notice").toMap().value("message").toString(),
              QStringLiteral("Unavailable. This workspace is no longer mounted."));
}

// A launch on the connectors page opens on it: the fixture tenant's context, given once the
// canvas is made, draws the page without waiting for any change of the store.
TEST_F(FixtureWorkspaceRenders, ALaunchOnTheConnectorsPageDrawsItAtOnce) {
    launch({"velnor", "--surface", "connectors"});
    ASSERT_TRUE(root->fixtureTenant());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        executor.runUntilIdle();
        return shown("connectors-page") && shown("connectors-heading");
    })) << "the connectors page is blank";
    testing_render::save(window()->grabWindow(), QStringLiteral("fixture-connectors-page"));
}

}  // namespace
}  // namespace velnor
