#include "core/diagnostics/session_ledger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "core/platform/json/iso8601.h"
#include "core/platform/storage/atomic_file.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace {

std::mutex& staticsMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<SessionLedger>& sharedLedger() {
    static std::shared_ptr<SessionLedger> ledger;
    return ledger;
}
std::function<void()>& willCloseHook() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace

SessionLedger::SessionLedger(std::filesystem::path directory, DateSource clock, WriteFunction write)
    : directory_(std::move(directory)), clock_(std::move(clock)), write_(std::move(write)) {}

SessionLedger::~SessionLedger() {
    std::lock_guard lock(mutex_);
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

SessionLedger::WriteFunction SessionLedger::defaultWrite() {
    return [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); };
}

std::shared_ptr<SessionLedger> SessionLedger::shared() {
    std::lock_guard lock(staticsMutex());
    return sharedLedger();
}
void SessionLedger::setShared(std::shared_ptr<SessionLedger> ledger) {
    std::lock_guard lock(staticsMutex());
    sharedLedger() = std::move(ledger);
}
void SessionLedger::setWillCloseDescriptor(std::function<void()> hook) {
    std::lock_guard lock(staticsMutex());
    willCloseHook() = std::move(hook);
}

std::function<void()> SessionLedger::wipeRecorder(WipeKind kind) {
    return [kind] {
        if (auto ledger = shared())
            ledger->recordWipe(kind);
    };
}

std::filesystem::path SessionLedger::defaultDirectory(
    const std::filesystem::path& applicationSupport) {
    return applicationSupport / "diagnostics";
}

std::string_view SessionLedger::rawValue(ExitKind kind) {
    switch (kind) {
        case ExitKind::cleanQuit:
            return "clean_quit";
        case ExitKind::lastWindowClosed:
            return "last_window_closed";
        case ExitKind::updateStaged:
            return "update_staged";
        case ExitKind::signedOut:
            return "signed_out";
        case ExitKind::osShutdown:
            return "os_shutdown";
    }
    return "clean_quit";
}
std::string_view SessionLedger::rawValue(WipeKind kind) {
    switch (kind) {
        case WipeKind::persistedStateDeleted:
            return "persisted_state_deleted";
        case WipeKind::quarantineWritten:
            return "quarantine_written";
        case WipeKind::purgeAll:
            return "purge_all";
    }
    return "purge_all";
}
std::string_view SessionLedger::rawValue(CacheRecoveryKind kind) {
    switch (kind) {
        case CacheRecoveryKind::lkgRecovered:
            return "cache_lkg_recovered";
        case CacheRecoveryKind::recoveryRequired:
            return "cache_recovery_required";
        case CacheRecoveryKind::newerVersion:
            return "cache_newer_version";
    }
    return "cache_recovery_required";
}

std::string SessionLedger::sanitized(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            continue;
        if (c == '"')
            out.push_back('\'');
        else if (byte < 0x20)
            out.push_back(' ');
        else
            out.push_back(c);
    }
    return out;
}

std::string SessionLedger::timestamp() const {
    return iso8601::formatWithFraction(clock_());
}

std::string SessionLedger::rotatedFileNameAt(int index) {
    return "sessions." + std::to_string(index) + ".jsonl";
}

namespace {

// What a rotation may replace: nothing, or a ledger an earlier rotation left (a regular file of
// this user's with no other name). rename(2) would drop a link or a second name of a file, and
// the old code's remove() an empty folder; none of those is ours to drop.
bool mayTakeRotated(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1;
}

}  // namespace

