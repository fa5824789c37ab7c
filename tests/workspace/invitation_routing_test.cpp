// Opened links through the composition root, against a loopback backend: an invitation hand-off
// reaches the one acceptance store and an accepted invitation opens its workspace; a workspace
// link reaches the session store, after asking when it would leave a mounted workspace; before
// the build is admitted both wait.

// Before any Qt header: the store's state has a member named `signals`, a Qt keyword macro.
#include "core/stores/workspace/workspace_store.h"

#include "workspace/app/composition_root.h"

#include <gtest/gtest.h>

#include <QTest>
#include <atomic>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/stores/admission/client_version_admission_store.h"
#include "core/stores/invitation_acceptance_store.h"
#include "core/stores/session/app_session_store.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/one_workspace_backend.h"
#include "tests/workspace/session_mount_root.h"
#include "workspace/services/auth_link_dispatcher.h"
#include "workspace/viewmodels/entry/auth_view_model.h"
#include "workspace/viewmodels/entry/invitation_acceptance_view_model.h"
#include "workspace/viewmodels/entry/launch_gate_view_model.h"
#include "workspace/viewmodels/shell/shell_view_model.h"

namespace velnor {
namespace {

using P = AuthPhase::Kind;
using K = AppRootState::Kind;
using Invitation = InvitationAcceptanceStore;

using one_workspace_backend::grantJson;
using one_workspace_backend::workspaceJson;
constexpr const char* kAcmeID = one_workspace_backend::kWorkspaceID;
constexpr const char* kBetaID = "3d1b7c9a-2e4f-4a6b-8c0d-9e8f7a6b5c4d";
constexpr const char* kHandoffPath = "/functions/v1/invitations-handoff/handoffs/invite-code-1";

std::string workspaceLink(const char* id) {
    return std::string("velnor://workspace/open?id=") + id;
}

// A development build on the session mount whose links go through its own dispatcher, against a
// loopback backend that plays the auth service, the version policy, the workspace and invitation
// functions and PostgREST. The person belongs to Acme and is invited to Beta.
struct InvitationRoutingTest : ::testing::Test {
    FixtureHttpServer server;
    ManualMainExecutor executor;
    std::vector<std::string> opened;
    AuthLinkDispatcher links;  // outlives the root, as the running application's does
    std::unique_ptr<CompositionRoot> root;
    one_workspace_backend::VersionPolicy policy;

    void SetUp() override {
        one_workspace_backend::play(server, &policy);
        server.on(
            "GET", kHandoffPath,
            FixtureResponse::json(200, {{"request_id", "req_0123456789abcdef0123456789abcdef"},
                                        {"preview",
                                         {{"workspace_name", "Beta"},
                                          {"inviter_display_name", "Grace"},
                                          {"role", "member"},
                                          {"recipient_email_masked", "a***@example.com"}}},
                                        {"account_matches", true}}));
        server.on("POST", std::string(kHandoffPath) + "/accept",
                  FixtureResponse::json(
                      200, {{"request_id", "req_fedcba9876543210fedcba9876543210"},
                            {"workspace", workspaceJson(kBetaID, "Beta")},
                            {"membership", grantJson("1a2b3c4d-5e6f-4a1b-8c2d-3e4f5a6b7c8d")},
                            {"active_workspace_id", kBetaID}}));

        root = std::make_unique<CompositionRoot>(
            session_mount_root::dependencies(executor, server, opened));
        root->routeLinks(links);
    }

    template <typename Condition>
    bool settle(Condition condition) {
        return QTest::qWaitFor([&] {
            executor.runUntilIdle();
            return condition();
        });
    }

    void admit() {
        root->launchGate().activate();
        ASSERT_TRUE(settle([&] { return root->admissionStore()->state().admitsClient(); }));
        ASSERT_TRUE(settle([&] { return root->authStore()->phase().kind == P::signedOut; }));
    }

    // Signs in through the browser, whose callback comes back as an opened link.
    void signIn() {
        root->authViewModel().signIn();
        ASSERT_EQ(opened.size(), 1u);
        links.open(session_mount_root::signInCallback(opened.back()));
        ASSERT_TRUE(settle([&] { return root->authStore()->phase().kind == P::signedIn; }));
    }

    std::optional<TenantID<WorkspaceScope>> mountedWorkspace() const {
        const auto& session = root->sessionStore();
        if (!session || !session->activeWorkspaceStore() || !session->activeTenant())
            return std::nullopt;
        return session->activeTenant()->workspaceID;
    }

