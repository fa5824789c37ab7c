/*
 * Plays the coordinator's part for one job at a time: claim moves the queued job into the stored
 * task, and renewing, running, events and finishing then act on that task. The public methods here
 * hold mutex_ for their whole body, while requireTask, checkLease and record take no lock and rely
 * on the caller holding it. Calls on a task look it up first, so an unknown id gives notFound
 * before the lease is compared.
 */
#include "tests/local_execution/in_memory_coordinator.h"

#include <algorithm>

namespace velnor::testing {

using K = CoordinatorClientErrorKind;

// Replaces a job still waiting and forgets the claimed task, so calls with the old task id then
// throw notFound. The finish count carries over.
void InMemoryCoordinator::enqueue(ClaimedJob job) {
    std::lock_guard lock(mutex_);
    queued_ = std::move(job);
    stored_.reset();
}

std::optional<InMemoryCoordinator::StoredTask> InMemoryCoordinator::snapshot() const {
    std::lock_guard lock(mutex_);
    return stored_;
}

int InMemoryCoordinator::finishCount() const {
    std::lock_guard lock(mutex_);
    return finishCount_;
}

void InMemoryCoordinator::setFinishCount(int count) {
    std::lock_guard lock(mutex_);
    finishCount_ = count;
}

// The reference points into stored_, so it is good only while the caller holds the lock and
// stored_ is not reset.
InMemoryCoordinator::StoredTask& InMemoryCoordinator::requireTask(const std::string& taskId) {
    if (!stored_ || stored_->job.taskId != taskId)
        throw CoordinatorClientError(K::notFound);
    return *stored_;
}

// Both parts must match: for a lease of generation 4, a call with generation 3 is refused even
// with the right token.
void InMemoryCoordinator::checkLease(const StoredTask& task, std::int64_t generation,
                                     const std::string& token) {
    if (generation != task.job.leaseGeneration || token != task.job.leaseToken)
        throw CoordinatorClientError(K::invalidResponse);
}

// Keeps ids in the order first seen; a repeated id is dropped, which makes retries harmless to the
// list.
void InMemoryCoordinator::record(StoredTask& task, const std::string& eventId) {
    if (std::find(task.events.begin(), task.events.end(), eventId) == task.events.end())
        task.events.push_back(eventId);
}

std::string InMemoryCoordinator::issueChallenge(const std::string&, const std::string&,
                                                std::stop_token) {
    std::lock_guard lock(mutex_);
    return nonce_;
}

std::optional<ClaimedJob> InMemoryCoordinator::claim(const DeviceProof& proof,
                                                     const std::vector<std::string>& adapters,
                                                     const std::vector<std::string>&,
                                                     std::stop_token) {
    std::lock_guard lock(mutex_);
    // A signature passes if it equals the proof's own nonce or is the fixed word. The check comes
    // before the queue is touched, so a rejected proof leaves the job waiting.
    if (proof.signature != proof.nonce && proof.signature != kPlaceholderSignature)
        throw CoordinatorClientError(K::unauthenticated);
    // A caller without the right adapter gets nothing and the job stays queued for a later claim.
    if (!queued_ ||
        std::find(adapters.begin(), adapters.end(), queued_->adapterId) == adapters.end())
        return std::nullopt;
    ClaimedJob job = std::move(*queued_);
    // Moving out of an optional leaves it engaged, so without the reset queued_ would still look
    // like a waiting job.
    queued_.reset();
    stored_ = StoredTask{job, false, {}, "claimed"};
    return job;
}

std::string InMemoryCoordinator::renew(const std::string& taskId, const DeviceProof&,
                                       std::int64_t generation, const std::string& token,
                                       std::stop_token) {
    std::lock_guard lock(mutex_);
    auto& task = requireTask(taskId);
    // A finished task cannot be renewed, even with its correct lease.
    if (task.finished)
        throw CoordinatorClientError(K::invalidResponse);
    checkLease(task, generation, token);
    return task.state;
}

void InMemoryCoordinator::markRunning(const std::string& taskId, const DeviceProof&,
                                      std::int64_t generation, const std::string& token,
                                      const std::string& eventId, std::stop_token) {
    std::lock_guard lock(mutex_);
    auto& task = requireTask(taskId);
    checkLease(task, generation, token);
    record(task, eventId);
    task.state = "running";
}

void InMemoryCoordinator::appendEvent(const std::string& taskId, const DeviceProof&,
                                      std::int64_t generation, const std::string& token,
                                      const SafeEvent& event, std::stop_token) {
    std::lock_guard lock(mutex_);
    auto& task = requireTask(taskId);
    checkLease(task, generation, token);
    record(task, event.eventId);
}

bool InMemoryCoordinator::finish(const std::string& taskId, const DeviceProof&,
                                 std::int64_t generation, const std::string& token,
                                 const std::string&, const std::string& terminalState,
                                 const std::string&, const std::optional<std::string>&,
                                 std::stop_token) {
    std::lock_guard lock(mutex_);
    auto& task = requireTask(taskId);
    // The replay test comes before the lease check, so a repeat with a stale lease still returns
    // true. It changes neither the state nor the count, and the first terminal state stands.
    if (task.finished)
        return true;
    checkLease(task, generation, token);
    task.finished = true;
    task.state = terminalState;
    ++finishCount_;
    return false;
}

}  // namespace velnor::testing
