/*
 * Checks that per-agent figures are cached and computed again when the store's usage ledger or the
 * member's key changes. One test walks through both cases in order, and since the recomputation
 * counter is cumulative, each expected count builds on the steps before it.
 */
#include "core/stores/workspace/agent_statistics.h"

#include <gtest/gtest.h>

#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor {
namespace {

using testing_workspace::kReference;

struct AgentStatisticsTest : testing_workspace::WorkspaceStoreFixture {};

TEST_F(AgentStatisticsTest, ComputesOncePerChangeOfWhatTheFiguresRead) {
    auto store = makeStore();
    AgentStatistics statistics(store);
    WorkspaceMember agent;
    agent.id = Uuid::random();
    agent.name = "Rook";
    agent.isAgent = true;

    EXPECT_EQ(statistics.stats(agent).sessionCount, 0);
    for (int i = 0; i < 5; ++i)
        statistics.stats(agent);
    EXPECT_EQ(statistics.recomputations(), 1u);

    AgentUsageLedger ledger;
    // The run is tied to the agent by the name "Rook", as the record's own id is random. Its 100
    // and 20 tokens add up to the 120 expected below.
    ledger.upsert(AgentRunRecord(Uuid::random(), "Rook", std::nullopt, "launch", kReference, 60,
                                 100, 20, AgentRunRecord::Status::completed));
    store->setAgentUsageLedger(ledger);
    EXPECT_EQ(statistics.stats(agent).sessionCount, 1);
    EXPECT_EQ(statistics.stats(agent).tokenEstimate, 120);
    EXPECT_EQ(statistics.recomputations(), 2u);

    // Another member is its own entry; the first stays cached.
    auto other = agent;
    other.id = Uuid::random();
    other.name = "Lark";
    statistics.stats(other);
    // With a single cache slot this read would compute again and bring the counter to 4.
    statistics.stats(agent);
    EXPECT_EQ(statistics.recomputations(), 3u);

    // A renamed member is a new key.
    auto renamed = agent;
    // The id stays the same, so the name has to be part of the key; no run is recorded under the
    // new one.
    renamed.name = "Rook II";
    EXPECT_EQ(statistics.stats(renamed).sessionCount, 0);
    EXPECT_EQ(statistics.recomputations(), 4u);
}

}  // namespace
}  // namespace velnor
