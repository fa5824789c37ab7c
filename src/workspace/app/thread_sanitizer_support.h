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
//   ignores what that thread touches. We hand the pool no work.
// - Qt Quick's render thread and Mesa's rasteriser threads: frames are drawn on the main thread
//   (QSG_RENDER_LOOP=basic and LP_NUM_THREADS=0, unless set already). The render thread reads
//   the items while the main thread waits on a QWaitCondition, so every frame's hand-over looked
//   unordered, ours and Qt's alike; Mesa's threads share its own locks and buffers with it.
// - Qt D-Bus's own thread, which owns every bus connection: each call, reply and match rule
//   passes between it and the calling thread under Qt's locks, and the frames on its side are
//   Qt's event delivery (which delivers our own events too) or carry no name at all. TSan ignores
//   what that thread touches from the first event it delivers. Nothing of ours runs there: our
//   bus objects live on the main thread, where Qt delivers their calls and replies.
// - The start of each QML engine's type loader thread: Qt moves the thread's object into it right
//   after starting it, and until the thread runs its event loop Qt parks the object on a list
//   the thread frees as it enters the loop. The move waits (in its ThreadChange event) for the
//   loop, so nothing is parked.
//
// The self-test under tests/sanitizer keeps races of ours through Qt's containers and through our
// own queued calls and posted events visible.
void prepareQtThreadsForThreadSanitizer();

}  // namespace velnor
