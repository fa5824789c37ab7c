#pragma once

// Records a fatal signal before the process dies: a trap line in the session ledger, and a crash
// report with the faulting thread's backtrace in the diagnostics folder, which the next launch's
// harvester stages. A signal handler may only call async-signal-safe functions, so every line,
// path and table is prepared at installation; the handler only opens, writes, closes and raises
// the signal again with its default action, so the process ends as it otherwise would have.

#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace velnor {

class SessionLedger;

namespace CrashSignals {

// In the order the handlers are installed.
inline constexpr std::pair<int, std::string_view> handledSignals[] = {{SIGILL, "SIGILL"},
                                                                      {SIGTRAP, "SIGTRAP"},
                                                                      {SIGABRT, "SIGABRT"},
                                                                      {SIGSEGV, "SIGSEGV"},
                                                                      {SIGBUS, "SIGBUS"}};

// Prepares the trap lines of `ledger` and the report file of this process in `reportsFolder`,
// and installs the handlers. Once per process; nothing when the ledger is not open (a later call
// may still install). `build` goes into the report.
void install(SessionLedger& ledger, const std::filesystem::path& reportsFolder,
             std::string_view build);
// The ledger is about to close its descriptor: from now on the handlers write no trap line (the
// crash report is still written).
void detach();
bool isInstalled();

// The report file name this process would write ("Velnor-<session>-<pid>.ips").
std::string reportFileName(std::string_view sessionID, long pid);

}  // namespace CrashSignals
}  // namespace velnor
