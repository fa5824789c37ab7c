#pragma once

#include <memory>

class QSocketNotifier;

namespace velnor {

// Turns SIGTERM, SIGINT and SIGHUP (the desktop session ending, Ctrl+C in a terminal, a closed
// terminal) into an orderly quit of the Qt application, so the workspace is saved as on any other
// quit. The handler only writes one byte to a pipe, which is all a signal handler may safely do;
// the event loop reads it and quits. One per process, created on the GUI thread.
class QuitOnTerminationSignals {
  public:
    QuitOnTerminationSignals();
    ~QuitOnTerminationSignals();
    QuitOnTerminationSignals(const QuitOnTerminationSignals&) = delete;
    QuitOnTerminationSignals& operator=(const QuitOnTerminationSignals&) = delete;

  private:
    int fds_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace velnor
