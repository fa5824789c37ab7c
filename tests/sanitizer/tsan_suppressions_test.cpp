// The ThreadSanitizer suppressions must let through a race in our own code even when a library's
// frames are on its stack, or a library touches our memory: only the libraries' own internals may
// be hidden. Each case races a write of ours against another access and expects the report.
#include <gtest/gtest.h>

#include <httplib.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

int shared = 0;
char buffer[64] = {};

// Runs `write` on a worker, then `race` here, with nothing ordering them: the relaxed flag only
// makes sure both happen, it does not order them for TSan.
template <typename Race>
void raceAgainstAWorker(Race race) {
    std::atomic<bool> written{false};
    std::thread worker([&] {
        shared = 1;
        buffer[0] = 'w';
        written.store(true, std::memory_order_relaxed);
    });
    while (!written.load(std::memory_order_relaxed)) {
    }
    race();
    worker.join();
    std::exit(0);
}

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

void raceInsideMoveToThread() {
    int argc = 1;
    char name[] = "velnor_sanitizer_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);  // without one, Qt sends no events
    raceAgainstAWorker([] {
        QThread target;
        GlueObject object;
        object.moveToThread(&target);
    });
}

// Qt reads our buffer (its copy goes through the intercepted memcpy) while a worker wrote it.
void raceThroughAQtCopy() {
    raceAgainstAWorker([] {
        const QByteArray copy(buffer, sizeof buffer);
        if (copy.isEmpty())
            std::abort();
    });
}

// Our handler runs on cpp-httplib's worker and writes what a worker of ours wrote. (The request
// and its answer order the handler after this thread for TSan, which treats a socket as a lock,
// so the other write is a third thread's.)
void raceThroughAnHttpHandler() {
    raceAgainstAWorker([] {
        httplib::Server server;
        server.Get("/", [](const httplib::Request&, httplib::Response& response) {
            shared = 3;
            response.set_content("ok", "text/plain");
        });
        const int port = server.bind_to_any_port("127.0.0.1");
        // Bound and listening already: the connection waits in the backlog until it accepts.
        std::thread serving([&] { server.listen_after_bind(); });
        httplib::Client client("127.0.0.1", port);
        const auto answer = client.Get("/");
        server.stop();
        serving.join();
        if (!answer || answer->body != "ok")
            std::abort();
    });
}

TEST(TsanSuppressions, ARaceOfOursIsReportedUnderQtAndHttplibFrames) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(raceInsideMoveToThread(), ::testing::ExitedWithCode(66),
                "ThreadSanitizer: data race")
        << "under QObject::moveToThread";
    EXPECT_EXIT(raceThroughAQtCopy(), ::testing::ExitedWithCode(66), "ThreadSanitizer: data race")
        << "in a copy Qt makes of our memory";
    EXPECT_EXIT(raceThroughAnHttpHandler(), ::testing::ExitedWithCode(66),
                "ThreadSanitizer: data race")
        << "in a cpp-httplib handler";
}

}  // namespace
