#include "core/platform/storage/group_database_answers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace velnor {

GroupDatabaseAnswers::GroupDatabaseAnswers(std::vector<std::filesystem::path> databases,
                                           const Clock& clock)
    : databases_(std::move(databases)), clock_(clock) {}

std::optional<GroupDatabaseAnswers::Key> GroupDatabaseAnswers::keyNow() const {
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(clock_.now().time_since_epoch()).count();
    Key key{::geteuid(), {}};
    for (const auto& database : databases_) {
        // One stat for both times: the stamp and the change time of one and the same file.
        struct stat info {};
        if (::stat(database.c_str(), &info) != 0)
            return std::nullopt;
        const Stamp stamp{
            {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
             static_cast<std::int64_t>(info.st_size),
             static_cast<std::int64_t>(info.st_mtim.tv_sec),
             static_cast<std::int64_t>(info.st_mtim.tv_nsec)},
            static_cast<std::int64_t>(info.st_ctim.tv_sec),
            static_cast<std::int64_t>(info.st_ctim.tv_nsec)};
        // A file stamped in the future (a clock set back) is never settled either.
        if (std::max(stamp.file.modifiedSeconds, stamp.changedSeconds) > now - kSettledSeconds)
            return std::nullopt;
        key.stamps.push_back(stamp);
    }
    return key;
}

bool GroupDatabaseAnswers::answer(gid_t gid, const Reader& read, bool whenUnread) {
    // Looked at before the read: a change while it reads gives the next look another key.
    const auto key = keyNow();
    if (key) {
        const std::lock_guard lock(mutex_);
        if (key_ == key) {
            const auto found = std::ranges::find(answers_, gid, &std::pair<gid_t, bool>::first);
            if (found != answers_.end())
                return found->second;
        }
    }
    const std::optional<bool> fresh = read(gid);
    if (!fresh)
        return whenUnread;
    if (key) {
        const std::lock_guard lock(mutex_);
        if (key_ != key) {
            key_ = key;
            answers_.clear();
        }
        std::erase_if(answers_, [gid](const auto& entry) { return entry.first == gid; });
        if (answers_.size() >= kCapacity)
            answers_.erase(answers_.begin());
        answers_.emplace_back(gid, *fresh);
    }
    return *fresh;
}

}  // namespace velnor
