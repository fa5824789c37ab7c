/*
 * Tracks disk waits in per-thread state, so it needs no lock; only the outermost DiskWait reports
 * to the listener.
 */
#include "core/platform/concurrency/disk_wait.h"

namespace velnor {

namespace {

thread_local DiskWaitListener* tListener = nullptr;
thread_local int tDepth = 0;
thread_local bool tOnlyTheAnswerLeft = false;

}  // namespace

void setDiskWaitListener(DiskWaitListener* listener) {
    tListener = listener;
}

OnlyTheAnswerLeft::OnlyTheAnswerLeft() : outer_(tOnlyTheAnswerLeft) {
    tOnlyTheAnswerLeft = true;
}

OnlyTheAnswerLeft::~OnlyTheAnswerLeft() {
    tOnlyTheAnswerLeft = outer_;
}

bool onlyTheAnswerLeft() {
    return tOnlyTheAnswerLeft;
}

// The listener is kept from here, so the one told of the beginning is told of the end even if
// setDiskWaitListener runs in between.
DiskWait::DiskWait() : listener_(tDepth++ == 0 ? tListener : nullptr) {
    if (listener_)
        listener_->diskWaitBegins();
}

DiskWait::~DiskWait() {
    --tDepth;
    if (listener_)
        listener_->diskWaitEnds();
}

}  // namespace velnor
