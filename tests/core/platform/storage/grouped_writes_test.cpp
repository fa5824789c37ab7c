/*
 * Checks that waiting for a grouped write is announced as a disk wait only while the write is
 * still in flight. The write callback is held back until the test releases it, so the waiting
 * thread is sure to find it unfinished. Waiting again on the same ticket afterwards must leave the
 * listener's counts as they were.
 */
#include "core/platform/storage/grouped_writes.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "core/platform/concurrency/disk_wait.h"

namespace velnor {
namespace {

struct CountingListener final : DiskWaitListener {
    std::mutex mutex;
    std::condition_variable changed;
    int begun = 0;
    int ended = 0;
    void diskWaitBegins() noexcept override {
        std::lock_guard lock(mutex);
        ++begun;
        changed.notify_all();
    }
    void diskWaitEnds() noexcept override {
        std::lock_guard lock(mutex);
        ++ended;
    }
    std::pair<int, int> counts() {
        std::lock_guard lock(mutex);
        return {begun, ended};
    }
};

// A caller's wait for a write in flight is a wait for the disk, which its thread's pool hears of
// (the webhook listener then lets another thread serve); a change already written is no wait.
TEST(GroupedWriter, AWaitForAWriteInFlightIsADiskWaitAndAWrittenOneIsNone) {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    bool writing = false;
    // The callback gets the caller's mutex already locked; its wait gives the mutex up, so the
    // test can set the release flag.
    GroupedWriter writer(mutex, [&](std::unique_lock<std::mutex>& lock) {
        writing = true;
        released.notify_all();
        released.wait(lock, [&] { return release; });
        return true;
    });
    CountingListener listener;
    GroupedWriter::Ticket ticket;
    {
        std::unique_lock lock(mutex);
        ticket = writer.changed();
        released.wait(lock, [&] { return writing; });
    }
    std::thread waiter([&] {
        setDiskWaitListener(&listener);
        std::unique_lock lock(mutex);
        EXPECT_TRUE(writer.wait(lock, ticket));
    });
    {
        std::unique_lock lock(listener.mutex);
        // Releasing the write before this point could let the waiter find it done and never
        // announce a wait.
        listener.changed.wait(lock, [&] { return listener.begun == 1; });
        EXPECT_EQ(listener.ended, 0);
    }
    {
        std::lock_guard lock(mutex);
        release = true;
        released.notify_all();
    }
    waiter.join();
    EXPECT_EQ(listener.counts(), std::pair(1, 1));

    setDiskWaitListener(&listener);
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(writer.wait(lock, ticket));
    }
    // The listener is a local, so it is unhooked from this thread before it goes.
    setDiskWaitListener(nullptr);
    EXPECT_EQ(listener.counts(), std::pair(1, 1));
}

}  // namespace
}  // namespace velnor
