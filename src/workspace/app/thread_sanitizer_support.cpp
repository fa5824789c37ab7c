#include "workspace/app/thread_sanitizer_support.h"

#if defined(__SANITIZE_THREAD__)
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>
#include <QThreadPool>
#include <future>
#include <thread>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace velnor {

#if defined(__SANITIZE_THREAD__)
namespace {

void confineTheImagePool() {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    // The pool's first task starts its one thread; the ignore lasts for that thread's life, and
    // ends as the thread does (TSan takes a thread that ends ignoring for a fault). Not
    // waitForDone(): it would end the thread as well.
    std::promise<void> ignoring;
    pool->start([&ignoring] {
        __tsan_ignore_thread_begin();
        QObject::connect(QThread::currentThread(), &QThread::finished,
                         [] { __tsan_ignore_thread_end(); });
        ignoring.set_value();
    });
    ignoring.get_future().wait();
}

// Qt moves a thread object of its own (the QML type loader's) into that thread right after
// starting it. Until the thread enters its event loop, Qt keeps the object on a list that the
// thread frees as it enters, a hand-over under Qt's lock. Waiting here, in the move's own
// ThreadChange event, until the loop runs lets the move find the thread ready.
void waitForAThreadMovingIntoItself(QObject* receiver) {
    auto* thread = qobject_cast<QThread*>(receiver);
    if (!thread || thread == QThread::currentThread() || !thread->isRunning())
        return;
    const QDeadlineTimer deadline(std::chrono::seconds(5));
    while (thread->loopLevel() == 0 && !thread->isFinished() && !deadline.hasExpired())
        QThread::yieldCurrentThread();
}

// Qt D-Bus's thread is recognised by the first event it delivers (the request that made it),
// before Qt frees that event.
void ignoreTheBusThread() {
    thread_local bool seen = false;
    if (seen)
        return;
    seen = true;
    QThread* thread = QThread::currentThread();
    if (qstrcmp(thread->metaObject()->className(), "QDBusConnectionManager") == 0) {
        __tsan_ignore_thread_begin();
        QObject::connect(thread, &QThread::finished, [] { __tsan_ignore_thread_end(); });
    }
}

std::thread::id mainThread;

// Qt calls this before it delivers any event, on the delivering thread, with the receiver and
// the event. Off the main thread it reads neither: Qt handed them over unseen.
bool beforeAnEvent(void** receiverAndEvent) {
    if (std::this_thread::get_id() != mainThread) {
        ignoreTheBusThread();
        return false;
    }
    if (static_cast<QEvent*>(receiverAndEvent[1])->type() == QEvent::ThreadChange) {
        waitForAThreadMovingIntoItself(static_cast<QObject*>(receiverAndEvent[0]));
    }
    return false;  // deliver it
}

}  // namespace
#endif

void prepareQtThreadsForThreadSanitizer() {
#if defined(__SANITIZE_THREAD__)
    // Frames are drawn on this thread, by Mesa too, not on Qt Quick's render thread and Mesa's
    // rasteriser threads (see the header).
    if (!qEnvironmentVariableIsSet("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "basic");
    if (!qEnvironmentVariableIsSet("LP_NUM_THREADS"))
        qputenv("LP_NUM_THREADS", "0");
    confineTheImagePool();
    mainThread = std::this_thread::get_id();
    QInternal::registerCallback(QInternal::EventNotifyCallback, beforeAnEvent);
#endif
}

}  // namespace velnor
