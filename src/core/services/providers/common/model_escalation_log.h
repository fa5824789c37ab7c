#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/platform/concurrency/clock.h"

namespace velnor {

struct ModelEscalation {
    std::string from;
    std::string to;
    std::string reason;  // redacted, at most 240 characters plus a truncation mark
    Timestamp at;
    bool operator==(const ModelEscalation&) const = default;
};

struct ModelEscalationLogSnapshot {
    std::vector<ModelEscalation> entries;
    std::int64_t droppedOlderEntries = 0;
    bool isEmpty() const { return entries.empty() && droppedOlderEntries == 0; }
    bool operator==(const ModelEscalationLogSnapshot&) const = default;
};

// A bounded in-memory record of recent escalations between model providers; safe to share
// between threads. Never written to disk.
class ModelEscalationLog {
  public:
    static constexpr int defaultCapacity = 50;
    static constexpr std::size_t reasonLimit = 240;

    explicit ModelEscalationLog(int capacity, const Clock& clock = SystemClock::shared());

    // The process-wide log.
    static ModelEscalationLog& session();

    void record(const std::string& from, const std::string& to, const std::string& reason);
    ModelEscalationLogSnapshot snapshot() const;
    void clear();

  private:
    const std::size_t capacity_;
    const Clock& clock_;
    mutable std::mutex mutex_;
    std::vector<ModelEscalation> entries_;
    std::int64_t droppedOlderEntries_ = 0;
};

}  // namespace velnor
