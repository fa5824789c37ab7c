#include <gtest/gtest.h>

#include "core/platform/manual_clock.h"
#include "core/platform/manual_main_executor.h"
#include "core/stores/invitation_acceptance_store.h"
#include "tests/support/fake_team_access_repository.h"
#include "tests/support/team_access_fixtures.h"

namespace velnor {
namespace {

using namespace velnor::testing;
using Store = InvitationAcceptanceStore;

struct Fixture {
    ManualClock clock;
    ManualMainExecutor executor{clock};
    std::shared_ptr<FakeTeamAccessRepository> repository =
        std::make_shared<FakeTeamAccessRepository>();
    int keys = 0;
    std::shared_ptr<Store> store = std::make_shared<Store>(
        repository, executor, clock, [this] { return "inv_k" + std::to_string(++keys); });

    template <typename P>
    void waitFor() {
        ASSERT_TRUE(executor.runUntil([&] { return std::holds_alternative<P>(store->phase()); }));
    }
};

TEST(InvitationAcceptanceStore, AlreadyActiveShowsTheNameOfTheShownPreview) {
    Fixture f;
    f.repository->onPreview = [] { return previewJson(true, "Acme").get<InvitationPreview>(); };
    f.repository->onAccept = []() -> ActiveWorkspaceContext {
        throw InviteError(InviteError::Code::memberAlreadyActive, 409);
    };
    bool accepted = false;
    f.store->onAccepted = [&](const auto&) { accepted = true; };
    EXPECT_TRUE(f.store->handleDeepLink("velnor://invite/continue?code=abcdefgh"));
    EXPECT_EQ(f.store->phase(), Store::Phase(Store::WaitingForAuthentication{}));
    f.store->applyIdentity("user-1");
    f.waitFor<Store::Review>();
    f.store->accept();
    f.waitFor<Store::Accepted>();
    EXPECT_EQ(f.store->phase(), Store::Phase(Store::Accepted{"Acme"}));
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(f.store->hasRetainedHandoff());
}

TEST(InvitationAcceptanceStore, AFailedAcceptIsRetriedWithTheSameKey) {
    Fixture f;
    f.repository->onPreview = [] { return previewJson().get<InvitationPreview>(); };
    f.repository->onAccept = []() -> ActiveWorkspaceContext {
        throw InviteError(InviteError::Code::backendUnavailable, 503);
    };
    f.store->applyIdentity("user-1");
    f.store->submit("abcdefgh");
    f.waitFor<Store::Review>();
    f.store->accept();
    f.waitFor<Store::Failed>();
    f.repository->onAccept = [] { return activeContextJson("Joined").get<ActiveWorkspaceContext>(); };
    f.store->retry();
    f.waitFor<Store::Review>();
    f.store->accept();
    f.waitFor<Store::Accepted>();
    EXPECT_EQ(f.store->phase(), Store::Phase(Store::Accepted{"Joined"}));
    std::vector<std::string> keys;
    for (const auto& call : f.repository->calls())
        if (call.operation == "accept")
            keys.push_back(call.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"inv_k1", "inv_k1"}));

    // Another user signing in clears the flow; an expired code is unavailable without a request.
    f.store->submit("zzzzzzzz");
    f.store->applyIdentity("user-2");
    EXPECT_EQ(f.store->phase(), Store::Phase(Store::Idle{}));
}

}  // namespace
}  // namespace velnor
