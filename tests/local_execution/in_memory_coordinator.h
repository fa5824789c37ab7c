/*
 * Implements the CodingCoordinatorTalking interface on two optional slots, one for the waiting job
 * and one for the claimed task, with a single mutex guarding both along with the finish count.
 * Tests drive it through the interface and look at the outcome through snapshot(), which hands out
 * a copy, so a result stays unchanged while other threads go on calling.
 */
#pragma once

// An in-process coordinator for driving the broker without a network: one queued job, one
// claimed task with its lease, idempotent events and a finish accepted once. It accepts a fixed
// word as a device signature, so it lives with the tests and never in the product.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "local_execution/transport/coordinator_client.h"

namespace velnor::testing {

class InMemoryCoordinator final : public CodingCoordinatorTalking {
  public:
    // claim takes this word as the signature whatever the nonce is.
    static constexpr const char* kPlaceholderSignature = "signed";

    // The job keeps the lease that later calls are compared with. state begins as "claimed",
    // becomes "running" through markRunning, and ends as the terminal state given to finish;
    // events holds ids without duplicates.
    struct StoredTask {
        ClaimedJob job;
        bool finished = false;
        std::vector<std::string> events;
        std::string state;

        bool operator==(const StoredTask&) const = default;
    };

    // With nullopt there is nothing to claim until enqueue is called.
    InMemoryCoordinator(std::string nonce, std::optional<ClaimedJob> queued)
        : nonce_(std::move(nonce)), queued_(std::move(queued)) {}

    void enqueue(ClaimedJob job);
    std::optional<StoredTask> snapshot() const;
    int finishCount() const;
    void setFinishCount(int count);

    std::string issueChallenge(const std::string& workspaceId, const std::string& deviceId,
                               std::stop_token stop) override;
    std::optional<ClaimedJob> claim(const DeviceProof& proof,
                                    const std::vector<std::string>& adapters,
                                    const std::vector<std::string>& localResourceIds,
                                    std::stop_token stop) override;
    std::string renew(const std::string& taskId, const DeviceProof& proof, std::int64_t generation,
                      const std::string& token, std::stop_token stop) override;
    void markRunning(const std::string& taskId, const DeviceProof& proof, std::int64_t generation,
                     const std::string& token, const std::string& eventId,
                     std::stop_token stop) override;
    void appendEvent(const std::string& taskId, const DeviceProof& proof, std::int64_t generation,
                     const std::string& token, const SafeEvent& event,
                     std::stop_token stop) override;
    // Returns false when this call finishes the task and true when it was already finished.
    bool finish(const std::string& taskId, const DeviceProof& proof, std::int64_t generation,
                const std::string& token, const std::string& eventId,
                const std::string& terminalState, const std::string& category,
                const std::optional<std::string>& digest, std::stop_token stop) override;

  private:
    // Call these three with mutex_ held. They must not lock it themselves, since std::mutex is not
    // recursive.
    StoredTask& requireTask(const std::string& taskId);
    void checkLease(const StoredTask& task, std::int64_t generation, const std::string& token);
    void record(StoredTask& task, const std::string& eventId);

    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::string nonce_;
    std::optional<ClaimedJob> queued_;
    std::optional<StoredTask> stored_;
    int finishCount_ = 0;
};

}  // namespace velnor::testing
