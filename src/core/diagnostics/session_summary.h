#pragma once

// The reading side of the session ledger: the records of a ledger file, one summary per session,
// and how each session ended. Pure functions over the bytes of a file; nothing here does I/O.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/enum_names.h"

namespace velnor {

// One line of a ledger file, as far as it is read back.
struct SessionLedgerRecord {
    int schema = 1;
    std::string kind;
    std::string sessionID;
    std::optional<std::string> timestamp;
    std::optional<std::string> version;
    std::optional<std::string> build;
    std::optional<std::string> flavor;
    std::optional<std::string> exitKind;
    std::optional<std::string> wipe;
    std::optional<std::string> cacheRecovery;
    std::optional<std::string> stagedUpdateVersion;
    std::optional<std::string> signalName;
    std::optional<std::string> exceptionName;

    bool operator==(const SessionLedgerRecord&) const = default;
};

// Everything the records of one session say about it.
struct SessionSummary {
    std::string id;
    std::optional<std::string> tsStart;
    std::optional<std::string> tsEnd;
    std::optional<std::string> exitKind;
    std::optional<std::string> version;
    std::optional<std::string> flavor;
    std::vector<std::string> wipes;
    std::vector<std::string> cacheRecoveries;
    bool trapped = false;  // a trap or an uncaught exception was recorded
    std::optional<std::string> stagedUpdateVersion;

    bool operator==(const SessionSummary&) const = default;
};

// How a session ended.
enum class SessionClassification {
    cleanQuit,
    lastWindowClosed,
    updateStaged,
    signedOut,
    osShutdown,
    updateStagedInferred,
    termination,
    uncleanExit,
    open,
};

constexpr auto enumNames(SessionClassification) {
    using C = SessionClassification;
    return std::array{std::pair{C::cleanQuit, "clean_quit"},
                      std::pair{C::lastWindowClosed, "last_window_closed"},
                      std::pair{C::updateStaged, "update_staged"},
                      std::pair{C::signedOut, "signed_out"},
                      std::pair{C::osShutdown, "os_shutdown"},
                      std::pair{C::updateStagedInferred, "update_staged_inferred"},
                      std::pair{C::termination, "termination"},
                      std::pair{C::uncleanExit, "unclean_exit"},
                      std::pair{C::open, "open"}};
}

namespace SessionLedgerReader {

// The records of a ledger file in file order. Bytes that are not UTF-8 give none; a line that is
// not a schema-1 object with a text "kind" and "session_id" is skipped.
std::vector<SessionLedgerRecord> parseRecords(std::string_view bytes);
// One summary per session, in the order of each session's first record.
std::vector<SessionSummary> summarize(const std::vector<SessionLedgerRecord>& records);
// How the session ended; `successorVersion` is the version of the session that followed it.
SessionClassification classify(const SessionSummary& summary,
                               const std::optional<std::string>& successorVersion);
// Dotted versions compared piece by piece as numbers (a piece that is no number counts as 0, a
// missing one as 0).
bool isVersionStrictlyHigher(std::string_view version, std::string_view than);

}  // namespace SessionLedgerReader

}  // namespace velnor
