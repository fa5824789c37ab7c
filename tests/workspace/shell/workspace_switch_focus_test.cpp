// Keyboard focus on the primary chrome across a change of workspace. The window is rebuilt over
// the new workspace's views, as the application's host does it; focus that stood on the sidebar
// toggle, a rail button or a filter chip is on the same control in the new window, and focus on a
// channel row is let go.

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

#include "core/stores/admission/client_version_admission_store.h"
#include "core/stores/session/app_session_store.h"
#include "core/stores/workspace/mounted_workspace_store.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/one_workspace_backend.h"
#include "tests/workspace/session_mount_root.h"
#include "workspace/viewmodels/entry/auth_view_model.h"
#include "workspace/viewmodels/entry/launch_gate_view_model.h"

namespace velnor {
namespace {

namespace backend = one_workspace_backend;

constexpr const char* kSecondWorkspaceID = "9b1e7d2c-4a3f-4c8e-b6d5-2e1f0a9c8b7d";
constexpr const char* kSecondMembershipID = "3c5d7e9f-1a2b-4c6d-8e0f-a1b2c3d4e5f6";

// A development build on the session mount, signed in as Ada, who belongs to Acme (opened at
// sign-in) and Beta. The test plays the host: each time the shown workspace changes, a new window
// is loaded over the new views and the old one goes.
struct WorkspaceSwitchFocus : ::testing::Test {
    FixtureHttpServer server;
    ManualMainExecutor executor;
    std::vector<std::string> opened;
    std::unique_ptr<CompositionRoot> root;
    std::unique_ptr<QQmlApplicationEngine> engine;

    void SetUp() override {
        backend::play(server);
        Json acme = backend::grantJson();
        acme["workspace"] = backend::workspaceJson();
        Json beta = backend::grantJson(kSecondMembershipID);
        beta["workspace"] = backend::workspaceJson(kSecondWorkspaceID, "Beta");
        server.on("GET", "/functions/v1/workspace-bootstrap",
                  FixtureResponse::json(200, {{"version", 1},
                                              {"memberships", {acme, beta}},
                                              {"active_workspace_id", backend::kWorkspaceID}}));
        server.on("POST",
                  std::string("/functions/v1/workspaces/") + kSecondWorkspaceID + "/activate",
                  FixtureResponse::json(
                      200, {{"request_id", "req_fedcba9876543210fedcba9876543210"},
                            {"workspace", backend::workspaceJson(kSecondWorkspaceID, "Beta")},
                            {"membership", backend::grantJson(kSecondMembershipID)},
                            {"active_workspace_id", kSecondWorkspaceID},
                            {"replayed", false}}));
        root = std::make_unique<CompositionRoot>(
            session_mount_root::dependencies(executor, server, opened));
        root->setViewReplacement([this] {
            auto previous = std::move(engine);
            loadWindow();
        });
        loadWindow();
    }

