#include "workspace/app/thread_sanitizer_support.h"

#if defined(__SANITIZE_THREAD__)
#include <dlfcn.h>
#include <pthread.h>

#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>
#include <QThreadPool>
#include <future>
#include <thread>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

// Qt Core's hook for watching signals (qobject_p.h, not installed): QTest's signal dumper uses it.
struct QSignalSpyCallbackSet {
    using BeginCallback = void (*)(QObject* caller, int signalOrMethodIndex, void** argv);
    using EndCallback = void (*)(QObject* caller, int signalOrMethodIndex);
    BeginCallback signal_begin_callback, slot_begin_callback;
    EndCallback signal_end_callback, slot_end_callback;
};
Q_CORE_EXPORT void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet* callbackSet);
#endif

namespace velnor {

#if defined(__SANITIZE_THREAD__)
namespace {

// Ignores what this thread touches from here until it ends. The ignore must end before the
// thread does (TSan takes a thread that ends ignoring for a fault), but after Qt's last access
// as it finishes the thread, the wakeAll that releases QThread::wait: a thread_local's
// destructor runs after the thread function has returned and before TSan's own end of the
// thread, which runs last among the thread's exit handlers.
void ignoreThisThreadUntilItEnds() {
    struct EndsTheIgnore {
        bool ignoring = false;
        ~EndsTheIgnore() {
            if (ignoring)
                __tsan_ignore_thread_end();
        }
    };
    thread_local EndsTheIgnore guard;
    if (guard.ignoring)
        return;
    __tsan_ignore_thread_begin();
    guard.ignoring = true;
}

void confineTheImagePool() {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    // The pool's first task starts its one thread. Not waitForDone(): it would end the thread.
    std::promise<void> ignoring;
    pool->start([&ignoring] {
        ignoreThisThreadUntilItEnds();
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

std::thread::id mainThread;

// Qt calls this before it delivers any event, on the delivering thread, with the receiver and
// the event. Off the main thread it reads neither: Qt handed them over unseen.
bool beforeAnEvent(void** receiverAndEvent) {
    if (std::this_thread::get_id() != mainThread)
        return false;
    if (static_cast<QEvent*>(receiverAndEvent[1])->type() == QEvent::ThreadChange) {
        waitForAThreadMovingIntoItself(static_cast<QObject*>(receiverAndEvent[0]));
    }
    return false;  // deliver it
}

// Qt's own threads that TSan ignores whole, by their QThread class or, for the QML type
// loader's (a plain QThread to the meta-object system), by the name Qt gives it (see the header).
bool isAnIgnoredQtThread(const QThread& thread) {
    const char* className = thread.metaObject()->className();
    for (const char* name : {"QDBusConnectionManager", "QXcbEventQueue", "QQuickPixmapReader",
                             "FileInfoThread"})
        if (qstrcmp(className, name) == 0)
            return true;
    return qstrcmp(className, "QThread") == 0 && thread.objectName() == QLatin1String("QQmlThread");
}

// Qt calls this before every signal, on the emitting thread. A QThread emits started() on its
// new thread before anything else it runs there, so the first signal a thread emits tells
// which thread it is, before that thread has touched anything it hands over.
void beforeASignal(QObject*, int, void**) {
    thread_local bool seen = false;
    if (seen)
        return;
    seen = true;
    if (std::this_thread::get_id() == mainThread)
        return;
    if (isAnIgnoredQtThread(*QThread::currentThread()))
        ignoreThisThreadUntilItEnds();
}

QSignalSpyCallbackSet signalCallbacks{beforeASignal, nullptr, nullptr, nullptr};

// GLib's own threads, by the names GLib gives them: its task pool's ("pool", "pool-<program>",
// "pool-spawner"), GDBus's worker ("gdbus") and its shared worker context's ("gmain").
bool isAGLibThreadName(const char* name) {
    return name && (qstrncmp(name, "pool", 4) == 0 || qstrcmp(name, "gdbus") == 0 ||
                    qstrcmp(name, "gmain") == 0);
}

}  // namespace
#endif

}  // namespace velnor

#if defined(__SANITIZE_THREAD__)
// GLib names each of its threads first thing on that thread, before it runs anything else; this
// sees the name on its way to TSan's own record of it (the next definition) and ignores GLib's
// threads from there (see the header).
extern "C" int pthread_setname_np(pthread_t thread, const char* name) {
    using SetName = int (*)(pthread_t, const char*);
    static const auto next = reinterpret_cast<SetName>(dlsym(RTLD_NEXT, "pthread_setname_np"));
    if (pthread_equal(thread, pthread_self()) && velnor::isAGLibThreadName(name))
        velnor::ignoreThisThreadUntilItEnds();
    return next ? next(thread, name) : 0;
}
#endif

namespace velnor {

void prepareQtThreadsForThreadSanitizer() {
#if defined(__SANITIZE_THREAD__)
    // Frames are drawn on this thread, by Mesa too, not on Qt Quick's render thread and Mesa's
    // rasteriser threads (see the header).
    if (!qEnvironmentVariableIsSet("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "basic");
    if (!qEnvironmentVariableIsSet("LP_NUM_THREADS"))
        qputenv("LP_NUM_THREADS", "0");
    // Nor does Mesa start its shader cache's disk writers (see the header).
    if (!qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DISABLE"))
        qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    mainThread = std::this_thread::get_id();
    qt_register_signal_spy_callbacks(&signalCallbacks);
    confineTheImagePool();
    QInternal::registerCallback(QInternal::EventNotifyCallback, beforeAnEvent);
#endif
}

}  // namespace velnor
