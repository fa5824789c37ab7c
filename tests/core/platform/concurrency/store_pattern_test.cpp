// The way stores use the runtime, end to end: work on a Task, results hopped back to the main
// executor, a generation counter to drop stale results, a weak pointer so work outlives nothing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/concurrency/observable.h"
#include "core/platform/concurrency/task.h"

using namespace std::chrono_literals;

namespace velnor {
namespace {

enum class CounterAspect { value };

class CounterStore : public Observable<CounterAspect>,
                     public std::enable_shared_from_this<CounterStore> {
  public:
    CounterStore(MainExecutor& executor, Sleeper& sleeper)
        : executor_(executor), sleeper_(sleeper) {}

    // Loads `target` after `latency`; a newer refresh supersedes an older one.
    void refresh(int target, std::chrono::milliseconds latency) {
        const auto generation = ++generation_;
        refreshTask_ =
            Task<void>([weak = weak_from_this(), &executor = executor_, &sleeper = sleeper_,
                        generation, target, latency](std::stop_token stop) {
                sleeper.sleep(latency, stop);  // the "network"
                executor.post([weak, generation, target] {
                    auto self = weak.lock();
                    if (!self || self->generation_ != generation)
                        return;  // gone or stale
                    self->set(self->value_, target, CounterAspect::value);
                });
            });
    }

    int value() const { return value_; }

  private:
    MainExecutor& executor_;
    Sleeper& sleeper_;
    int value_ = 0;
    std::uint64_t generation_ = 0;
    Task<void> refreshTask_;
};

TEST(StorePattern, ResultsArriveOnTheMainThreadAndStaleOnesAreDropped) {
    ManualClock clock;
    ManualMainExecutor executor(clock);
    auto store = std::make_shared<CounterStore>(executor, clock);
    std::vector<int> seen;
    auto token = store->observe([&](CounterAspect) { seen.push_back(store->value()); });

    store->refresh(1, 100ms);
    ASSERT_TRUE(clock.waitForSleepers(1));
    store->refresh(2, 300ms);  // replaces the first task: it is cancelled
    joinAbandonedWorkers();    // so only the second one sleeps below
    ASSERT_TRUE(clock.waitForSleepers(1));
    executor.advance(300ms);
    ASSERT_TRUE(executor.runUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, std::vector<int>{2});
}

TEST(StorePattern, WorkEndsQuietlyWhenTheStoreIsGone) {
    ManualClock clock;
    ManualMainExecutor executor(clock);
    auto store = std::make_shared<CounterStore>(executor, clock);
    store->refresh(1, 100ms);
    ASSERT_TRUE(clock.waitForSleepers(1));
    store.reset();  // cancels the worker and returns
    joinAbandonedWorkers();
    EXPECT_EQ(clock.sleeperCount(), 0u);
    EXPECT_EQ(executor.runUntilIdle(), 0u);
}

}  // namespace
}  // namespace velnor
