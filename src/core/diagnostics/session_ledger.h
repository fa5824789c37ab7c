#pragma once

// The diagnostic record of application sessions on this machine: one JSON object per line in
// "sessions.jsonl" in the diagnostics folder. Each record is one complete line written through a
// descriptor that stays open in append mode, so a crash loses nothing already recorded. Nothing in
// it leaves the machine, and it never reports an error: diagnostics must not disturb the
// application. Record operations may be called from any thread.

#include <sys/types.h>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_support.h"

namespace velnor {

class SessionLedger {
  public:
    enum class ExitKind { cleanQuit, lastWindowClosed, updateStaged, signedOut, osShutdown };
    enum class WipeKind { persistedStateDeleted, quarantineWritten, purgeAll };
    enum class CacheRecoveryKind { lkgRecovered, recoveryRequired, newerVersion };

    static constexpr int schemaVersion = 1;
    static constexpr const char* fileName = "sessions.jsonl";
    static constexpr const char* rotatedFileName = "sessions.1.jsonl";
    // The names a rotated ledger may take, "sessions.1.jsonl" first: a name that holds anything
    // but a ledger of ours (a folder, a link, a FIFO, a file another user owns or one with other
    // names) is left as it is and passed over. With every one of them taken so, the ledger is
    // emptied in place instead, so it stays bounded all the same.
    static constexpr int rotatedFileNames = 3;
    static std::string rotatedFileNameAt(int index);  // 1-based
    static constexpr std::size_t maxRecordsBeforeRotation = 200;
    // A file larger than this is rotated by its size, unread: its records, each a line of a few
    // hundred bytes, never fill it, so it is damaged or was written by something else.
    static constexpr std::size_t maxBytesBeforeRotation = std::size_t{1} << 20;

    using DateSource = std::function<Timestamp()>;
    // write(2)'s shape; replaceable so tests can make writes short or fail.
    using WriteFunction = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

    // Closed: touches no file until begin().
    SessionLedger(std::filesystem::path directory, DateSource clock,
                  WriteFunction write = defaultWrite());
    ~SessionLedger();
    SessionLedger(const SessionLedger&) = delete;
    SessionLedger& operator=(const SessionLedger&) = delete;

    // The process-wide ledger, set by the application shell after begin(); while absent nothing
    // is recorded.
    static std::shared_ptr<SessionLedger> shared();
    static void setShared(std::shared_ptr<SessionLedger> ledger);
    // Called by close() before the descriptor closes (the crash handlers detach from it).
    static void setWillCloseDescriptor(std::function<void()> hook);

    // "diagnostics" inside the application's support folder.
    static std::filesystem::path defaultDirectory(const std::filesystem::path& applicationSupport);

    // Opens the file (rotating it first when due) and appends the start record. The lower-cased
    // session identifier, or nothing when the folder or the file cannot be opened.
    std::optional<std::string> begin(const Uuid& sessionID, std::string_view version,
                                     std::string_view build, std::string_view flavor);
    void recordExit(ExitKind kind);
    void recordWipe(WipeKind kind);
    void recordCacheRecovery(CacheRecoveryKind kind);
    void recordStagedUpdate(std::string_view version);
    void recordException(std::string_view name, std::optional<std::string_view> reason);
    // Later records are dropped; the ledger is never reopened.
    void close();

    bool hasStagedUpdateThisSession() const;
    std::string currentSessionID() const;
    std::optional<int> crashDescriptor() const;
    // The complete trap line of this session, prepared ahead for a signal handler.
    std::vector<std::uint8_t> preformattedTrapRecord(std::string_view signalName) const;

    static std::string_view rawValue(ExitKind kind);
    static std::string_view rawValue(WipeKind kind);
    static std::string_view rawValue(CacheRecoveryKind kind);
    // Backslashes removed, double quotes made apostrophes, C0 controls made spaces.
    static std::string sanitized(std::string_view value);

    static WriteFunction defaultWrite();

    // A recorder of one wipe through the shared ledger, for the cache factory (purgeAll) and the
    // legacy quarantine (quarantineWritten); records nothing while no ledger is shared.
    static std::function<void()> wipeRecorder(WipeKind kind);

  private:
    using Fields = std::vector<std::pair<std::string, std::string>>;
    std::string timestamp() const;
    std::string lineLocked(Fields fields) const;
    void appendLocked(Fields fields);
    void record(Fields fields);
    enum class Rotation { notDue, rotated, noRoom };
    static Rotation rotateIfNeeded(const std::filesystem::path& file);

    std::filesystem::path directory_;
    DateSource clock_;
    WriteFunction write_;
    mutable std::mutex mutex_;
    int descriptor_ = -1;
    std::string sessionID_;
    bool stagedUpdateSeen_ = false;
    // A write stopped midway: the next record starts on a new line, so only that one is damaged.
    bool lineLeftOpen_ = false;
};

// Reduces a runtime failure message to a short class label, so no message text is stored.
namespace CrashMessageClassifier {
struct Result {
    std::string label;
    std::size_t length = 0;  // in user-perceived characters
    bool operator==(const Result&) const = default;
};
extern const std::array<std::string_view, 5> allowedPrefixes;
Result classify(std::string_view message);
}  // namespace CrashMessageClassifier

// Reads the records of a ledger file back. A damaged line (half a record left by a write that
// failed midway) is skipped; every whole line around it is kept.
struct SessionLedgerContents {
    std::vector<Json> records;
    std::size_t skippedLines = 0;
};
SessionLedgerContents readSessionLedger(const std::filesystem::path& file);
SessionLedgerContents parseSessionLedger(std::string_view text);

}  // namespace velnor
