#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/platform/concurrency/clock.h"
#include "core/platform/storage/atomic_file.h"

namespace velnor {

// Answers read from the user and group databases, one per group number, remembered while the
// files behind them (/etc/passwd, /etc/group) stay as they were: the same device, inode, size,
// modification time and change time, each to the nanosecond. The change time is there for a
// rewrite in place to the same size whose modification time is put back (cp -p, rsync --inplace
// -t): nobody can set it back. Reading the databases whole costs milliseconds at tens of
// thousands of users, and a walk over a folder asks for each folder on the way.
//
// An answer is kept only while it can be told stale: never when a file is missing, and never
// from a file changed less than kSettledSeconds before it was looked at, by the later of its
// modification and change times (a file rewritten in place within one tick of the file system's
// clock keeps its stamp). Entries served by other
// sources (LDAP, sssd, systemd-userdb) change no file here, so a change there is seen only once
// one of the files changes or the process starts again. Thread-safe; nothing is held while the
// databases are read.
class GroupDatabaseAnswers {
  public:
    static constexpr std::size_t kCapacity = 8;  // group numbers; a further one drops the oldest
    static constexpr std::int64_t kSettledSeconds = 2;

    // What the databases say about a group: nothing when they could not be read through (the
    // caller's answer for that case is `whenUnread`, and it is not remembered).
    using Reader = std::function<std::optional<bool>(gid_t)>;

    // `clock` says when "now" is, for how long ago a file changed.
    explicit GroupDatabaseAnswers(std::vector<std::filesystem::path> databases,
                                  const Clock& clock = SystemClock::shared());

    bool answer(gid_t gid, const Reader& read, bool whenUnread = false);

  private:
    struct Stamp {
        FileStamp file;
        std::int64_t changedSeconds = 0;
        std::int64_t changedNanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Key {
        uid_t user = 0;
        std::vector<Stamp> stamps;
        bool operator==(const Key&) const = default;
    };
    // The databases as they are now; nothing when an answer from them could not be told stale.
    std::optional<Key> keyNow() const;

    const std::vector<std::filesystem::path> databases_;
    const Clock& clock_;
    std::mutex mutex_;
    std::optional<Key> key_;
    std::vector<std::pair<gid_t, bool>> answers_;  // oldest first
};

}  // namespace velnor
