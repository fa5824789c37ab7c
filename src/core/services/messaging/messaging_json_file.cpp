#include "core/services/messaging/messaging_json_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "core/foundation/log.h"
#include "core/platform/json/iso8601.h"
#include "core/platform/storage/atomic_file.h"
#include "core/platform/storage/file_descriptor.h"
#include "core/platform/storage/regular_file.h"

namespace velnor {

void CancellableMutex::lock(std::stop_token stop) {
    std::unique_lock guard(mutex_);
    if (!released_.wait(guard, stop, [this] { return !held_; }))
        throw CancelledError();
    held_ = true;
}

void CancellableMutex::unlock() {
    {
        std::lock_guard guard(mutex_);
        held_ = false;
    }
    // Every waiter re-checks: one woken just as its own stop arrives must not swallow the turn.
    released_.notify_all();
}

std::shared_ptr<MessagingJsonFile> MessagingJsonFile::at(const std::filesystem::path& path) {
    static std::mutex registryMutex;
    static std::map<std::filesystem::path, std::weak_ptr<MessagingJsonFile>> files;
    std::error_code ec;
    auto key = std::filesystem::absolute(path, ec);
    if (ec)
        key = path;
    key = key.lexically_normal();
    std::lock_guard guard(registryMutex);
    if (auto file = files[key].lock())
        return file;
    std::erase_if(files, [](const auto& entry) { return entry.second.expired(); });
    auto file = std::make_shared<MessagingJsonFile>(key);
    files[key] = file;
    return file;
}

std::optional<MessagingJsonFile::Identity> MessagingJsonFile::identityLocked() const {
    struct stat info {};
    if (::stat(file_.path().c_str(), &info) != 0)
        return std::nullopt;
    return Identity{
        static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
        static_cast<std::int64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
        static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

MessagingJsonFile::~MessagingJsonFile() {
    if (intentFd_ >= 0)
        ::close(intentFd_);
}

namespace {

// "<before> <after>\n", each length in 20 digits: one size, so each record replaces the last.
constexpr std::size_t kIntentBytes = 42;
// How far past an append its record reaches: the appends after it that still end within the
// record need none of their own, so most appends flush the file alone.
constexpr std::uint64_t kIntentReach = std::uint64_t{1} << 20;

bool isJsonText(std::string_view text) {
    try {
        (void)JsonDocument::parse(text);
        return true;
    } catch (const DecodingError&) {
        return false;
    }
}

// Not flushed: a record left standing over a file that reads is ignored.
void clearIntent(int fd) {
    char none[kIntentBytes + 1];
    std::snprintf(none, sizeof none, "%020d %020d\n", 0, 0);
    (void)!::pwrite(fd, none, kIntentBytes, 0);
}

[[noreturn]] void failStep(const std::filesystem::path& path, const char* step, int error) {
    throw FileError(FileErrorKind::write, path, std::string(step) + ": " + std::strerror(error));
}

}  // namespace

std::filesystem::path MessagingJsonFile::intentPath() const {
    auto path = file_.path();
    path += ".append";
    return path;
}

void MessagingJsonFile::writeIntentLocked(std::uint64_t before, std::uint64_t after) {
    const auto path = intentPath();
    if (intentFd_ < 0) {
        intentFd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (intentFd_ < 0)
            failStep(path, "open", errno);
        // The record is of no use unless a crash finds the file.
        if (fileSystem_.syncFolder(path.parent_path()) != 0) {
            const int error = errno;
            ::close(std::exchange(intentFd_, -1));
            failStep(path, "fsync folder", error);
        }
    }
    char record[kIntentBytes + 1];
    std::snprintf(record, sizeof record, "%020llu %020llu\n",
                  static_cast<unsigned long long>(before), static_cast<unsigned long long>(after));
    writeAllAt(intentFd_, 0, std::string_view(record, kIntentBytes), path, fileSystem_);
    if (fileSystem_.syncData(intentFd_) != 0)
        failStep(path, "fsync", errno);
}

void MessagingJsonFile::appendInPlaceLocked(const std::string& tail) {
    const auto size = static_cast<std::uint64_t>(lastAppended_->size);
    const std::uint64_t end = size - 1 + tail.size();
    lastAppended_.reset();
    try {
        if (!intent_ || intent_->first > size || intent_->second < end) {
            intent_.reset();
            const std::uint64_t reach =
                end + std::max<std::uint64_t>(kIntentReach, 4 * tail.size());
            writeIntentLocked(size, reach);
            intent_ = {size, reach};
        }
        FileDescriptor fd(::open(file_.path().c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
        if (fd.get() < 0)
            failStep(file_.path(), "open", errno);
        try {
            writeAllAt(fd.get(), size - 1, tail, file_.path(), fileSystem_);
            if (fileSystem_.syncData(fd.get()) != 0)
                failStep(file_.path(), "fsync", errno);
        } catch (const FileError&) {
            // The closing bracket and the length back as they were (no new block is needed);
            // should this fail too, the record undoes it at the next read.
            if (::ftruncate(fd.get(), static_cast<off_t>(size)) == 0 &&
                ::pwrite(fd.get(), "]", 1, static_cast<off_t>(size - 1)) == 1 &&
                ::fdatasync(fd.get()) == 0) {
                clearIntent(intentFd_);
                intent_.reset();
            }
            throw;
        }
        // The record stands for the appends after this one that end within its reach.
        lastAppended_ = identityLocked();
    } catch (const FileError& e) {
        log::warning("messaging", "{} was not saved: {}", file_.path().filename().string(),
                     e.detail());
    }
}

void MessagingJsonFile::undoInterruptedAppendLocked() {
    const auto path = intentPath();
    std::optional<std::string> record;
    try {
        record = readFileIfPresent(path, kIntentBytes);
    } catch (const FileError&) {
    }
    if (!record || record->size() != kIntentBytes)
        return;
    std::uint64_t before = 0, after = 0;
    const char* end = record->data() + record->size();
    const auto first = std::from_chars(record->data(), end, before);
    if (first.ec != std::errc() || first.ptr == end ||
        std::from_chars(first.ptr + 1, end, after).ec != std::errc() || before < 2)
        return;
    intent_.reset();
    auto text = file_.read();
    if (text && text->size() >= before && text->size() <= after && !isJsonText(*text)) {
        // The append in flight began at or after `before - 1`, where the closing bracket stood:
        // the longest prefix from there that closes into JSON, after an element or at that
        // bracket, keeps every element written before that append.
        std::optional<std::string> whole;
        for (std::size_t kept = text->size(); kept >= before - 1 && !whole; --kept) {
            if (kept != before - 1 && (*text)[kept - 1] != '}')
                continue;
            std::string candidate = text->substr(0, kept) + "]";
            if (isJsonText(candidate))
                whole = std::move(candidate);
        }
        if (whole && file_.write(*whole))
            log::warning("messaging", "{}: an append cut short by a crash was undone",
                         file_.path().filename().string());
    }
    if (intentFd_ >= 0) {
        clearIntent(intentFd_);
    } else if (const FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
               fd.get() >= 0) {
        clearIntent(fd.get());
    }
}

std::optional<std::filesystem::path> messagingFilePath(std::string_view name) {
    try {
        return messagingFilePath(AppPaths::fromEnvironment(), name);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

std::filesystem::path messagingFilePath(const AppPaths& paths, std::string_view name) {
    return paths.applicationSupportFolder() / std::string(name);
}

// The same stored form as the people files.
double referenceDateSeconds(Timestamp t) {
    return storedSeconds(t);
}

Timestamp requiredReferenceDate(const JsonValue& record, std::string_view key) {
    return requiredStoredDate(record, key);
}

std::optional<Timestamp> optionalReferenceDate(const JsonValue& record, std::string_view key) {
    return optionalStoredDate(record, key);
}

}  // namespace velnor
