#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/foundation/log.h"

namespace velnor::testing {

// Captures every log record (debug included) while alive; restores the previous sink and level.
class LogCapture {
  public:
    struct Entry {
        log::Level level;
        std::string category;
        std::string message;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> entries() const;
    // Every captured message joined with newlines, for substring checks.
    std::string text() const;

  private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    log::Sink previousSink_;
    log::Level previousLevel_;
};

}  // namespace velnor::testing
