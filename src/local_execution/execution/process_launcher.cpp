/*
 * Checks an invocation, spawns it in its own process group and collects its output until it exits.
 * The calling thread polls the pidfd and both pipes, while a Watchdog thread waits for the time
 * limit or a trigger and sends the signals. ProcessControl links other threads to that watchdog
 * through a callback attached for the length of the run. The order at the end is fixed: finish the
 * watchdog, detach the control, reap the child, then choose the category.
 */
#include "local_execution/execution/process_launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <thread>

#include "core/foundation/error.h"
#include "core/platform/text/text.h"

#ifndef P_PIDFD
// The waitid ID type for a pidfd on Linux, defined here for C library headers that lack it.
#define P_PIDFD 3
#endif

namespace velnor {

// ---- ProcessControl -----------------------------------------------------------------------------

// The callback runs under the lock, so `detach` cannot return while it is still running.
void ProcessControl::cancel() {
    std::lock_guard lock(mutex_);
    // A repeated cancel does nothing, so the callback is not run a second time. It runs with the
    // mutex held and must not call back into this object, since the mutex is not recursive.
    if (cancelled_)
        return;
    cancelled_ = true;
    if (onCancel_)
        onCancel_();
}

bool ProcessControl::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void ProcessControl::attach(std::function<void()> onCancel) {
    std::lock_guard lock(mutex_);
    onCancel_ = std::move(onCancel);
    // Storing the callback and testing the flag under one lock leaves no gap for a concurrent
    // cancel: either this test sees it, or cancel finds the callback in place.
    if (cancelled_)
        onCancel_();
}

void ProcessControl::detach() {
    std::lock_guard lock(mutex_);
    // The callback refers to a Watchdog on the stack of run, so it has to be dropped before that
    // object is destroyed.
    onCancel_ = nullptr;
}

// ---- launcher -----------------------------------------------------------------------------------

namespace {

// Sole owner of a file descriptor, where a negative value means none. Declaring the moves rules
// out copies, so no two objects close the same number.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        // The source is emptied before reset runs, so moving an object onto itself finds -1 here,
        // closes nothing and puts the same descriptor back.
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~UniqueFd() { reset(); }
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

