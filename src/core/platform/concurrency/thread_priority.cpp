#include "core/platform/concurrency/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace velnor {

namespace {

// On Linux the process form of these calls with a thread id acts on that thread alone.
id_t currentThreadID() {
    return static_cast<id_t>(::gettid());
}

}  // namespace

int currentThreadNiceness() {
    errno = 0;
    const int niceness = ::getpriority(PRIO_PROCESS, currentThreadID());
    return errno == 0 ? niceness : 0;
}

void lowerCurrentThreadToUtilityPriority() {
    if (currentThreadNiceness() >= kUtilityNiceness)
        return;
    // Lowering needs no privilege; if it is refused anyway the work still runs, only sooner.
    ::setpriority(PRIO_PROCESS, currentThreadID(), kUtilityNiceness);
}

}  // namespace velnor
