#include <gtest/gtest.h>

#include "core/models/agent_usage_ledger.h"
#include "core/models/credit_account.h"
#include "core/services/usage/agent_usage_sync.h"

namespace velnor {
namespace {

using Status = AgentRunRecord::Status;

AgentRunRecord run(std::int64_t startMillis, std::int64_t tokens, Status status = Status::completed,
                   std::optional<Timestamp> syncedAt = std::nullopt) {
    return AgentRunRecord(Uuid::random(), "Agent", std::nullopt, "general",
                          timestampFromMillis(startMillis), 1, tokens, 0, status, syncedAt);
}

TEST(AgentUsageLedger, UpsertReplacesSortsAndFoldsTheOldestPastTheLimit) {
    AgentUsageLedger ledger;
    auto first = run(1000, 10, Status::running);
    ledger.upsert(first);
    ledger.upsert(run(3000, 20));
    first.status = Status::completed;
    first.promptTokens = 15;
    ledger.upsert(first);  // same id: replaced, not added
    ASSERT_EQ(ledger.records.size(), 2u);
    EXPECT_EQ(ledger.records.back(), first);
    EXPECT_EQ(ledger.totalTokens(), 35);

    for (int i = 0; i < 500; ++i)
        ledger.upsert(run(10'000 + i, 1));
    EXPECT_EQ(ledger.records.size(), AgentUsageLedger::kMaxRecords);
    EXPECT_EQ(ledger.trimmedRuns, 2);
    EXPECT_EQ(ledger.trimmedTokens, 35);
    EXPECT_EQ(ledger.totalRuns(), 502);
    EXPECT_EQ(ledger.totalTokens(), 535);
    EXPECT_EQ(ledger.records.front().startedAt, timestampFromMillis(10'499));
}

TEST(AgentUsageLedger, PendingRunsAreFinishedAndUnconfirmed) {
    AgentUsageLedger ledger;
    const auto done = run(1, 1);
    ledger.upsert(done);
    ledger.upsert(run(2, 1, Status::running));
    ledger.upsert(run(3, 1, Status::failed, timestampFromMillis(5)));
    EXPECT_EQ(ledger.pendingRuns(), std::vector{done});
}

TEST(CreditAccount, ClampsAndDerives) {
    const CreditAccount account(1000, -5, -1);
    EXPECT_EQ(account.purchasedCredits, 0);
    EXPECT_EQ(account.consumedTokens, 0);
    EXPECT_DOUBLE_EQ(account.remainingCredits(), 1000);
    EXPECT_FALSE(account.isExhausted());

    const CreditAccount spent(1000, 500, 2'000'000);
    EXPECT_DOUBLE_EQ(spent.consumedCredits(), 2000);
    EXPECT_DOUBLE_EQ(spent.remainingCredits(), 0);
    EXPECT_TRUE(spent.isExhausted());
    EXPECT_DOUBLE_EQ(spent.fractionUsed(), 1);
    EXPECT_DOUBLE_EQ(CreditAccount(0, 0, 0).fractionUsed(), 1);
    EXPECT_DOUBLE_EQ(CreditAccount(1000, 0, 250'000).fractionUsed(), 0.25);
    EXPECT_EQ(CreditAccount(1000, 234.5, 0).grantedLabel(), "1,235");
}

TEST(VelnorCredits, Labels) {
    const struct {
        double credits;
        const char* label;
    } cases[] = {{0, "0"},     {-3, "0"},      {12.34, "12.3"},       {99.96, "100.0"},
                 {100, "100"}, {100.5, "101"}, {1234567, "1,234,567"}};
    for (const auto& c : cases)
        EXPECT_EQ(VelnorCredits::label(c.credits), c.label) << c.credits;
}

TEST(AgentUsageCache, EvictsTheLeastRecentlyUsedPastCapacity) {
    AgentUsageCache cache;
    EXPECT_EQ(cache.capacity, 16u);
    cache.capacity = 2;
    cache.insert({"a"}, {"1"});
    cache.insert({"b"}, {"2"});
    ASSERT_TRUE(cache.find({"a"}));
    cache.insert({"c"}, {"3"});
    EXPECT_FALSE(cache.find({"b"}));
    EXPECT_EQ(cache.find({"a"})->value, "1");
    EXPECT_EQ(cache.entries.size(), 2u);
}

TEST(AgentUsageRequestCoordinator, GenerationSaturates) {
    AgentUsageRequestCoordinator coordinator;
    coordinator.outstanding[{"stats"}] = {1};
    coordinator.reset(std::nullopt);
    EXPECT_EQ(coordinator.generation, 1u);
    EXPECT_TRUE(coordinator.outstanding.empty());
    coordinator.generation = std::numeric_limits<std::uint64_t>::max();
    coordinator.advance();
    EXPECT_EQ(coordinator.generation, std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace velnor
