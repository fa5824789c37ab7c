// With Qt's threads kept out of ThreadSanitizer's reports (prepareQtThreadsForThreadSanitizer, which
// this binary's main calls before it makes the application), the main thread and threads of ours
// stay seen: a race between them is still reported. Only a ThreadSanitizer build has the test.
#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
#include <pthread.h>

#include <QThread>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

int shared = 0;

// Writes `shared` on a thread that `start` makes, then reads it here, with nothing ordering the
// two: the relaxed flag only makes sure both happen, it does not order them for TSan.
void raceAgainst(const std::function<void(std::function<void()>)>& start) {
    std::atomic<bool> written{false};
    start([&] {
        shared = 1;
        written.store(true, std::memory_order_relaxed);
    });
    while (!written.load(std::memory_order_relaxed)) {
    }
    if (shared != 1)
        std::abort();
}

// What Task runs its work on.
void raceWithAWorker() {
    std::thread worker;
    raceAgainst([&](std::function<void()> write) { worker = std::thread(std::move(write)); });
    worker.join();
    std::exit(0);
}

// A plain QThread of ours: to the meta-object system its class is QThread, as the QML type
// loader's is, and it emits started() first, as Qt's own threads do.
class PlainThread : public QThread {
  public:
    std::function<void()> work;

  protected:
    void run() override { work(); }
};

void raceWithAQThread() {
    PlainThread thread;
    raceAgainst([&](std::function<void()> write) {
        thread.work = std::move(write);
        thread.start();
    });
    thread.wait();
    std::exit(0);
}

// A worker that names itself, as GLib's threads do.
void raceWithANamedWorker() {
    std::thread worker;
    raceAgainst([&](std::function<void()> write) {
        worker = std::thread([write = std::move(write)] {
            pthread_setname_np(pthread_self(), "velnor-worker");
            write();
        });
    });
    worker.join();
    std::exit(0);
}

TEST(ThreadSanitizerSupport, ThreadsOfOursAndTheMainThreadStaySeen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        void (*race)();
        const char* with;
    } cases[] = {
        {raceWithAWorker, "a std::thread"},
        {raceWithAQThread, "a plain QThread"},
        {raceWithANamedWorker, "a worker that names itself"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(c.race(), ::testing::ExitedWithCode(66), "ThreadSanitizer: data race")
            << "the main thread racing " << c.with;
}

}  // namespace
#endif
