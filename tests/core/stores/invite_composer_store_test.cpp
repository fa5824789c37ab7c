#include <gtest/gtest.h>

#include <atomic>

#include "core/platform/manual_main_executor.h"
#include "core/stores/invite_composer_store.h"
#include "tests/support/fake_team_access_repository.h"
#include "tests/support/team_access_fixtures.h"

namespace velnor {
namespace {

using namespace velnor::testing;
using State = InvitationReceipt::State;

struct Fixture {
    ManualMainExecutor executor;
    std::shared_ptr<FakeTeamAccessRepository> repository =
        std::make_shared<FakeTeamAccessRepository>();
    std::atomic<bool> tenantValid{true};
    int keys = 0;
    std::shared_ptr<InviteComposerStore> store;

    explicit Fixture(int maxBatch = 20) {
        auto capabilities = capabilitiesJson(maxBatch).get<TeamAccessCapabilities>();
        store = std::make_shared<InviteComposerStore>(
            *TenantID<WorkspaceScope>::parse(kWorkspaceID), repository, executor, capabilities,
            [this] { return "inv_key" + std::to_string(++keys); }, [this] { return tenantValid.load(); });
    }
    std::optional<std::vector<InvitationReceipt>> submit() {
        bool finished = false;
        std::optional<std::vector<InvitationReceipt>> result;
        store->submit([&](auto receipts) {
            finished = true;
            result = std::move(receipts);
        });
        EXPECT_TRUE(executor.runUntil([&] { return finished; }));
        return result;
    }
    std::vector<std::string> sentKeys() const {
        std::vector<std::string> sent;
        for (const auto& call : repository->calls())
            sent.push_back(call.key);
        return sent;
    }
};

TEST(InviteComposerStore, ChipsAreValidatedDeduplicatedAndLimited) {
    Fixture f(3);
    EXPECT_TRUE(f.store->add("a@b.io, A@B.io"));
    EXPECT_EQ(f.store->chips().size(), 1u);
    EXPECT_FALSE(f.store->add("a@b.io"));
    EXPECT_TRUE(f.store->add("nope nope"));
    EXPECT_EQ(f.store->chips().size(), 2u);  // the repeated invalid token is skipped
    EXPECT_EQ(f.store->chips()[1].statusMessage(), "That doesn't look like an email address.");
    EXPECT_TRUE(f.store->add("c@d.io e@f.io g@h.io"));
    EXPECT_EQ(f.store->chips().size(), 3u);
    EXPECT_TRUE(f.store->batchLimitReached());
    f.store->remove(f.store->chips()[1]);
    EXPECT_FALSE(f.store->batchLimitReached());
    EXPECT_EQ(f.store->pendingInputs().size(), 2u);

    f.store->selectRole(WorkspaceRole::owner);
    EXPECT_EQ(f.store->role(), WorkspaceRole::member);
    f.store->updateCapabilities([] {
        auto c = capabilitiesJson().get<TeamAccessCapabilities>();
        c.invitableRoles = {WorkspaceRole::guest};
        return c;
    }());
    EXPECT_EQ(f.store->role(), WorkspaceRole::guest);
}

TEST(InviteComposerStore, AFailedBatchIsRetriedWithItsKeyAndAnEditDropsIt) {
    Fixture f;
    f.repository->onCreate = [](const auto&) -> std::vector<InvitationReceipt> {
        throw InviteError(InviteError::Code::backendUnavailable, 503);
    };
    f.store->setDraft("ann@example.com");
    EXPECT_TRUE(f.store->canSubmit());
    EXPECT_EQ(f.submit(), std::nullopt);
    EXPECT_EQ(f.store->chips().size(), 1u);  // the typed address became a chip
    EXPECT_EQ(f.store->submissionError()->code(), InviteError::Code::backendUnavailable);
    EXPECT_EQ(f.submit(), std::nullopt);
    f.store->add("bob@example.com");
    EXPECT_EQ(f.store->phase(), InviteComposerStore::Phase(InviteComposerStore::Editing{}));
    f.repository->onCreate = [](const std::vector<InvitationInput>& inputs) {
        EXPECT_EQ(inputs.size(), 2u);
        return std::vector<InvitationReceipt>{{0, "r0", State::queued},
                                              {1, std::nullopt, State::duplicate},
                                              {2, std::nullopt, State::queued}};
    };
    const auto receipts = f.submit();
    ASSERT_TRUE(receipts);
    EXPECT_EQ(f.sentKeys(), (std::vector<std::string>{"inv_key1", "inv_key1", "inv_key2"}));
    EXPECT_TRUE(f.store->shouldRemainOpen());
    EXPECT_EQ(f.store->queuedCount(), 2u);
    ASSERT_EQ(f.store->failedChips().size(), 1u);
    EXPECT_EQ(f.store->failedChips()[0].normalized, "bob@example.com");
    EXPECT_EQ(f.store->currentAttemptKey(), std::nullopt);
}

TEST(InviteComposerStore, AnAnswerForAChangedTenantIsDroppedAndEditingResumes) {
    Fixture f;
    f.repository->onCreate = [&](const auto&) {
        f.tenantValid = false;  // the workspace is switched while the call runs
        return std::vector<InvitationReceipt>{{0, std::nullopt, State::queued}};
    };
    f.store->add("ann@example.com");
    EXPECT_EQ(f.submit(), std::nullopt);
    EXPECT_EQ(f.store->phase(), InviteComposerStore::Phase(InviteComposerStore::Editing{}));
    EXPECT_FALSE(f.store->isSubmitting());
    EXPECT_EQ(f.store->chips()[0].receiptState, std::nullopt);
    EXPECT_FALSE(f.store->canSubmit());  // the gate still refuses for the old tenant
}

}  // namespace
}  // namespace velnor
