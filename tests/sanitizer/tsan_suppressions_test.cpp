// The ThreadSanitizer suppressions must let through a race in our own code even when a library's
// frames are on its stack, or a library touches our memory: only the libraries' own internals may
// be hidden. Each case races a write of ours against another access and expects the report.
#include <gtest/gtest.h>

#include <httplib.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>
#include <glib.h>
#include <sys/eventfd.h>
#include <unicode/unistr.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace {

int shared = 0;
alignas(char16_t) char buffer[64] = {};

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

// Qt's QString copies characters a worker of ours wrote (QString's own memcpy, under its frames).
void raceThroughAQStringCopy() {
    raceAgainstAWorker([] {
        // The worker wrote `buffer`; read as characters, it is what QString copies.
        const QString copy(reinterpret_cast<const QChar*>(buffer), sizeof buffer / sizeof(QChar));
        if (copy.isEmpty())
            std::abort();
    });
}

// A worker of ours grows a list whose element this thread read: the reallocation inside
// QArrayData::reallocateUnaligned frees the block read. Only the element is shared, through a
// pointer taken before the worker starts, so that free is the one racing access.
void raceThroughAQListReallocation() {
    QList<int> numbers(4, 7);
    numbers.squeeze();
    const int* first = numbers.constData();
    std::atomic<bool> read{false};
    std::thread worker([&] {
        while (!read.load(std::memory_order_relaxed)) {
        }
        numbers.append(8);
    });
    if (*first != 7)
        std::abort();
    read.store(true, std::memory_order_relaxed);
    worker.join();
    std::exit(0);
}

// A QString's or QList's storage, allocated by QArrayData::allocate on a worker of ours and freed
// here with nothing ordering the two: the hand-over of a block of ours done wrong.
void raceThroughAQArrayDataHandOver() {
    std::atomic<QTypedArrayData<char16_t>*> handed{nullptr};
    std::thread worker([&] {
        handed.store(QTypedArrayData<char16_t>::allocate(64).first, std::memory_order_relaxed);
    });
    QTypedArrayData<char16_t>* block = nullptr;
    while (!(block = handed.load(std::memory_order_relaxed))) {
    }
    QTypedArrayData<char16_t>::deallocate(block);
    worker.join();
    std::exit(0);
}

// Writes `shared` when destroyed: what a queued call's or a posted event's captures do.
struct WritesWhenDestroyed {
    bool armed = true;
    WritesWhenDestroyed() = default;
    WritesWhenDestroyed(WritesWhenDestroyed&& other) noexcept { other.armed = false; }
    WritesWhenDestroyed(const WritesWhenDestroyed& other) = delete;
    ~WritesWhenDestroyed() {
        if (armed)
            shared = 4;
    }
};

class OurEvent : public QEvent {
  public:
    OurEvent() : QEvent(QEvent::User) {}

  private:
    WritesWhenDestroyed captured;
};

// Runs `post` with an application and a receiver, then delivers what it posted here, while a
// worker wrote `shared`.
template <typename Post>
void raceInsideADeliveredHandOver(Post post) {
    int argc = 1;
    char name[] = "velnor_sanitizer_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    QObject receiver;
    raceAgainstAWorker([&] {
        post(receiver);
        QCoreApplication::sendPostedEvents();
    });
}

// Our queued call's body and the destruction of its captures run inside Qt's delivery of the
// call (QMetaCallEvent), our posted event's destructor inside Qt's delivery of posted events.
void raceInAQueuedCall() {
    raceInsideADeliveredHandOver([](QObject& receiver) {
        QMetaObject::invokeMethod(
            &receiver, [] { shared = 5; }, Qt::QueuedConnection);
    });
}

void raceInAQueuedCallsCaptures() {
    raceInsideADeliveredHandOver([](QObject& receiver) {
        QMetaObject::invokeMethod(
            &receiver, [guard = WritesWhenDestroyed()] { (void)guard; }, Qt::QueuedConnection);
    });
}

void raceInAPostedEventOfOurs() {
    raceInsideADeliveredHandOver(
        [](QObject& receiver) { QCoreApplication::postEvent(&receiver, new OurEvent); });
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

// Our callback, dispatched by GLib's main loop (as Qt's event dispatcher runs it), writes what a
// worker of ours wrote: g_main_context_dispatch stands directly above our frame.
void raceInAGLibCallback() {
    raceAgainstAWorker([] {
        g_idle_add(
            [](gpointer) -> gboolean {
                shared = 6;
                return G_SOURCE_REMOVE;
            },
            nullptr);
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    });
}

// GLib copies a buffer a worker of ours wrote (its strlen and memcpy, under g_strdup).
void raceThroughAGLibCopy() {
    raceAgainstAWorker([] {
        gchar* copy = g_strdup(buffer);
        if (copy == nullptr)
            std::abort();
        g_free(copy);
    });
}

// ICU copies a buffer a worker of ours wrote into a UnicodeString.
void raceThroughAnIcuCopy() {
    raceAgainstAWorker([] {
        const icu::UnicodeString copy(reinterpret_cast<const char16_t*>(buffer),
                                      static_cast<int32_t>(sizeof buffer / sizeof(char16_t)));
        if (copy.isEmpty())
            std::abort();
    });
}

// An eventfd of ours (the main executor's wake-up, the webhook receiver's) closed here while a
// worker of ours still writes to it: what a wake-up closed too early does. The eventfd line hides
// GLib's wake-ups at their making; this close must stay visible.
void raceOnAnEventfdOfOurs() {
    const int wake = ::eventfd(0, EFD_CLOEXEC);
    std::atomic<bool> written{false};
    std::thread worker([&] {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(wake, &one, sizeof one);
        written.store(true, std::memory_order_relaxed);
    });
    while (!written.load(std::memory_order_relaxed)) {
    }
    ::close(wake);
    worker.join();
    std::exit(0);
}

TEST(TsanSuppressions, ARaceOfOursIsReportedUnderLibraryFrames) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        void (*race)();
        const char* where;
    } cases[] = {
        {raceInsideMoveToThread, "under QObject::moveToThread"},
        {raceThroughAQtCopy, "in a copy QByteArray makes of our memory"},
        {raceThroughAQStringCopy, "in a copy QString makes of our memory"},
        {raceThroughAQListReallocation, "in a QList's reallocation"},
        {raceThroughAQArrayDataHandOver, "in a QArrayData block handed over unordered"},
        {raceInAQueuedCall, "in the body of a queued call of ours"},
        {raceInAQueuedCallsCaptures, "in the captures of a queued call of ours"},
        {raceInAPostedEventOfOurs, "in a posted event of ours"},
        {raceThroughAnHttpHandler, "in a cpp-httplib handler"},
        {raceInAGLibCallback, "in a callback of ours GLib's main loop dispatches"},
        {raceThroughAGLibCopy, "in a copy GLib makes of our memory"},
        {raceThroughAnIcuCopy, "in a copy ICU makes of our memory"},
        {raceOnAnEventfdOfOurs, "on an eventfd of ours closed while written"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(c.race(), ::testing::ExitedWithCode(66), "ThreadSanitizer: data race")
            << c.where;
}

}  // namespace
