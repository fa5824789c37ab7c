#pragma once

// The one logging facade of the system: `velnor::log::info("auth", "refreshed in {} ms", ms)`.
//
// Records go to stderr (and from there to the journal) unless a sink is installed; tests install
// one to capture records. Messages are formatted with fmt and checked at compile time.
//
// Secrets never reach the log: hold tokens, keys and codes as `Secret<T>` (secret.h), which
// formats as "<redacted>", and never format key bytes (SymmetricKey and SecretBytes are not
// formattable at all, so trying is a compile error). Outside text in a message is written with
// control characters escaped, so it cannot forge extra lines.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "core/foundation/secret.h"

namespace velnor::log {

enum class Level { debug, info, warning, error };

constexpr auto enumNames(Level) {
    return std::array{
        std::pair{Level::debug, "debug"},
        std::pair{Level::info, "info"},
        std::pair{Level::warning, "warning"},
        std::pair{Level::error, "error"},
    };
}

struct Record {
    Level level;
    std::string_view category;
    std::string_view message;
};

using Sink = std::function<void(const Record&)>;

// Installs `sink` for every thread and returns the previous one; an empty sink restores stderr.
// A sink may be called from any thread, concurrently.
Sink setSink(Sink sink);
// Records below this level are dropped before formatting. Info by default.
void setMinimumLevel(Level level);
Level minimumLevel();
bool isEnabled(Level level);

// Emits an already formatted message.
void write(Level level, std::string_view category, std::string_view message);

template <typename... Args>
void emit(Level level, std::string_view category, fmt::format_string<Args...> format,
          Args&&... args) {
    if (!isEnabled(level))
        return;
    write(level, category, fmt::format(format, std::forward<Args>(args)...));
}

template <typename... Args>
void debug(std::string_view category, fmt::format_string<Args...> format, Args&&... args) {
    emit(Level::debug, category, format, std::forward<Args>(args)...);
}
template <typename... Args>
void info(std::string_view category, fmt::format_string<Args...> format, Args&&... args) {
    emit(Level::info, category, format, std::forward<Args>(args)...);
}
template <typename... Args>
void warning(std::string_view category, fmt::format_string<Args...> format, Args&&... args) {
    emit(Level::warning, category, format, std::forward<Args>(args)...);
}
template <typename... Args>
void error(std::string_view category, fmt::format_string<Args...> format, Args&&... args) {
    emit(Level::error, category, format, std::forward<Args>(args)...);
}

// The line the stderr sink writes for a record: "velnor[category] level: message", with control
// characters in category and message escaped (\n, \r, \t, \xNN).
std::string formatLine(const Record& record);

}  // namespace velnor::log