    void TearDown() override {
        engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void loadWindow() {
        engine = std::make_unique<QQmlApplicationEngine>();
        root->attachDesign(*engine);
        engine->setInitialProperties(root->rootViewProperties());
        engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/shell/MainWindow.qml")));
    }

    QQuickWindow* window() const {
        const auto objects = engine ? engine->rootObjects() : QList<QObject*>();
        return objects.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(objects.first());
    }

    template <typename Condition>
    // Building the mounted workspace's scene took over five seconds under AddressSanitizer with
    // Mesa's softpipe on a loaded machine: the waits are bounded by half a minute.
    bool settle(Condition condition) {
        return QTest::qWaitFor(
            [&] {
                executor.runUntilIdle();
                return condition();
            },
            30000);
    }

    std::shared_ptr<WorkspaceStore> mountedStore() const {
        const auto& session = root->sessionStore();
        auto* mounted =
            session ? dynamic_cast<MountedWorkspaceStore*>(session->activeWorkspaceStore().get())
                    : nullptr;
        return mounted ? mounted->store() : nullptr;
    }

    // The window shows the mounted workspace's canvas and holds the keyboard. The workspace is
    // past its onboarding: the template gallery, up over a workspace that is not, holds the
    // keyboard itself (and gives the focus carried to the chrome back once it goes).
    bool showsTheMountedWorkspace() {
        if (!settle([&] {
                QQuickWindow* shown = window();
                return mountedStore() && root->shownStore() == mountedStore() && shown &&
                       shown->findChild<QQuickItem*>(QStringLiteral("sidebar-toggle"));
            }))
            return false;
        mountedStore()->completeOnboarding();
        if (!settle([&] { return !mountedStore()->state().isOnboardingPresented; }))
            return false;
        window()->requestActivate();
        return QTest::qWaitForWindowActive(window(), 30000);
    }

    void signIn() {
        root->launchGate().activate();
        ASSERT_TRUE(settle([&] { return root->admissionStore()->state().admitsClient(); }));
        ASSERT_NO_FATAL_FAILURE(signInAgain());
    }

    void signInAgain() {
        ASSERT_TRUE(
            settle([&] { return root->authStore()->phase().kind == AuthPhase::Kind::signedOut; }));
        const std::size_t before = opened.size();
        root->authViewModel().signIn();
        ASSERT_EQ(opened.size(), before + 1);
        root->authStore()->handleCallback(session_mount_root::signInCallback(opened.back()));
        ASSERT_TRUE(showsTheMountedWorkspace());
    }

    // The chrome stop that holds the keyboard focus, by its anchor's name ("row" for the channel
    // list); "" when focus is elsewhere or nowhere.
    QString focusedStop() const {
        for (QQuickItem* at = window() ? window()->activeFocusItem() : nullptr; at;
             at = at->parentItem()) {
            const QString anchor = at->property("chromeAnchor").toString();
            if (!anchor.isEmpty())
                return anchor;
        }
        return {};
    }

    // Tab, as the person presses it, until the focus reaches a stop `wanted` accepts.
    template <typename Wanted>
    QString tabTo(Wanted wanted) {
        for (int i = 0; i < 80 && !wanted(focusedStop()); ++i)
            QTest::keyClick(window(), Qt::Key_Tab);
        return focusedStop();
    }

    // To the other workspace, through the session's switch (what the workspace menu's switcher
    // and an opened workspace link ask for).
    void switchWorkspace() {
        const std::shared_ptr<WorkspaceStore> before = root->shownStore();
        const auto& session = root->sessionStore();
        const auto current = session->activeWorkspaceSummary();
        ASSERT_TRUE(current);
        const auto acme = *TenantID<WorkspaceScope>::parse(backend::kWorkspaceID);
        const auto beta = *TenantID<WorkspaceScope>::parse(kSecondWorkspaceID);
        ASSERT_TRUE(session->switchWorkspace(current->id == acme ? beta : acme).isAccepted());
        ASSERT_TRUE(settle([&] { return root->shownStore() != before; }));
        ASSERT_TRUE(showsTheMountedWorkspace());
    }
};

TEST_F(WorkspaceSwitchFocus, ChromeFocusSurvivesTheSwitchExceptOnAChannelRow) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    const auto is = [](const char* name) {
        return [name](const QString& stop) { return stop == QLatin1String(name); };
    };
    // The toggle first; from it, two presses of Tab reach the second rail button.
    EXPECT_EQ(tabTo(is("toggle")), "toggle");
    ASSERT_NO_FATAL_FAILURE(switchWorkspace());
    EXPECT_EQ(focusedStop(), "toggle");

    QTest::keyClick(window(), Qt::Key_Tab);
    QTest::keyClick(window(), Qt::Key_Tab);
    const QString railButton = focusedStop();
    ASSERT_TRUE(railButton.startsWith(QStringLiteral("rail-"))) << railButton.toStdString();
    ASSERT_NO_FATAL_FAILURE(switchWorkspace());
    EXPECT_EQ(focusedStop(), railButton);

    EXPECT_EQ(tabTo(is("filter-unread")), "filter-unread");
    ASSERT_NO_FATAL_FAILURE(switchWorkspace());
    EXPECT_EQ(focusedStop(), "filter-unread");

    // A channel of one workspace is none of the next one's: focus on its row is let go, and the
    // new window puts it on no control of the chrome.
    mountedStore()->addChannel("design");
    ASSERT_EQ(tabTo(is("row")), "row");
    ASSERT_NO_FATAL_FAILURE(switchWorkspace());
    EXPECT_EQ(focusedStop(), "");
}

// A session that ends while focus is on the chrome (no button took the focus to sign out) leaves
// nothing to the window of the next sign-in.
TEST_F(WorkspaceSwitchFocus, ASignOutInBetweenEndsTheCarriedFocus) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    EXPECT_EQ(tabTo([](const QString& stop) { return stop == QLatin1String("toggle"); }), "toggle");
    root->authStore()->signOut();
    ASSERT_NO_FATAL_FAILURE(signInAgain());
    EXPECT_EQ(focusedStop(), "");
}

}  // namespace
}  // namespace velnor
