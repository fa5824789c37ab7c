/*
 * Swaps in a log sink that copies records into a list under a mutex, so tests can read them while
 * other threads log.
 */
#include "tests/support/log_capture.h"

namespace velnor::testing {

LogCapture::LogCapture() : previousLevel_(log::minimumLevel()) {
    previousSink_ = log::setSink([this](const log::Record& record) {
        std::lock_guard lock(mutex_);
        entries_.push_back(
            {record.level, std::string(record.category), std::string(record.message)});
    });
    log::setMinimumLevel(log::Level::debug);
}

LogCapture::~LogCapture() {
    // The installed sink captures `this`, so it is replaced before the members it writes to are
    // destroyed.
    log::setSink(std::move(previousSink_));
    log::setMinimumLevel(previousLevel_);
}

std::vector<LogCapture::Entry> LogCapture::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::string LogCapture::text() const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (const auto& e : entries_) {
        if (!out.empty())
            out += '\n';
        out += e.message;
    }
    return out;
}

}  // namespace velnor::testing
