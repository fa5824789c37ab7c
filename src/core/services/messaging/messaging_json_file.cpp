#include "core/services/messaging/messaging_json_file.h"

#include <cmath>
#include <map>

#include "core/foundation/log.h"
#include "core/platform/json/iso8601.h"
#include "core/platform/storage/atomic_file.h"
#include "core/platform/storage/regular_file.h"

namespace velnor {

namespace {

constexpr std::int64_t kReferenceDateMillis = 978307200000;  // 2001-01-01T00:00:00Z

std::string datedLabel() {
    std::string stamp = iso8601::format(
        std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()));
    std::erase(stamp, '-');
    std::erase(stamp, ':');
    return "unreadable-" + stamp;
}

}  // namespace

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

std::optional<std::string> MessagingJsonFile::readLocked() {
    try {
        auto text = readRegularFile(path_, kMaxFileBytes);
        writesHeld_ = false;
        return text;
    } catch (const RegularFileError& e) {
        if (e.kind() == RegularFileErrorKind::missing) {
            writesHeld_ = false;
            return std::nullopt;
        }
        setAsideLocked(e.detail());
        return std::nullopt;
    }
}

void MessagingJsonFile::setAsideLocked(std::string_view why) {
    try {
        const auto aside = moveAside(path_, datedLabel());
        writesHeld_ = false;
        log::warning("messaging", "{} could not be read ({}); kept as {} and started afresh",
                     path_.filename().string(), why, aside.filename().string());
    } catch (const FileError& e) {
        writesHeld_ = true;
        log::error("messaging",
                   "{} could not be read ({}) nor moved aside ({}); not writing over it",
                   path_.filename().string(), why, e.detail());
    }
}

void MessagingJsonFile::writeLocked(const std::string& bytes) {
    if (writesHeld_) {
        std::error_code ec;
        if (std::filesystem::symlink_status(path_, ec).type() ==
            std::filesystem::file_type::not_found) {
            writesHeld_ = false;
        } else {
            setAsideLocked("still unreadable");
            if (writesHeld_)
                return;
        }
    }
    try {
        createPrivateDirectories(path_.parent_path());
        writeFileAtomically(path_, asBytes(bytes), 0600);
    } catch (const FileError& e) {
        log::warning("messaging", "{} was not saved: {}", path_.filename().string(), e.detail());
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

double referenceDateSeconds(Timestamp t) {
    return static_cast<double>(millisSinceEpoch(t) - kReferenceDateMillis) / 1000.0;
}

Timestamp requiredReferenceDate(const JsonValue& record, std::string_view key) {
    const double seconds = required<double>(record, key);
    const double millis = std::round(seconds * 1000.0) + static_cast<double>(kReferenceDateMillis);
    if (!std::isfinite(millis) || millis < static_cast<double>(iso8601::kEarliestMillis) ||
        millis > static_cast<double>(iso8601::kLatestMillis))
        throw DecodingError(std::string(key) + ": date out of range");
    return timestampFromMillis(static_cast<std::int64_t>(millis));
}

std::optional<Timestamp> optionalReferenceDate(const JsonValue& record, std::string_view key) {
    const auto found = record.find(key);
    if (!found || found->isNull())
        return std::nullopt;
    return requiredReferenceDate(record, key);
}

}  // namespace velnor
