/*
 * Reads and replaces a whole file, and moves unreadable contents aside before anything is written
 * in their place. A failed read goes through setAside(), which raises writesHeld_ when the old
 * file has to stay where it is, and writeStamped() checks that flag before it replaces anything.
 * The flag belongs to one object and no lock is taken here, so callers must serialise their use of
 * it. The date helpers convert between timestamps and the stored seconds.
 */
#include "core/services/people/json_list_file.h"

#include <cmath>

#include "core/foundation/log.h"
#include "core/platform/json/iso8601.h"
#include "core/platform/storage/atomic_file.h"
#include "core/platform/storage/regular_file.h"

namespace velnor {

namespace {

constexpr std::int64_t kReferenceDateMillis = 978307200000;  // 2001-01-01T00:00:00Z

}  // namespace

std::string unreadableLabel() {
    std::string stamp = iso8601::format(
        std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()));
    std::erase(stamp, '-');
    std::erase(stamp, ':');
    return "unreadable-" + stamp;
}

std::optional<std::string> JsonListFile::read() {
    try {
        auto text = readOwnFile(path_, maxBytes_);
        writesHeld_ = false;
        return text;
    } catch (const RegularFileError& e) {
        // With no file there is nothing left to protect, so a hold from an earlier failed read
        // ends here.
        if (e.kind() == RegularFileErrorKind::missing) {
            writesHeld_ = false;
            return std::nullopt;
        }
        setAside(e.detail());
        return std::nullopt;
    }
}

void JsonListFile::setAside(std::string_view why) {
    // In a folder that is refused nothing is moved, and nothing written over it.
    if (const auto refusal = folderTrustRefusal(path_.parent_path())) {
        writesHeld_ = true;
        log::error(logChannel_, "{} could not be read ({}); not using it: {}",
                   path_.filename().string(), why, *refusal);
        return;
    }
    try {
        const auto aside = moveAside(path_, unreadableLabel());
        writesHeld_ = false;
        log::warning(logChannel_, "{} could not be read ({}); kept as {} and started afresh",
                     path_.filename().string(), why, aside.filename().string());
    } catch (const FileError& e) {
        writesHeld_ = true;
        log::error(logChannel_,
                   "{} could not be read ({}) nor moved aside ({}); not writing over it",
                   path_.filename().string(), why, e.detail());
    }
}

bool JsonListFile::write(const std::string& bytes) {
    return writeStamped(bytes).has_value();
}

std::optional<FileStamp> JsonListFile::writeStamped(const std::string& bytes) {
    // A folder that is refused gets nothing, not even a file moved aside.
    try {
        createPrivateDirectories(path_.parent_path());
    } catch (const FileError& e) {
        log::warning(logChannel_, "{} was not saved: {}", path_.filename().string(), e.detail());
        return std::nullopt;
    }
    if (writesHeld_) {
        std::error_code ec;
        // The status is taken without following links, so a dangling link still counts as a file
        // in place. Only a path that is really gone lifts the hold directly; otherwise the move is
        // tried again, and the write goes on only if that succeeds.
        if (std::filesystem::symlink_status(path_, ec).type() ==
            std::filesystem::file_type::not_found) {
            writesHeld_ = false;
        } else {
            setAside("still unreadable");
            if (writesHeld_)
                return std::nullopt;
        }
    }
    try {
        return writeFileAtomically(path_, asBytes(bytes), 0600, *fileSystem_);
    } catch (const FileError& e) {
        log::warning(logChannel_, "{} was not saved: {}", path_.filename().string(), e.detail());
        return std::nullopt;
    }
}

double storedSeconds(Timestamp t) {
    // Half a second past the reference second, 978307201500 ms, is stored as 1.5.
    return static_cast<double>(millisSinceEpoch(t) - kReferenceDateMillis) / 1000.0;
}

Timestamp requiredStoredDate(const JsonValue& record, std::string_view key) {
    const double seconds = required<double>(record, key);
    // Rounding comes before the cast, which would cut a product such as 1499.9999 down to 1499 and
    // lose a millisecond.
    const double millis = std::round(seconds * 1000.0) + static_cast<double>(kReferenceDateMillis);
    // Checked while still a double, because converting NaN or a value too large for the integer
    // type is undefined behaviour.
    if (!std::isfinite(millis) || millis < static_cast<double>(iso8601::kEarliestMillis) ||
        millis > static_cast<double>(iso8601::kLatestMillis))
        throw DecodingError(std::string(key) + ": date out of range");
    return timestampFromMillis(static_cast<std::int64_t>(millis));
}

// An absent key and an explicit null both mean no date, but a value that is present and malformed
// still throws.
std::optional<Timestamp> optionalStoredDate(const JsonValue& record, std::string_view key) {
    const auto found = record.find(key);
    if (!found || found->isNull())
        return std::nullopt;
    return requiredStoredDate(record, key);
}

}  // namespace velnor
