/*
 * Checks the in-memory coordinator directly, with no broker involved: who may claim, that a job is
 * handed out once, and how lease, events and finish behave on repeated or stale calls. The second
 * test is one running story, so each step depends on the state left by those before it.
 */
#include "tests/local_execution/in_memory_coordinator.h"

#include <gtest/gtest.h>

namespace velnor::testing {
namespace {

using K = CoordinatorClientErrorKind;

template <typename F>
void expectClientError(K kind, F&& f) {
    try {
        f();
        ADD_FAILURE() << "no error";
    } catch (const CoordinatorClientError& e) {
        EXPECT_EQ(e.kind(), kind);
    }
}

// Generation 4 and token "tok" form the lease that later calls must repeat.
ClaimedJob job(std::string taskId) {
    ClaimedJob j;
    j.taskId = std::move(taskId);
    j.adapterId = "codex";
    j.leaseGeneration = 4;
    j.leaseToken = "tok";
    return j;
}

// Nonce and signature are equal, which is one of the two forms claim accepts.
const DeviceProof kProof{"ws", "dev", "n1", "n1"};

TEST(InMemoryCoordinator, ChecksProofHandsOutOnceAndMatchesAdapters) {
    InMemoryCoordinator coordinator("n1", job("t1"));
    EXPECT_EQ(coordinator.issueChallenge("a", "b", {}), "n1");
    expectClientError(K::unauthenticated, [&] {
        coordinator.claim({"ws", "dev", "n1", "forged"}, {"codex"}, {}, {});
    });
    // The mismatch must not use up the job, or the next claim would come back empty.
    EXPECT_FALSE(coordinator.claim(kProof, {"claude_code"}, {}, {}));
    EXPECT_TRUE(coordinator.claim({"ws", "dev", "n1", "signed"}, {"codex"}, {}, {}));
    EXPECT_FALSE(coordinator.claim(kProof, {"codex"}, {}, {}));
    EXPECT_EQ(coordinator.snapshot()->state, "claimed");
}

TEST(InMemoryCoordinator, LeaseEventsAndFinishOnce) {
    InMemoryCoordinator coordinator("n1", job("t1"));
    coordinator.claim(kProof, {"codex"}, {}, {});
    expectClientError(K::notFound, [&] { coordinator.renew("t2", kProof, 4, "tok", {}); });
    expectClientError(K::invalidResponse, [&] { coordinator.renew("t1", kProof, 3, "tok", {}); });
    coordinator.markRunning("t1", kProof, 4, "tok", "e1", {});
    // The same event id again, as a retry would send it; the list below still holds "e1" once.
    coordinator.markRunning("t1", kProof, 4, "tok", "e1", {});
    coordinator.appendEvent("t1", kProof, 4, "tok", SafeEvent{"e2"}, {});
    EXPECT_EQ(coordinator.renew("t1", kProof, 4, "tok", {}), "running");
    EXPECT_EQ(coordinator.snapshot()->events, (std::vector<std::string>{"e1", "e2"}));

    EXPECT_FALSE(coordinator.finish("t1", kProof, 4, "tok", "f", "succeeded", "ok", {}, {}));
    // Generation 0 and "stale" would fail the lease check on an open task. Here they pass as a
    // replay, and "failed" does not overwrite "succeeded".
    EXPECT_TRUE(coordinator.finish("t1", kProof, 0, "stale", "f", "failed", "x", {}, {}));
    EXPECT_EQ(coordinator.finishCount(), 1);
    EXPECT_EQ(coordinator.snapshot()->state, "succeeded");
    // The count is settable, and a replay still adds nothing to it.
    coordinator.setFinishCount(7);
    EXPECT_TRUE(coordinator.finish("t1", kProof, 4, "tok", "f", "succeeded", "ok", {}, {}));
    EXPECT_EQ(coordinator.finishCount(), 7);
    // The lease is still the right one; the finished task is what refuses the renewal.
    expectClientError(K::invalidResponse, [&] { coordinator.renew("t1", kProof, 4, "tok", {}); });

    coordinator.enqueue(job("t3"));
    // The error changes from invalidResponse to notFound because enqueue has dropped t1, before t3
    // is even claimed.
    expectClientError(K::notFound, [&] { coordinator.renew("t1", kProof, 4, "tok", {}); });
    coordinator.claim(kProof, {"codex"}, {}, {});
    EXPECT_EQ(coordinator.renew("t3", kProof, 4, "tok", {}), "claimed");
}

}  // namespace
}  // namespace velnor::testing
