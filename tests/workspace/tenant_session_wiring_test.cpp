// Before any Qt header: the store's state has a member named `signals`, a Qt keyword macro.
#include "core/stores/workspace/workspace_store.h"

#include "workspace/app/tenant_session_wiring.h"

#include <gtest/gtest.h>

#include <set>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/services/channel_sync/postgrest_transport.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/support/fake_http_transport.h"
#include "workspace/app/backend_tenant_services.h"

namespace velnor {
namespace {

struct TenantSessionWiringTest : ::testing::Test {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{testing_workspace::kReference};
    std::shared_ptr<WorkspaceStore> store = WorkspaceStore::create({
        .stateRepository = std::make_shared<testing_workspace::FakeWorkspaceStateRepository>(),
        .executor = executor,
        .dateProvider = dates,
        .environmentPolicy = testing_workspace::qaPolicy(),
        .initialSurface = WorkspaceSurface::workspace,
        .toastDuration = WorkspaceStore::kToastDuration,
        .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
        .clock = executor.clock(),
    });
    StandInTenantServices services;
    TenantSessionWiring wiring{services};
    TenantContext tenant;
};

TEST_F(TenantSessionWiringTest, AMountStartsTheTenantsWorkInOrder) {
    wiring.activate(tenant, *store);
    // No tenant presentation: everything but the agent conversation runtime.
    EXPECT_EQ(services.started(),
              (std::vector<std::string>{
                  "agent runtime state", "people access", "capabilities", "channel snapshot sync",
                  "user-state sync", "board snapshot sync", "channel-message sync", "usage sync"}));
    wiring.deactivate(*store);
    wiring.deactivate(*store);  // stopping what is stopped does no harm

    store->mountTenantPresentation({TenantID<WorkspaceScope>(Uuid::random()), 3});
    wiring.activate(tenant, *store);
    EXPECT_EQ(services.started()[8 + 7], "agent conversation runtime");
}

// A PostgREST transport that answers every call as the backend does when it has nothing.
class EmptyPostgREST final : public PostgRESTTransport {
  public:
    PostgRESTResponse send(const PostgRESTRequest&, std::stop_token) override {
        return {.status = 404, .body = "{}"};
    }
};

// The channel-message, user-state and agent-conversation clients of a mount each get a transport
// of their own; only the channel snapshot reader and the message repository are shared.
TEST_F(TenantSessionWiringTest, EachBackendClientOfAMountHasItsOwnTransport) {
    std::vector<std::shared_ptr<PostgRESTTransport>> made;
    BackendTenantServices backend({
        .config = {"https://project.example", "anon"},
        .tokens = std::make_shared<UnavailableAccessTokenProvider>(),
        .http = std::make_shared<FakeHttpTransport>(
            [](const HttpRequest&) { return FakeHttpReply::json(404, Json::object()); }),
        .teamAccess = nullptr,
        .executor = executor,
        .clock = executor.clock(),
        .newTransport =
            [&made] {
                made.push_back(std::make_shared<EmptyPostgREST>());
                return made.back();
            },
    });
    TenantSessionWiring backendWiring{backend};
    tenant.workspaceID = TenantID<WorkspaceScope>(Uuid::random());
    store->mountTenantPresentation({tenant.workspaceID, 3});
    backendWiring.activate(tenant, *store);
    EXPECT_EQ(made.size(), 3u) << "message repository, user-state and conversation clients";
    EXPECT_EQ(std::set(made.begin(), made.end()).size(), made.size());
    backendWiring.deactivate(*store);
    store->tearDownTenantWork();
    executor.runUntilIdle();

    // The next mount makes its own again.
    made.clear();
    backendWiring.activate(tenant, *store);
    EXPECT_EQ(made.size(), 3u);
    backendWiring.deactivate(*store);
    store->tearDownTenantWork();
    executor.runUntilIdle();
}

}  // namespace
}  // namespace velnor
