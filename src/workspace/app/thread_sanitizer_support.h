#pragma once

namespace velnor {

// In a ThreadSanitizer build, keeps hand-overs between Qt's own threads out of the race reports;
// elsewhere it does nothing. Call once, on the main thread, before the Qt application is made.
//
// Debian's Qt is not built with TSan: its QMutex, QSemaphore and QWaitCondition are bare futexes
// TSan cannot see, so whatever Qt hands a thread of its own looks unordered, and the frames of
// those hand-overs carry no name narrower than ones our own code goes through too (QArrayData's,
// QObject::moveToThread, the delivery of posted events). So these are kept out here by thread,
// or by an orderly start, rather than by frame; none of those threads runs code of ours:
//
// - Qt Gui's image work on Qt's global thread pool. Large fills, scalings and conversions are
//   split into pieces for the pool and awaited through a QSemaphore, so the pieces' copies,
//   allocations and frees look unordered against the drawing thread, and against each other
//   through the pool's own bookkeeping. The pool gets one thread that never expires, and TSan
//   ignores what that thread touches. Our one task on it is the launch's warm-up of Qt's
//   session bus and image format plugins (warmUpSharedQtServices in application.cpp), which
//   calls only Qt and touches nothing of ours; TSan sees nothing it does, so no state of ours
//   may be handed to the pool. Our own workers (Task's threads, a QThread of ours) stay seen.
// - Qt Quick's render thread and Mesa's rasteriser threads: frames are drawn on the main thread
//   (QSG_RENDER_LOOP=basic and LP_NUM_THREADS=0, unless set already). The render thread reads
//   the items while the main thread waits on a QWaitCondition, so every frame's hand-over looked
//   unordered, ours and Qt's alike; Mesa's threads share its own locks and buffers with it.
// - Mesa's shader cache writers ("disk$0" to "disk$3"), which run only Mesa's code: the cache is
//   off (MESA_SHADER_CACHE_DISABLE, unless set already), so they never start. As Mesa waits for
//   them it meets them at a pthread barrier on its stack that the last one through destroys, and
//   TSan takes that destroy, which POSIX allows, for a race with the other threads' way out.
// - Threads of Qt's that TSan ignores whole, recognised by their QThread class as they start
//   (the first signal a thread emits is its started()), before they run anything of their own:
//   - Qt D-Bus's own thread, which owns every bus connection: each call, reply and match rule
//     passes between it and the calling thread under Qt's locks, and the frames on its side are
//     Qt's event delivery (which delivers our own events too) or carry no name at all. Nothing
//     of ours runs there: our bus objects live on the main thread, where Qt delivers their calls
//     and replies.
//   - The xcb platform's event reader, which reads every X event in libxcb and hands it to the
//     GUI thread through a lock-free list; the GUI thread frees each event it is done with, and
//     at exit the events still listed, in frames Debian's plugin does not name. It runs only
//     libxcb and Qt's list.
//   - Qt Quick's pixmap reader, which decodes the images an Image asks for asynchronously (our
//     attachment previews, local files) and posts each result to the GUI thread, which frees
//     the posted event and the reader's copies there. Our image provider is never asked
//     asynchronously, so nothing of ours runs there.
//   - The folder model's file reader ("FileInfoThread", Qt's file dialog lists folders through
//     it), which reads a folder's entries and hands the list to the GUI thread under Qt's lock.
//     It runs only Qt's file system calls.
//   - Each QML engine's type loader ("QQmlThread"), which reads and compiles QML and hands the
//     results to the engine's thread under Qt's locks; it calls plugins on the engine's thread.
//     As it finishes it signals wait conditions the engine's thread then destroys.
//   Each ignore lasts until the thread has returned from Qt's last access to it (the wakeAll that
//   releases QThread::wait), so tearing the thread down races nothing either.
// - GLib's own threads (its task pool, GDBus's worker, its shared worker context), which the
//   keychain's libsecret starts: they hand GLib's allocations and copies to each other and to
//   the calling thread through GLib's futexes, and their frames carry no names. They run only
//   GLib, gio and libsecret, never a callback of ours. TSan ignores them from the name GLib gives
//   each as it starts, the first thing the thread does.
// - The start of each QML engine's type loader thread: Qt moves the thread's object into it right
//   after starting it, and until the thread runs its event loop Qt parks the object on a list
//   the thread frees as it enters the loop. The move waits (in its ThreadChange event) for the
//   loop, so nothing is parked.
//
// The self-test under tests/sanitizer keeps races of ours through Qt's containers, our own queued
// calls and posted events, a GLib callback and GLib's and ICU's copies visible; the one beside
// the workspace tests keeps the main thread and threads of ours visible with all of this in place.
void prepareQtThreadsForThreadSanitizer();

}  // namespace velnor
