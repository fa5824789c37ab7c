#include "core/stores/workspace/workspace_state_writer.h"

#include <deque>
#include <thread>
#include <utility>
#include <vector>

#include "core/platform/concurrency/task.h"

namespace velnor {

struct WorkspaceStateWriter::Shared : std::enable_shared_from_this<Shared> {
    struct Job {
        std::function<std::string()> encode;
        bool removal = false;
        std::uint64_t generation = 0;
    };

    std::shared_ptr<WorkspaceStateRepository> repository;
    MainExecutor* executor = nullptr;  // cleared when the owner goes; guarded by `mutex`
    Completion completion;

    mutable std::mutex mutex;
    std::condition_variable changed;
    Job pending;
    // Saves replaced before they were written: released on the writer's thread, so the main
    // thread never pays for freeing a large record.
    std::vector<Job> replaced;
    // Values the owner let go of, for this thread to free, likewise.
    std::vector<std::shared_ptr<const void>> released;
    // Written but not yet handed to `completion`, oldest first. Each posted delivery hands over
    // the oldest, so outcomes reach the owner in write order even when takeOutcomes() took some.
    std::deque<Outcome> undelivered;
    bool hasPending = false;
    bool writing = false;
    bool closing = false;
    // The worker itself, until the owner hands it to the process at its release.
    std::jthread thread;

    void deliverOldest() {
        std::unique_lock lock(mutex);
        if (undelivered.empty())
            return;  // taken by takeOutcomes()
        auto outcome = std::move(undelivered.front());
        undelivered.pop_front();
        lock.unlock();
        completion(std::move(outcome));
    }

    void run() {
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [&] {
                return hasPending || closing || !replaced.empty() || !released.empty();
            });
            auto discarded = std::exchange(replaced, {});
            auto dropped = std::exchange(released, {});
            if (!hasPending) {
                if (!discarded.empty() || !dropped.empty()) {
                    lock.unlock();
                    discarded.clear();
                    dropped.clear();
                    lock.lock();
                    continue;
                }
                return;  // closing with nothing left
            }
            Job job = std::exchange(pending, Job{});
            hasPending = false;
            writing = true;
            lock.unlock();
            discarded.clear();
            dropped.clear();

            Outcome outcome{job.generation, nullptr, job.removal};
            try {
                if (job.removal)
                    repository->removeState();
                else
                    repository->saveState(asBytes(job.encode()));
            } catch (...) {
                outcome.error = std::current_exception();
            }

            job = Job{};  // the record is released here, off the main thread
            lock.lock();
            writing = false;
            if (executor) {
                // Posted under the lock: the owner clears `executor` under the same lock, so
                // nothing reaches an executor the owner no longer vouches for.
                undelivered.push_back(std::move(outcome));
                executor->post([weak = weak_from_this()] {
                    if (auto shared = weak.lock())
                        shared->deliverOldest();
                });
            }
            changed.notify_all();
        }
    }
};

WorkspaceStateWriter::WorkspaceStateWriter(std::shared_ptr<WorkspaceStateRepository> repository,
                                           MainExecutor& executor, Completion completion)
    : shared_(std::make_shared<Shared>()) {
    shared_->repository = std::move(repository);
    shared_->executor = &executor;
    shared_->completion = std::move(completion);
    // The thread owns its share of the state and ends by itself once closed and drained.
    std::jthread thread([shared = shared_] { shared->run(); });
    std::lock_guard lock(shared_->mutex);
    shared_->thread = std::move(thread);
}

WorkspaceStateWriter::~WorkspaceStateWriter() {
    std::jthread thread;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->executor = nullptr;
        shared_->closing = true;
        thread = std::move(shared_->thread);
        shared_->changed.notify_all();
    }
    // Joined by the process, as a released task's worker is: the release never waits on the
    // disk, and what must know the last write has ended and let go of its state (exit, a test,
    // a fuzz input) waits with joinAbandonedWorkers().
    detail::WorkerJoiner::process().adopt(std::move(thread));
}

void WorkspaceStateWriter::save(std::string encoded, std::uint64_t generation) {
    save([text = std::make_shared<std::string>(std::move(encoded))] { return std::move(*text); },
         generation);
}

void WorkspaceStateWriter::save(std::function<std::string()> encode, std::uint64_t generation) {
    std::lock_guard lock(shared_->mutex);
    if (shared_->hasPending)
        shared_->replaced.push_back(std::move(shared_->pending));
    shared_->pending = Shared::Job{std::move(encode), false, generation};
    shared_->hasPending = true;
    shared_->changed.notify_all();
}

void WorkspaceStateWriter::remove(std::uint64_t generation) {
    std::lock_guard lock(shared_->mutex);
    if (shared_->hasPending)
        shared_->replaced.push_back(std::move(shared_->pending));
    shared_->pending = Shared::Job{{}, true, generation};
    shared_->hasPending = true;
    shared_->changed.notify_all();
}

void WorkspaceStateWriter::release(std::shared_ptr<const void> held) {
    if (!held)
        return;
    std::lock_guard lock(shared_->mutex);
    shared_->released.push_back(std::move(held));
    shared_->changed.notify_all();
}

void WorkspaceStateWriter::flush() {
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait(lock, [&] { return !shared_->hasPending && !shared_->writing; });
}

std::vector<WorkspaceStateWriter::Outcome> WorkspaceStateWriter::takeOutcomes() {
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait(lock, [&] { return !shared_->hasPending && !shared_->writing; });
    auto taken = std::exchange(shared_->undelivered, {});
    return {std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end())};
}

bool WorkspaceStateWriter::isBusy() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->hasPending || shared_->writing;
}

}  // namespace velnor
