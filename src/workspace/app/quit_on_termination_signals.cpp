/*
 * Carries a termination signal through a non-blocking pipe into the Qt event loop, which then
 * quits the application. The constructor readies the pipe and its notifier before installing the
 * handlers; the destructor starts by removing the handlers.
 */
#include "workspace/app/quit_on_termination_signals.h"

#include "workspace/app/application_quit.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <system_error>

namespace velnor {

namespace {

constexpr std::array kSignals = {SIGTERM, SIGINT, SIGHUP};

// Written only by the handler; the write end of the pipe.
volatile sig_atomic_t gWriteFd = -1;

extern "C" void onTerminationSignal(int) {
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(gWriteFd, &byte, 1);
    errno = savedErrno;
}

}  // namespace

QuitOnTerminationSignals::QuitOnTerminationSignals() {
    // O_NONBLOCK ends the read loop below once the pipe is empty, and keeps the handler from
    // blocking on a full one.
    if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    gWriteFd = fds_[1];
    notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [fd = fds_[0]] {
        char buffer[16];
        // Unread bytes would make the notifier fire again; signals that arrive together share one
        // quit.
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
        quitApplication();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

QuitOnTerminationSignals::~QuitOnTerminationSignals() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
    notifier_.reset();
    gWriteFd = -1;
    ::close(fds_[0]);
    ::close(fds_[1]);
}

}  // namespace velnor
