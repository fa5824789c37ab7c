// Before any Qt header: the store's state has a member named `signals`, a Qt keyword macro.
#include "core/stores/workspace/workspace_store.h"

#include "workspace/app/composition_root.h"
#include "workspace/app/tenant_session_wiring.h"

#include <gtest/gtest.h>

#include <QTest>
#include <set>

#include "core/models/remote_user_state.h"
#include "tests/support/fixture_http_server.h"
#include "tests/workspace/signed_in_root_fixture.h"
#include "workspace/viewmodels/entry/auth_view_model.h"

namespace velnor {
namespace {

using P = AuthPhase::Kind;

// A signed-in session against a loopback backend that plays the auth service, PostgREST and the
// storage bucket; every request is recorded.
struct MountWiringTest : SignedInRootTest {
    TenantContext tenant{TenantID<UserScope>(Uuid::random()),
                         TenantID<WorkspaceScope>(Uuid::random()),
                         TenantID<MembershipScope>(Uuid::random()),
                         WorkspaceRole::member,
                         1,
                         1};

    void SetUp() override {
        playAuthService();
        server.on(
            "POST", "/rest/v1/rpc/get_user_workspace_state",
            FixtureResponse::json(200, {{"found", false}, {"revision", 0}, {"state", nullptr}}));
        RemoteUserState legacy;
        legacy.nickname = RemoteUserState::Entry<std::string>{
            "Written by an old client", timestampFromMillis(1'700'000'000'000)};
        server.on("GET", preferencesPath(),
                  FixtureResponse::text(200, encodeRemoteUserState(legacy), "application/json"));
        server.on("GET", "/rest/v1/messages", FixtureResponse::json(200, Json::array()));
        server.on("GET", "/rest/v1/workspace_agent_installations",
                  FixtureResponse::json(200, Json::array()));
    }

    std::string preferencesPath() const {
        return "/storage/v1/object/workspace-sync/v2/workspaces/" +
               tenant.workspaceID.description() + "/users/" + tenant.authUserID.description() +
               "/preferences.json";
    }

    std::set<std::string> pathsSeen() const {
        std::set<std::string> paths;
        for (const auto& request : server.requests())
            paths.insert(request.path);
        return paths;
    }
};

// The session mount's services, as the session store's activator runs them.
TEST_F(MountWiringTest, AMountedTenantReadsItsWorkspaceFromTheBackendWithTheSessionsToken) {
    makeRoot(AuthBuildFlavor::internalQA, {{"VELNOR_WORKSPACE_TENANCY", "1"}});
    signIn();
    ASSERT_NE(root->backendSession(), nullptr);
    auto& store = *root->workspaceStore();
    store.mountTenantPresentation({tenant.workspaceID, 1});
    TenantSessionWiring wiring(root->tenantServices());
    wiring.activate(tenant, store);

    EXPECT_EQ(store.teamAccessWorkspaceID(), tenant.workspaceID);
    EXPECT_NE(store.peopleAccess(), nullptr);
    EXPECT_EQ(store.teamAccessRepository(), root->backendSession()->teamAccess);
    ASSERT_NE(store.channelMessageSession(), nullptr);
    // The user-state pull finds no row, falls back to the old client's settings file and applies
    // it; the conversation runtime lists the installations; the selected channel is read.
    const std::set<std::string> expected{"/rest/v1/rpc/get_user_workspace_state", preferencesPath(),
                                         "/rest/v1/workspace_agent_installations"};
    ASSERT_TRUE(QTest::qWaitFor([&] {
        executor.runUntilIdle();
        const auto seen = pathsSeen();
        return std::ranges::includes(seen, expected) &&
               store.state().personalizationNickname == "Written by an old client";
    }));
    for (const auto& request : server.requests()) {
        if (!request.path.starts_with("/rest/") && !request.path.starts_with("/storage/"))
            continue;
        EXPECT_EQ(request.header("Authorization"), "Bearer access-1") << request.path;
        EXPECT_EQ(request.header("apikey"), "anon-key") << request.path;
    }

    wiring.deactivate(store);
    EXPECT_EQ(store.channelMessageSession(), nullptr);
    EXPECT_EQ(store.peopleAccess(), nullptr);
    EXPECT_EQ(store.teamAccessRepository(), nullptr);
    EXPECT_FALSE(store.teamAccessWorkspaceID());
}

// Without the session mount (a test build) nothing builds the tenant's clients, signed in or not.
TEST_F(MountWiringTest, WithoutTheSessionMountAMountStartsNothing) {
    makeRoot();
    auto& store = *root->workspaceStore();
    const auto mountStartsNothing = [&] {
        EXPECT_EQ(root->backendSession(), nullptr);
        const auto before = server.requests().size();
        TenantSessionWiring wiring(root->tenantServices());
        wiring.activate(tenant, store);
        executor.runUntilIdle();
        executor.advance(std::chrono::seconds(30));
        executor.runUntilIdle();
        EXPECT_EQ(server.requests().size(), before);
        EXPECT_EQ(store.channelMessageSession(), nullptr);
        EXPECT_EQ(store.peopleAccess(), nullptr);
        wiring.deactivate(store);
    };
    ASSERT_TRUE(settle(P::signedOut));
    mountStartsNothing();
    signIn();
    mountStartsNothing();
}

}  // namespace
}  // namespace velnor
