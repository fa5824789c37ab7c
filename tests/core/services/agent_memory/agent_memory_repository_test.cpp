/*
 * Checks the repository contract for agent memory: an implementation that is not launched refuses
 * the calls with one failure, page cursors are bounded in bytes, a deletion receipt counts as
 * purged only under three conditions, and results and failures compare by content. The failure is
 * an exception that can be compared with ==, which lets the tests check the whole value, reason
 * included, and not just its type.
 */
#include <gtest/gtest.h>

#include <functional>
#include <unordered_set>

#include "core/services/agent_memory/agent_memory_repository.h"

namespace velnor {
namespace {

TEST(UnavailableAgentMemoryRepository, EveryOperationIsNotLaunched) {
    UnavailableAgentMemoryRepository repository;
    const AgentMemoryScopeKey scope{};
    const AgentMemoryKey key{scope, {}, *AgentMemoryRevision::make(1)};
    const std::string s = "x";
    // The calls are stored as closures and run one by one in the loop, so one try block serves
    // them and their results are dropped.
    const std::function<void()> operations[] = {
        [&] { repository.consentState(scope, {}); },
        [&] { repository.grantConsent(scope, s, s, s, s, {}); },
        [&] { repository.withdrawConsent(scope, s, {}); },
        [&] {
            repository.saveMemory(scope, s, AgentMemoryClass::boundary,
                                  AgentMemoryPurpose::honorStatedBoundary, Uuid(), s, s, {});
        },
        [&] {
            repository.createCandidate(scope, s, AgentMemoryClass::boundary,
                                       AgentMemoryPurpose::honorStatedBoundary, Uuid(), s, s, {});
        },
        [&] { repository.confirmCandidate(scope, {}, s, s, {}); },
        [&] { repository.inspectMemories(scope, std::nullopt, 10, {}); },
        [&] { repository.inspectCandidates(scope, AgentMemoryPageCursor::make("c"), 10, {}); },
        [&] {
            repository.updateMemory(key, s, AgentMemoryClass::preference,
                                    AgentMemoryPurpose::avoidRepeatedQuestion, s, {});
        },
        [&] { repository.forgetMemory(key, s, {}); },
        [&] { repository.forgetAllMemories(scope, s, {}); },
        [&] { repository.optOut(scope, s, {}); },
        [&] { repository.requestExport(AgentMemoryCurrentWorkspaceExport{}, s, {}); },
    };
    // Counted by hand: a call added to or dropped from the table must change this number, which
    // keeps the coverage deliberate.
    ASSERT_EQ(std::size(operations), 13u);
    for (std::size_t i = 0; i < std::size(operations); ++i) {
        try {
            operations[i]();
            // Reached only when the call did not throw. This failure is not fatal, so the loop
            // goes on and the index tells which calls returned.
            ADD_FAILURE() << "operation " << i << " returned";
        } catch (const AgentMemoryFailure& failure) {
            EXPECT_EQ(failure, AgentMemoryFailure::unavailable(AvailabilityReason::notLaunched))
                << i;
        }
    }
    EXPECT_EQ(UnavailableAgentMemoryRepository::reason, AvailabilityReason::notLaunched);
}

TEST(AgentMemoryPageCursor, IsOneTo512Utf8Bytes) {
    EXPECT_TRUE(AgentMemoryPageCursor::make(std::string(512, 'a')));
    EXPECT_FALSE(AgentMemoryPageCursor::make(std::string(513, 'a')));
    EXPECT_FALSE(AgentMemoryPageCursor::make(""));
    // A lone space is a valid cursor and is kept as given, not trimmed.
    EXPECT_EQ(AgentMemoryPageCursor::make(" ")->rawValue(), " ");
    std::string accented;
    for (int i = 0; i < 256; ++i)
        accented += "\u00E9";
    // 256 two-byte characters make exactly 512 bytes; one more gives 514 and is refused, though
    // that is only 257 characters.
    EXPECT_TRUE(AgentMemoryPageCursor::make(accented));
    EXPECT_FALSE(AgentMemoryPageCursor::make(accented + "\u00E9"));
}

TEST(AgentMemoryDeletionReceipt, IsFullyPurgedOnlyWhenAllThreeHold) {
    // The first row meets all three conditions and each later row breaks just one of them, so
    // dropping a condition from isFullyPurged() turns one row wrong.
    const struct {
        AgentMemoryDeletionState state;
        bool completed;
        int remaining;
        bool expected;
    } cases[] = {
        {AgentMemoryDeletionState::purgeComplete, true, 0, true},
        {AgentMemoryDeletionState::purgeComplete, false, 0, false},
        {AgentMemoryDeletionState::purgeComplete, true, 1, false},
        {AgentMemoryDeletionState::partiallyPurged, true, 0, false},
    };
    for (const auto& c : cases) {
        AgentMemoryDeletionReceipt receipt{.deletionGeneration =
                                               *AgentMemoryDeletionGeneration::make(1)};
        receipt.state = c.state;
        // Time zero still counts as completed: what matters is that completedAt is set, not its
        // value.
        if (c.completed)
            receipt.completedAt = timestampFromMillis(0);
        receipt.remainingRecordCount = c.remaining;
        EXPECT_EQ(receipt.isFullyPurged(), c.expected);
    }
    EXPECT_EQ(enumFromName<AgentMemoryDeletionState>("purge_complete"),
              AgentMemoryDeletionState::purgeComplete);
    EXPECT_FALSE(enumFromName<AgentMemoryDeletionState>("PURGE_COMPLETE"));
    EXPECT_FALSE(enumFromName<AgentMemoryDeletionState>(""));
}

TEST(AgentMemoryContract, RecordsHashEveryField) {
    AgentMemoryDeletionReceipt receipt;
    receipt.idempotencyKey = "k";
    auto other = receipt;
    EXPECT_EQ(std::hash<AgentMemoryDeletionReceipt>{}(receipt),
              std::hash<AgentMemoryDeletionReceipt>{}(other));
    other.state = AgentMemoryDeletionState::purgeComplete;
    EXPECT_NE(std::hash<AgentMemoryDeletionReceipt>{}(receipt),
              std::hash<AgentMemoryDeletionReceipt>{}(other));

    AgentMemoryPage page;
    page.records.push_back(AgentMemoryRecord{});
    auto longer = page;
    longer.records.push_back(AgentMemoryRecord{});
    auto cursor = page;
    cursor.nextCursor = AgentMemoryPageCursor::make("next");
    // The set size counts values distinct by ==, and the repeated page collapses only if equal
    // pages hash alike: four entries, three kept.
    EXPECT_EQ((std::unordered_set<AgentMemoryPage>{page, longer, cursor, page}).size(), 3u);
    EXPECT_EQ((std::unordered_set<AgentMemoryCandidatePage>{{}, {}}).size(), 1u);

    AgentMemoryExportTicket ticket;
    auto workspaceWide = ticket;
    // Must differ from the ticket's default scope, or it would merge with ticket and leave two
    // entries.
    workspaceWide.requestScope = AgentMemoryCurrentWorkspaceExport{};
    auto linked = ticket;
    linked.downloadURL = "https://x";
    EXPECT_EQ(
        (std::unordered_set<AgentMemoryExportTicket>{ticket, workspaceWide, linked, ticket}).size(),
        3u);
}

TEST(AgentMemoryFailure, ComparesCaseThenPayload) {
    using F = AgentMemoryFailure;
    EXPECT_NE(F::failed("a"), F::failed("b"));
    EXPECT_NE(F::quotaExceeded(AgentMemoryQuotaCeiling::claimBytes, 2048),
              F::quotaExceeded(AgentMemoryQuotaCeiling::claimBytes, 2047));
    EXPECT_EQ(F::notFound(), F::notFound());
    EXPECT_NE(F::notFound(), F::consentRequired());
    // A detail and no detail differ even under the same code.
    EXPECT_NE(F::denied({DenialReason::Code::missingCapability, "a"}),
              F::denied({DenialReason::Code::missingCapability, std::nullopt}));

    const TenantID<WorkspaceScope> workspace(Uuid::random());
    const TenantID<UserScope> user(Uuid::random());
    const AgentMemoryExportRequestScope a = AgentMemoryCurrentWorkspaceExport{workspace, user};
    const AgentMemoryExportRequestScope b = AgentMemoryCurrentWorkspaceExport{workspace, user};
    // Same workspace and user as a, but another type held in the scope, with a default
    // installation; the two must not compare equal.
    const AgentMemoryExportRequestScope c = AgentMemoryScopeKey{workspace, {}, user};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

}  // namespace
}  // namespace velnor
