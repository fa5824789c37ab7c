// Before any Qt header: the store's state has a member named `signals`, a Qt keyword macro.
#include "core/stores/workspace/workspace_store.h"

#include "workspace/app/tenant_session_wiring.h"

#include <gtest/gtest.h>

#include "core/platform/concurrency/manual_main_executor.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"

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

}  // namespace
}  // namespace velnor