SessionLedger::Rotation SessionLedger::rotateIfNeeded(const std::filesystem::path& file) {
    bool due = false;
    try {
        // Only the ledger this user wrote is counted, and a FIFO at its name never blocks.
        const auto opened = openOwnFile(file, std::numeric_limits<std::size_t>::max());
        // Past the size bound the file is rotated unread, so a huge one (damaged, or written
        // with no line breaks) never holds the launch; below it the count stops once it is due.
        due = opened.size > maxBytesBeforeRotation;
        std::size_t lines = 0;
        std::size_t read = 0;
        char buffer[65536];
        while (!due) {
            const ssize_t n = ::read(opened.fd.get(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            lines += static_cast<std::size_t>(std::count(buffer, buffer + n, '\n'));
            read += static_cast<std::size_t>(n);
            due = lines > maxRecordsBeforeRotation || read > maxBytesBeforeRotation;
        }
    } catch (const RegularFileError&) {
        return Rotation::notDue;
    }
    if (!due)
        return Rotation::notDue;
    // rename(2) replaces a file of ours whole and never a folder; what it must not replace is
    // passed over for the next name.
    for (int index = 1; index <= rotatedFileNames; ++index) {
        const auto rotated = file.parent_path() / rotatedFileNameAt(index);
        if (mayTakeRotated(rotated) && ::rename(file.c_str(), rotated.c_str()) == 0)
            return Rotation::rotated;
    }
    return Rotation::noRoom;
}

std::optional<std::string> SessionLedger::begin(const Uuid& sessionID, std::string_view version,
                                                std::string_view build, std::string_view flavor) {
    std::lock_guard lock(mutex_);
    // The application-support folder and the diagnostics in it are this user's alone.
    ensurePrivateFolder(directory_.parent_path());
    if (!ensurePrivateFolder(directory_))
        return std::nullopt;
    const auto file = directory_ / fileName;
    const Rotation rotation = rotateIfNeeded(file);
    // Never through a link, and never a FIFO or device at its name: opening one would wait for a
    // reader for good (and a quit with it), writing one would go elsewhere.
    const int fd = ::open(
        file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return std::nullopt;
    // Only a file of ours with no other name: one another user left here while the folder was
    // open to them, or a second name of another file, would be read (and rewritten) elsewhere,
    // and is never rotated.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        info.st_nlink != 1) {
        ::close(fd);
        return std::nullopt;
    }
    // Due, with no name to rotate it to: its records go, so it never grows past its bounds.
    if (rotation == Rotation::noRoom)
        (void)::ftruncate(fd, 0);
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = fd;
    sessionID_ = sessionID.lowercaseString();
    appendLocked({{"kind", "start"},
                  {"ts", timestamp()},
                  {"version", std::string(version)},
                  {"build", std::string(build)},
                  {"flavor", std::string(flavor)}});
    return sessionID_;
}

std::string SessionLedger::lineLocked(Fields fields) const {
    fields.insert(fields.begin() + 1, {"session_id", sessionID_});
    std::string line = "{\"schema\":" + std::to_string(schemaVersion);
    for (const auto& [key, value] : fields) {
        line += ",\"" + key + "\":";
        if (key == "reason_length")
            line += value;
        else
            line += "\"" + sanitized(value) + "\"";
    }
    line += "}\n";
    return line;
}

void SessionLedger::appendLocked(Fields fields) {
    if (descriptor_ < 0 || fields.empty())
        return;
    std::string line = lineLocked(std::move(fields));
    if (lineLeftOpen_)
        line.insert(line.begin(), '\n');
    // Short writes are completed; a write that fails midway leaves the line open, and the next
    // record closes it first so the damage stays on that one line.
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = write_(descriptor_, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    if (written == line.size())
        lineLeftOpen_ = false;
    else if (written > 0)
        lineLeftOpen_ = true;
}

void SessionLedger::record(Fields fields) {
    std::lock_guard lock(mutex_);
    appendLocked(std::move(fields));
}

void SessionLedger::recordExit(ExitKind kind) {
    record({{"kind", "end"}, {"ts", timestamp()}, {"exit_kind", std::string(rawValue(kind))}});
}

void SessionLedger::recordWipe(WipeKind kind) {
    record({{"kind", "wipe"}, {"ts", timestamp()}, {"wipe", std::string(rawValue(kind))}});
}

void SessionLedger::recordCacheRecovery(CacheRecoveryKind kind) {
    record({{"kind", "cache_recovery"},
            {"ts", timestamp()},
            {"cache_recovery", std::string(rawValue(kind))}});
}

void SessionLedger::recordStagedUpdate(std::string_view version) {
    const auto ts = timestamp();
    {
        std::lock_guard lock(mutex_);
        stagedUpdateSeen_ = true;
    }
    record(
        {{"kind", "staged_update"}, {"ts", ts}, {"staged_update_version", std::string(version)}});
}

void SessionLedger::recordException(std::string_view name, std::optional<std::string_view> reason) {
    const auto ts = timestamp();
    const auto result = CrashMessageClassifier::classify(reason.value_or(""));
    record({{"kind", "exception"},
            {"ts", ts},
            {"exception", std::string(name)},
            {"reason_class", result.label},
            {"reason_length", std::to_string(result.length)}});
}

void SessionLedger::close() {
    std::function<void()> hook;
    {
        std::lock_guard lock(staticsMutex());
        hook = willCloseHook();
    }
    if (hook)
        hook();
    std::lock_guard lock(mutex_);
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
}

bool SessionLedger::hasStagedUpdateThisSession() const {
    std::lock_guard lock(mutex_);
    return stagedUpdateSeen_;
}

std::string SessionLedger::currentSessionID() const {
    std::lock_guard lock(mutex_);
    return sessionID_;
}

std::optional<int> SessionLedger::crashDescriptor() const {
    std::lock_guard lock(mutex_);
    if (descriptor_ < 0)
        return std::nullopt;
    return descriptor_;
}

std::vector<std::uint8_t> SessionLedger::preformattedTrapRecord(std::string_view signalName) const {
    std::lock_guard lock(mutex_);
    const auto line = lineLocked({{"kind", "trap"}, {"signal", std::string(signalName)}});
    return {line.begin(), line.end()};
}

const std::array<std::string_view, 5> CrashMessageClassifier::allowedPrefixes{
    "Fatal error: Unexpectedly found nil while unwrapping an Optional value",
    "Fatal error: Unexpectedly found nil while implicitly unwrapping",
    "Fatal error: Index out of range",
    "Precondition failed",
    "unable to find bundle named",
};

CrashMessageClassifier::Result CrashMessageClassifier::classify(std::string_view message) {
    Result result{"other", text::graphemeCount(message)};
    for (const auto prefix : allowedPrefixes) {
        if (message.starts_with(prefix)) {
            result.label = std::string(prefix);
            break;
        }
    }
    return result;
}

SessionLedgerContents parseSessionLedger(std::string_view text) {
    SessionLedgerContents contents;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const auto line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        auto parsed = Json::parse(line, nullptr, /*allow_exceptions=*/false);
        if (parsed.is_discarded() || !parsed.is_object()) {
            ++contents.skippedLines;
            continue;
        }
        contents.records.push_back(std::move(parsed));
    }
    return contents;
}

SessionLedgerContents readSessionLedger(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return parseSessionLedger(buffer.str());
}

}  // namespace velnor