    // The last request to `path`, if any.
    std::optional<RecordedRequest> lastRequestTo(const std::string& path) const {
        std::optional<RecordedRequest> found;
        for (const auto& request : server.requests())
            if (request.path == path)
                found = request;
        return found;
    }

    template <typename Phase>
    bool invitationIs() const {
        const auto& store = root->invitationStore();
        return store && std::holds_alternative<Phase>(store->phase());
    }
};

TEST_F(InvitationRoutingTest,
       AnInvitationWaitsForAdmissionAndSignInThenAcceptingOpensItsWorkspace) {
    InvitationAcceptanceViewModel& overlay = root->invitationAcceptance();
    // Before the build is admitted there is no sign-in store yet: the link waits.
    EXPECT_EQ(root->authStore(), nullptr);
    links.open("velnor://invite/continue?code=invite-code-1");
    EXPECT_EQ(links.queuedCount(), 1u);
    EXPECT_EQ(root->invitationStore(), nullptr);
    EXPECT_FALSE(overlay.isPresenting());

    // Admitted but signed out: the hand-off waits for the person, and says so over the gate.
    admit();
    EXPECT_EQ(links.queuedCount(), 0u);
    ASSERT_TRUE(invitationIs<Invitation::WaitingForAuthentication>());
    EXPECT_TRUE(overlay.isPresenting());
    EXPECT_EQ(overlay.identifier(), QStringLiteral("invitation-waiting-auth"));

    // Signed in: the preview is asked for with the session's token and shown for review.
    signIn();
    ASSERT_TRUE(settle([&] { return invitationIs<Invitation::Review>(); }));
    EXPECT_EQ(overlay.workspaceName(), QStringLiteral("Beta"));
    EXPECT_EQ(overlay.inviterLine(), QStringLiteral("Invited by Grace"));
    const auto preview = lastRequestTo(kHandoffPath);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->header("Authorization"), "Bearer access-1");
    ASSERT_TRUE(
        settle([&] { return mountedWorkspace() == TenantID<WorkspaceScope>::parse(kAcmeID); }));