  private:
    int fd_ = -1;
};

bool isExecutableFile(const std::filesystem::path& path) {
    const std::string& text = path.native();
    // c_str() would end at an embedded NUL, and the checks below would then look at a different,
    // shorter path.
    if (!path.is_absolute() || text.find('\0') != std::string::npos)
        return false;
    struct stat info {};
    // stat follows symbolic links, so a link to an executable regular file passes. The
    // regular-file test is needed because directories can carry the execute bit too.
    return ::stat(text.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(text.c_str(), X_OK) == 0;
}

bool isDirectory(const std::filesystem::path& path) {
    const std::string& text = path.native();
    if (text.empty() || text.find('\0') != std::string::npos)
        return false;
    struct stat info {};
    return ::stat(text.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::chrono::milliseconds limitToMillis(std::uint64_t nanoseconds) {
    // About 30 years: far enough to mean "no limit", near enough that no clock overflows.
    constexpr std::uint64_t kMax = 1'000'000'000'000;
    // Rounds up, so a limit above zero never shrinks to zero: 1 ns becomes 1 ms and 1,500,000 ns
    // becomes 2 ms. The cap also keeps the cast to a signed value in range.
    const std::uint64_t millis =
        std::min(nanoseconds / 1'000'000 + (nanoseconds % 1'000'000 ? 1 : 0), kMax);
    return std::chrono::milliseconds(static_cast<std::int64_t>(millis));
}

// Length of an incomplete UTF-8 sequence at the end of `bytes` (a cut at the cap), else 0.
std::size_t incompleteTail(std::string_view bytes) {
    const std::size_t n = bytes.size();
    // Three bytes back is enough, as a sequence has at most four bytes and an incomplete one at
    // most three. For a tail of E2 82, 82 is a continuation and E2 at back 2 needs 3, so 2 is
    // returned. With E2 82 AC the lead is at back 3 and needs 3, so the result is 0.
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, n); ++back) {
        const auto c = static_cast<unsigned char>(bytes[n - back]);
        if ((c & 0xC0) == 0x80)
            continue;  // continuation byte: keep looking for the lead
        std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return need > back ? back : 0;
    }
    // Empty input or three continuation bytes in a row end here; nothing is trimmed and the later
    // UTF-8 check judges the bytes.
    return 0;
}

// Signals our child and its group. The child is not reaped while this object can send, so its
// process ID and group ID still name our processes.
class Signaller {
  public:
    Signaller(int pidfd, pid_t pid) : pidfd_(pidfd), pid_(pid) {}
    // The negative ID addresses the whole group, which includes descendants that stayed in it. The
    // pidfd signal reaches the child itself even if it moved to another group.
    void send(int signal) const {
        ::kill(-pid_, signal);
        ::syscall(SYS_pidfd_send_signal, pidfd_, signal, nullptr, 0);
    }

  private:
    int pidfd_;
    pid_t pid_;
};

// Waits for the time limit, a cancellation or a cap overrun, then runs the kill escalation on the
// injected sleeper. `finish()` ends the wait when the child exited first.
class Watchdog {
  public:
    enum class Trigger { none, timeout, cancel, overrun };

    Watchdog(Sleeper& sleeper, Signaller signaller, std::chrono::milliseconds limit)
        : sleeper_(sleeper), signaller_(signaller) {
        // Started in the constructor body, when all the members that watch uses are initialized.
        thread_ = std::jthread([this, limit] { watch(limit); });
    }
    ~Watchdog() { finish(); }

    void trigger(Trigger reason) {
        {
            std::lock_guard lock(mutex_);
            // The first reason wins, so an overrun reported after a timeout does not replace it.
            // The reason is stored before the stop request because watch reads it as soon as its
            // sleep is interrupted.
            if (trigger_ == Trigger::none)
                trigger_ = reason;
        }
        wake_.request_stop();
    }
    // After the child exited: ends a pending wait, or lets a started escalation run to its end.
    void finish() {
        {
            std::lock_guard lock(mutex_);
            exited_ = true;
        }
        wake_.request_stop();
        // run calls finish explicitly and the destructor calls it again; the check makes the
        // second call harmless, as joining twice would throw.
        if (thread_.joinable())
            thread_.join();
    }
    // The answer is settled once finish has joined the thread; before that the limit may still
    // expire.
    bool timedOut() const {
        std::lock_guard lock(mutex_);
        return trigger_ == Trigger::timeout;
    }

  private:
    void watch(std::chrono::milliseconds limit) {
        try {
            // A sleep that runs its full length means the limit passed. An interrupted one throws
            // CancelledError, and trigger_ then tells a requested kill from a plain exit of the
            // child.
            sleeper_.sleep(limit, wake_.get_token());
            std::lock_guard lock(mutex_);
            if (trigger_ == Trigger::none)
                trigger_ = Trigger::timeout;
        } catch (const CancelledError&) {
            std::lock_guard lock(mutex_);
            if (trigger_ == Trigger::none)
                return;  // the child exited on its own
        }
        signaller_.send(SIGTERM);
        try {
            // The empty stop token keeps finish from shortening the grace. Even if the child exits
            // on SIGTERM, the wait runs on and SIGKILL still goes to the group, ending members
            // that ignored the first signal.
            sleeper_.sleep(LinuxProcessLauncher::kKillGrace, std::stop_token{});
        } catch (const CancelledError&) {
        }
        signaller_.send(SIGKILL);
    }

    Sleeper& sleeper_;
    Signaller signaller_;
    mutable std::mutex mutex_;
    Trigger trigger_ = Trigger::none;
    bool exited_ = false;
    std::stop_source wake_;
    std::jthread thread_;
};

// One output pipe with its capped copy. The size of bytes never exceeds limit, so the subtraction
// in read cannot wrap below zero.
struct Capture {
    UniqueFd fd;
    std::string bytes;
    std::size_t limit = 0;
    bool truncated = false;

    // Reads what is there; false at end of file.
    bool read() {
        // Loops until the pipe is empty, so the descriptor must be non-blocking; run sets that
        // before its first call.
        std::array<char, 65536> buffer;
        for (;;) {
            const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
            if (got > 0) {
                const std::size_t room = limit - bytes.size();
                const auto take = std::min(room, static_cast<std::size_t>(got));
                bytes.append(buffer.data(), take);
                // Reaching the cap is enough: the tool is stopped there, whatever it had left.
                if (bytes.size() >= limit)
                    truncated = true;
                // Reading goes on past the cap with the surplus discarded. With a limit of 10, 8
                // bytes held and 5 arriving, 2 are kept and truncated is set.
                continue;
            }
            if (got == 0)
                return false;
            if (errno == EINTR)
                continue;
            // An empty pipe that is still open returns true so polling continues; other errors
            // count as end of file.
            return errno == EAGAIN || errno == EWOULDBLOCK ? true : false;
        }
    }
};

std::vector<std::string> environmentBlock(const std::map<std::string, std::string>& environment) {
    std::vector<std::string> block;
    for (const auto& [name, value] : environment)
        block.push_back(name + "=" + value);
    return block;
}

}  // namespace

ProcessExit LinuxProcessLauncher::run(const ProcessInvocation& invocation, ProcessControl& control,
                                      std::stop_token stop) {
    if (!isExecutableFile(invocation.executable))
        return ProcessExit::refused(ProcessExitCategory::invalidExecutable);
    if (!isDirectory(invocation.currentDirectory))
        return ProcessExit::refused(ProcessExitCategory::invalidCwd);
    // An argument holding NUL cannot be passed whole; cutting it would change what it says.
    for (const auto& argument : invocation.arguments)
        if (argument.find('\0') != std::string::npos)
            return ProcessExit::refused(ProcessExitCategory::spawnFailed);

    int outPipe[2];
    int errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
        return ProcessExit::refused(ProcessExitCategory::spawnFailed);
    Capture out{UniqueFd(outPipe[0]), {}, invocation.stdoutByteLimit};
    // Each descriptor gets an owner at once, so the early return after a failed second pipe2
    // closes the first pair.
    UniqueFd outWrite(outPipe[1]);
    if (::pipe2(errPipe, O_CLOEXEC) != 0)
        return ProcessExit::refused(ProcessExitCategory::spawnFailed);
    Capture err{UniqueFd(errPipe[0]), {}, invocation.stderrByteLimit};
    UniqueFd errWrite(errPipe[1]);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The actions run in the order added. The pipe ends must be copied to 1 and 2 before
    // everything from 3 up is closed, and the copies made by dup2 do not carry the close-on-exec
    // flag.
    posix_spawn_file_actions_adddup2(&actions, outWrite.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, errWrite.get(), 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawn_file_actions_addchdir_np(&actions, invocation.currentDirectory.c_str());
    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    // A child inherits the blocked signals of the thread that spawns it, and ignored signals stay
    // ignored across exec. Clearing both keeps SIGTERM effective whatever this process has set.
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &allSignals);
    // Zero makes the child the leader of a new group whose ID equals its pid, which is what lets
    // Signaller address the group as -pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argumentStrings{invocation.executable.native()};
    argumentStrings.insert(argumentStrings.end(), invocation.arguments.begin(),
                           invocation.arguments.end());
    // These pointers refer into argumentStrings, which must stay unchanged until posix_spawn
    // returns. The same holds for envp and environmentStrings.
    std::vector<char*> argv;
    for (auto& argument : argumentStrings)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    auto environmentStrings = environmentBlock(sanitizedEnvironment(invocation.environment));
    std::vector<char*> envp;
    for (auto& entry : environmentStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, invocation.executable.c_str(), &actions, &attributes,
                                      argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The write ends held here must be closed, or the pipes would never report end of file after
    // the last writer in the child's group is gone.
    outWrite.reset();
    errWrite.reset();
    if (spawned != 0)
        return ProcessExit::refused(ProcessExitCategory::spawnFailed);

    // Unreaped, the child's ID cannot be reused, so the pidfd opened now names it.
    UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    // Without a pidfd the run cannot be supervised, so the child is killed and reaped on the spot
    // and leaves no zombie.
    if (pidfd.get() < 0) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return ProcessExit::refused(ProcessExitCategory::spawnFailed);
    }

    ProcessStartIdentity identity{static_cast<std::int32_t>(pid), clock_.now(),
                                  invocation.executable};
    // Declared after pidfd, so it is destroyed first and its thread has ended before the
    // descriptor it signals through is closed.
    Watchdog watchdog(sleeper_, Signaller(pidfd.get(), pid),
                      limitToMillis(invocation.timeoutNanoseconds));
    control.attach([&watchdog] { watchdog.trigger(Watchdog::Trigger::cancel); });
    // Runs at once if stop was already requested, so such a run still spawns the child and then
    // ends it as cancelled.
    std::stop_callback onStop(stop, [&control] { control.cancel(); });

    ::fcntl(out.fd.get(), F_SETFL, O_NONBLOCK);
    ::fcntl(err.fd.get(), F_SETFL, O_NONBLOCK);
    bool outOpen = true;
    bool errOpen = true;
    bool overran = false;
    for (;;) {
        // poll skips negative descriptors. A finished pipe is passed as -1, otherwise its hang-up
        // would wake every call and spin the loop.
        std::array<pollfd, 3> fds{pollfd{pidfd.get(), POLLIN, 0},
                                  pollfd{outOpen ? out.fd.get() : -1, POLLIN, 0},
                                  pollfd{errOpen ? err.fd.get() : -1, POLLIN, 0}};
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (outOpen && fds[1].revents)
            outOpen = out.read();
        if (errOpen && fds[2].revents)
            errOpen = err.read();
        if (!overran && (out.truncated || err.truncated)) {
            overran = true;
            watchdog.trigger(Watchdog::Trigger::overrun);
        }
        if (fds[0].revents)
            break;  // the child exited
    }
    // Everything the child wrote before exiting is in the pipes; a grandchild that keeps them
    // open does not hold the run.
    if (outOpen)
        out.read();
    if (errOpen)
        err.read();

    // The watchdog must be done before waitid reaps the child, because its signals rely on the pid
    // still being held.
    watchdog.finish();
    control.detach();
    siginfo_t info{};
    int status = 0;
    // For a child ended by a signal, si_status is the signal number: SIGKILL, 9, gives 137 and
    // SIGTERM, 15, gives 143.
    if (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd.get()), &info, WEXITED) ==
        0)
        status = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;

    ProcessExit result;
    result.status = status;
    result.truncatedStdout = out.truncated;
    result.truncatedStderr = err.truncated;
    // A cap may cut a character in half; that cut is ours, not the tool's.
    if (out.truncated)
        out.bytes.resize(out.bytes.size() - incompleteTail(out.bytes));
    if (err.truncated)
        err.bytes.resize(err.bytes.size() - incompleteTail(err.bytes));
    result.startIdentity = identity;
    // Order matters, since a killed child also has a status and perhaps broken text. Cancellation
    // outranks a timeout, and both outrank invalid UTF-8. An overrun has no category: a child
    // ended by SIGTERM at the cap reports exitedNonZero with its truncated flag set.
    if (control.isCancelled()) {
        result.category = ProcessExitCategory::cancelled;
    } else if (watchdog.timedOut()) {
        result.category = ProcessExitCategory::timedOut;
    } else if (!text::isValidUtf8(out.bytes) || !text::isValidUtf8(err.bytes)) {
        result.category = ProcessExitCategory::invalidUTF8;
        result.utf8Valid = false;
    } else {
        result.category =
            status == 0 ? ProcessExitCategory::exitedZero : ProcessExitCategory::exitedNonZero;
    }
    result.stdoutBytes = std::move(out.bytes);
    result.stderrBytes = std::move(err.bytes);
    return result;
}

}  // namespace velnor
