#include "core/services/providers/common/model_escalation_log.h"

#include <algorithm>

#include "core/platform/text/text.h"
#include "core/services/providers/common/secret_redaction.h"

namespace velnor {

ModelEscalationLog::ModelEscalationLog(int capacity, const Clock& clock)
    : capacity_(static_cast<std::size_t>(std::max(capacity, 1))), clock_(clock) {}

ModelEscalationLog& ModelEscalationLog::session() {
    static ModelEscalationLog log(defaultCapacity);
    return log;
}

void ModelEscalationLog::record(const std::string& from, const std::string& to,
                                const std::string& reason) {
    // Everything but the append happens before the lock is taken.
    std::string redacted = redactingSecrets(reason);
    if (text::graphemeCount(redacted) > reasonLimit)
        redacted = text::prefixGraphemes(redacted, reasonLimit) + "\xE2\x80\xA6 (truncated)";
    ModelEscalation entry{from, to, std::move(redacted), clock_.now()};
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
    if (entries_.size() > capacity_) {
        const auto excess = entries_.size() - capacity_;
        entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(excess));
        droppedOlderEntries_ += static_cast<std::int64_t>(excess);
    }
}

ModelEscalationLogSnapshot ModelEscalationLog::snapshot() const {
    std::lock_guard lock(mutex_);
    return {entries_, droppedOlderEntries_};
}

void ModelEscalationLog::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    droppedOlderEntries_ = 0;
}

}  // namespace velnor