    // Accepting joins Beta, and the session opens it; the overlay then gives way to it.
    overlay.triggerPrimary();
    ASSERT_TRUE(settle([&] {
        return mountedWorkspace() == TenantID<WorkspaceScope>::parse(kBetaID) &&
               !overlay.isPresenting();
    }));
    const auto accept = lastRequestTo(std::string(kHandoffPath) + "/accept");
    ASSERT_TRUE(accept);
    EXPECT_TRUE(accept->header("Idempotency-Key"));
    EXPECT_TRUE(invitationIs<Invitation::Idle>());
    EXPECT_EQ(root->sessionStore()->state().kind, K::workspaceReady);
}

TEST_F(InvitationRoutingTest, SigningOutAbandonsTheInvitationAndTheOverlayWaitsForTheGate) {
    admit();
    signIn();
    links.open("velnor://invite/continue?code=invite-code-1");
    ASSERT_TRUE(settle([&] { return invitationIs<Invitation::Review>(); }));
    EXPECT_TRUE(root->invitationAcceptance().isPresenting());

    // A refused build hides the overlay (the version gate shows); the invitation is kept.
    policy.refused = true;
    root->launchGate().activate();
    ASSERT_TRUE(settle([&] { return root->sessionStore()->isClientPolicySuspended(); }));
    EXPECT_FALSE(root->invitationAcceptance().isPresenting());
    EXPECT_TRUE(invitationIs<Invitation::Review>());
    policy.refused = false;
    root->launchGate().activate();
    ASSERT_TRUE(settle([&] { return !root->sessionStore()->isClientPolicySuspended(); }));
    EXPECT_TRUE(root->invitationAcceptance().isPresenting());

    // Asking to switch account signs out, which abandons the invitation.
    root->invitationStore()->requestAccountSwitch();
    ASSERT_TRUE(settle([&] { return root->authStore()->phase().kind == P::signedOut; }));
    EXPECT_TRUE(invitationIs<Invitation::Idle>());
    EXPECT_FALSE(root->invitationAcceptance().isPresenting());
}

TEST_F(InvitationRoutingTest, AWorkspaceLinkWaitsForAdmissionAndAsksBeforeLeavingTheMountedOne) {
    admit();
    signIn();
    const auto acme = TenantID<WorkspaceScope>::parse(kAcmeID);
    ASSERT_TRUE(settle([&] {
        return root->sessionStore()->state().kind == K::workspaceReady &&
               mountedWorkspace() == acme;
    }));

    // While a recheck refuses the build, the link waits.
    policy.refused = true;
    root->launchGate().activate();
    ASSERT_TRUE(settle([&] { return root->sessionStore()->isClientPolicySuspended(); }));
    links.open(workspaceLink(kBetaID));
    EXPECT_EQ(links.queuedCount(), 1u);
    EXPECT_FALSE(root->shell().outsideLinkPending());

    // Admitted again, it would leave the mounted workspace: the person is asked, and staying
    // keeps the mount.
    policy.refused = false;
    root->launchGate().activate();
    ASSERT_TRUE(settle([&] { return root->shell().outsideLinkPending(); }));
    EXPECT_EQ(links.queuedCount(), 0u);
    root->shell().answerOutsideLink(false);
    executor.runUntilIdle();
    EXPECT_EQ(mountedWorkspace(), acme);
    EXPECT_EQ(root->sessionStore()->state().kind, K::workspaceReady);

    // Switching hands the link to the session: it leaves Acme for Beta, which this person is no
    // member of.
    links.open(workspaceLink(kBetaID));
    ASSERT_TRUE(root->shell().outsideLinkPending());
    root->shell().answerOutsideLink(true);
    ASSERT_TRUE(settle([&] { return root->sessionStore()->state().kind == K::accessUnavailable; }));
    EXPECT_EQ(mountedWorkspace(), std::nullopt);
}

// A link to the workspace already open switches nothing: no question, and the same mount goes on.
TEST_F(InvitationRoutingTest, ALinkToTheMountedWorkspaceAsksNothingAndKeepsTheMount) {
    admit();
    signIn();
    const auto acme = TenantID<WorkspaceScope>::parse(kAcmeID);
    ASSERT_TRUE(settle([&] {
        return root->sessionStore()->state().kind == K::workspaceReady &&
               mountedWorkspace() == acme;
    }));
    const auto mounted = root->sessionStore()->activeWorkspaceStore();
    const auto generation = root->sessionStore()->workspaceMountGeneration();

    links.open(workspaceLink(kAcmeID));
    executor.runUntilIdle();
    EXPECT_FALSE(root->shell().outsideLinkPending());
    EXPECT_EQ(root->sessionStore()->state().kind, K::workspaceReady);
    EXPECT_EQ(root->sessionStore()->activeWorkspaceStore(), mounted);
    EXPECT_EQ(root->sessionStore()->workspaceMountGeneration(), generation);
    EXPECT_FALSE(root->sessionStore()->pendingRoute());

    // A link to another workspace still asks.
    links.open(workspaceLink(kBetaID));
    EXPECT_TRUE(root->shell().outsideLinkPending());
}

TEST_F(InvitationRoutingTest, SignedOutAWorkspaceLinkGoesToTheSessionWithoutAQuestion) {
    admit();
    ASSERT_NE(root->sessionStore(), nullptr);
    links.open(workspaceLink(kBetaID));
    EXPECT_FALSE(root->shell().outsideLinkPending());
    ASSERT_TRUE(root->sessionStore()->pendingRoute());
    EXPECT_EQ(root->sessionStore()->pendingRoute()->workspaceID,
              TenantID<WorkspaceScope>::parse(kBetaID));
}

// Without the session mount (a test build), nothing takes workspace or invitation links: they
// are dropped, and the overlay never shows.
TEST(InvitationRoutingGate, WithoutTheTenancyGateLinksAreDropped) {
    ManualMainExecutor executor;
    AuthLinkDispatcher links;
    CompositionRoot root({
        .executor = executor,
        .clock = executor.clock(),
        .sleeper = executor.clock(),
        .keychain = std::make_shared<InMemoryKeychainStore>(),
        .http = std::make_shared<CurlHttpTransport>(),
        .resolveConfiguration =
            [] { return AuthConfigurationResult(AuthConfigurationUnconfigured{}); },
        .openURL = [](const std::string&) { return true; },
    });
    root.routeLinks(links);
    root.launchGate().activate();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        executor.runUntilIdle();
        return root.admissionStore()->state().admitsClient();
    }));
    links.open("velnor://invite/continue?code=invite-code-1");
    links.open(workspaceLink(kBetaID));
    EXPECT_EQ(links.queuedCount(), 0u);
    EXPECT_FALSE(root.shell().outsideLinkPending());
    EXPECT_EQ(root.invitationStore(), nullptr);
    EXPECT_FALSE(root.invitationAcceptance().isPresenting());
}

}  // namespace
}  // namespace velnor
