// The ThreadSanitizer suppressions must let through a race in our own code even when Qt's frames
// are on its stack: only Qt's uninstrumented internals may be hidden.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

namespace {

int shared = 0;

// Touches `shared` from the ThreadChange event, which Qt sends from inside
// QObject::moveToThread.
class GlueObject : public QObject {
  public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ThreadChange)
            shared = 2;
        return QObject::event(event);
    }
};

// A write on a worker and one on this thread with nothing ordering them: the relaxed flag only
// makes sure both happen, it does not order them for TSan.
void raceInsideMoveToThread() {
    int argc = 1;
    char name[] = "velnor_sanitizer_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);  // without one, Qt sends no events
    std::atomic<bool> written{false};
    std::thread worker([&] {
        shared = 1;
        written.store(true, std::memory_order_relaxed);
    });
    while (!written.load(std::memory_order_relaxed)) {
    }
    QThread target;
    GlueObject object;
    object.moveToThread(&target);
    worker.join();
    std::exit(0);
}

TEST(TsanSuppressions, ARaceInOurCodeUnderMoveToThreadIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(raceInsideMoveToThread(), ::testing::ExitedWithCode(66),
                "ThreadSanitizer: data race");
}

}  // namespace
