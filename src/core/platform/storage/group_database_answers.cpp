#include "core/platform/storage/group_database_answers.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>

namespace velnor {

GroupDatabaseAnswers::GroupDatabaseAnswers(std::vector<std::filesystem::path> databases)
    : databases_(std::move(databases)) {}

std::optional<GroupDatabaseAnswers::Key> GroupDatabaseAnswers::keyNow() const {
    struct timespec now {};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return std::nullopt;
    Key key{::geteuid(), {}};
    for (const auto& database : databases_) {
        const auto stamp = fileStampAt(database);
        // A file stamped in the future (a clock set back) is never settled either.
        if (!stamp ||
            stamp->modifiedSeconds > static_cast<std::int64_t>(now.tv_sec) - kSettledSeconds)
            return std::nullopt;
        key.stamps.push_back(*stamp);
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
