#pragma once

// Runs a coding tool as a child process: an absolute executable with an argument vector (no
// shell), its own process group, /dev/null as input, capped capture of both outputs, a time limit
// on the injected clock and a kill escalation (SIGTERM, then SIGKILL 0.2 s later) that only ever
// reaches our own child: the child is held by a pidfd and reaped only after the escalation, so
// neither its ID nor its group's can have passed to another process when a signal is sent.

#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

#include "core/platform/concurrency/clock.h"
#include "local_execution/execution/process_records.h"

namespace velnor {

// The cancellation handle of one run; may be cancelled from any thread, before or during the run.
class ProcessControl {
  public:
    ProcessControl() = default;
    ProcessControl(const ProcessControl&) = delete;
    ProcessControl& operator=(const ProcessControl&) = delete;

    // Marks the run cancelled and, once a child runs, starts its kill escalation.
    void cancel();
    bool isCancelled() const;

  private:
    friend class LinuxProcessLauncher;
    // Called by the launcher while the child runs; a control cancelled earlier calls back at once.
    void attach(std::function<void()> onCancel);
    void detach();

    mutable std::mutex mutex_;
    bool cancelled_ = false;
    std::function<void()> onCancel_;
};

class ProcessLaunching {
  public:
    virtual ~ProcessLaunching() = default;
    // Blocks until the run is over; never throws. A stop request on `stop` cancels the run.
    virtual ProcessExit run(const ProcessInvocation& invocation, ProcessControl& control,
                            std::stop_token stop = {}) = 0;
};

class LinuxProcessLauncher final : public ProcessLaunching {
  public:
    static constexpr std::chrono::milliseconds kKillGrace{200};

    // `clock` stamps the start identity; `sleeper` times the limit and the kill grace.
    LinuxProcessLauncher(const Clock& clock, Sleeper& sleeper) : clock_(clock), sleeper_(sleeper) {}

    ProcessExit run(const ProcessInvocation& invocation, ProcessControl& control,
                    std::stop_token stop = {}) override;

  private:
    const Clock& clock_;
    Sleeper& sleeper_;
};

}  // namespace velnor
