/*
 * Checks where a store takes its credit account from: its own ledger while no server repository is
 * attached, and the fetched balance once one is. The fake repository confirms the runs it is
 * handed and answers with a fixed balance, so a run can be followed from pending to confirmed.
 * Stopping the sync drops the server's balance again.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor::testing_workspace {
namespace {

using Usage = WorkspaceStoreFixture;

class FakeUsageRepository final : public AgentUsageRepositing {
  public:
    bool isAvailable() const override { return true; }
    std::vector<Uuid> recordRuns(const std::string& workspaceID,
                                 const std::vector<AgentRunRecord>& runs,
                                 std::stop_token) override {
        EXPECT_EQ(workspaceID, "ws-1");
        // The identifiers returned stand for runs the server has taken; the test then expects no
        // run left pending.
        std::vector<Uuid> ids;
        for (const auto& run : runs)
            ids.push_back(run.id);
        return ids;
    }
    RemoteCreditBalance fetchCreditBalance(const std::string&, std::stop_token) override {
        ++fetches;
        return {2000, 10, 5000};
    }
    std::atomic<int> fetches = 0;
};

TEST_F(Usage, StableSeedIsFnv1a) {
    EXPECT_EQ(WorkspaceStore::stableSeed(""), 0xcbf29ce484222325ULL);
    // FNV-1a xors a byte in before it multiplies; the other order, FNV-1, would fail here and on
    // the next value.
    EXPECT_EQ(WorkspaceStore::stableSeed("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(WorkspaceStore::stableSeed("foobar"), 0x85944171f73967e8ULL);
}

TEST_F(Usage, TheUnavailableRepositoryIsNotAttachedAndCreditsComeFromTheLedger) {
    const auto store = makeStore();
    store->startAgentUsageSync(std::make_shared<SupabaseAgentUsageRepository>(), "ws-1");
    EXPECT_FALSE(store->usesServerUsageLedger());
    EXPECT_THROW(SupabaseAgentUsageRepository().fetchCreditBalance("ws", {}), AgentUsageError);

    AgentUsageLedger ledger;
    ledger.trimmedTokens = 1000;
    ledger.upsert(AgentRunRecord(Uuid::random(), "A", std::nullopt, "c", store->currentDate(), 1,
                                 400, 600, AgentRunRecord::Status::completed));
    int heard = 0;
    auto token = store->observe({WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::usage)},
                                [&] { ++heard; });
    store->setAgentUsageLedger(ledger);
    store->setAgentUsageLedger(ledger);
    store->setPurchasedCredits(5);
    // Three calls but two notices: setting an equal ledger again is silent.
    EXPECT_EQ(heard, 2);
    // The 2000 is the 1000 trimmed tokens plus the run's 400 and 600; the 5 is the purchase.
    EXPECT_EQ(store->creditAccount(), CreditAccount(1000, 5, 2000));
}

TEST_F(Usage, AnAttachedRepositoryConfirmsRunsAndSetsTheBalanceUntilStopped) {
    const auto store = makeStore();
    const auto run = AgentRunRecord(Uuid::random(), "A", std::nullopt, "c", store->currentDate(), 1,
                                    10, 0, AgentRunRecord::Status::completed);
    AgentUsageLedger ledger;
    ledger.upsert(run);
    // The run is in the ledger before the sync starts, so the sync has something to confirm.
    store->setAgentUsageLedger(ledger);
    auto repository = std::make_shared<FakeUsageRepository>();
    store->startAgentUsageSync(repository, "ws-1");
    ASSERT_TRUE(store->usesServerUsageLedger());
    ASSERT_TRUE(executor.runUntil([&] { return store->remoteCreditBalance().has_value(); }));
    EXPECT_TRUE(store->agentUsageLedger().pendingRuns().empty());
    // The server's three numbers replace the local count, which would have come to only 10 tokens.
    EXPECT_EQ(store->creditAccount(), CreditAccount(2000, 10, 5000));

    store->stopAgentUsageSync();
    EXPECT_FALSE(store->usesServerUsageLedger());
    EXPECT_FALSE(store->remoteCreditBalance());
}

}  // namespace
}  // namespace velnor::testing_workspace
