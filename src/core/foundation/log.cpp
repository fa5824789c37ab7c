/*
 * Drops records below a process-wide level, then hands the rest to the installed sink, or to
 * stderr as one escaped line when there is none. The level is a lone atomic read without a lock,
 * while the sink sits in a slot guarded by a mutex.
 */
#include "core/foundation/log.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

#include "core/foundation/enum_names.h"

namespace velnor::log {

namespace {

std::atomic<Level> minimum{Level::info};

struct SinkSlot {
    std::mutex mutex;
    std::shared_ptr<const Sink> sink;
};

SinkSlot& slot() {
    static SinkSlot instance;
    return instance;
}

void appendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        // Without the unsigned cast, UTF-8 bytes from 0x80 up could be negative and count as
        // control characters. Byte 0x1b comes out as the four characters \x1b.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            out += fmt::format("\\x{:02x}", u);
        } else {
            out += c;
        }
    }
}

void writeToStderr(const Record& record) {
    const std::string line = formatLine(record) + '\n';
    // One write per line keeps concurrent records from interleaving.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

std::string formatLine(const Record& record) {
    std::string line = "velnor[";
    appendEscaped(line, record.category);
    line += "] ";
    line += enumName(record.level);
    line += ": ";
    appendEscaped(line, record.message);
    return line;
}

Sink setSink(Sink sink) {
    // An empty function is stored as a null pointer, which write takes to mean stderr.
    auto replacement = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
    std::lock_guard lock(slot().mutex);
    auto previous = std::exchange(slot().sink, std::move(replacement));
    return previous ? *previous : Sink{};
}

void setMinimumLevel(Level level) {
    minimum.store(level, std::memory_order_relaxed);
}

Level minimumLevel() {
    return minimum.load(std::memory_order_relaxed);
}

bool isEnabled(Level level) {
    // Relies on Level being declared from least to most severe.
    return level >= minimumLevel();
}

void write(Level level, std::string_view category, std::string_view message) {
    if (!isEnabled(level))
        return;
    std::shared_ptr<const Sink> sink;
    {
        std::lock_guard lock(slot().mutex);
        // The shared copy keeps the sink alive and lets it run unlocked, so a sink may call
        // setSink; a replaced sink may still be finishing a record after setSink returns.
        sink = slot().sink;
    }
    const Record record{level, category, message};
    if (sink) {
        // Logging never fails the caller, whatever the installed sink does.
        try {
            (*sink)(record);
        } catch (...) {
        }
    } else {
        writeToStderr(record);
    }
}

}  // namespace velnor::log
