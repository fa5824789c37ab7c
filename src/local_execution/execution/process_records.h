#pragma once

// What a coding tool is launched with and how its run ended.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/timestamp.h"

namespace velnor {

struct ProcessInvocation {
    std::filesystem::path executable;  // absolute; run directly, never through a shell
    std::vector<std::string> arguments;
    std::filesystem::path currentDirectory;
    std::map<std::string, std::string> environment;  // added to the sanitized environment
    // No limits of its own: every caller states what it captures and how long it waits.
    std::size_t stdoutByteLimit{};
    std::size_t stderrByteLimit{};
    std::uint64_t timeoutNanoseconds{};

    bool operator==(const ProcessInvocation&) const = default;
};

struct ProcessStartIdentity {
    std::int32_t pid = 0;
    Timestamp startedAt{};
    std::filesystem::path executable;

    bool operator==(const ProcessStartIdentity&) const = default;
};

enum class ProcessExitCategory {
    exitedZero,
    exitedNonZero,
    timedOut,
    cancelled,
    invalidExecutable,
    invalidCwd,
    invalidUTF8,
    spawnFailed,
};

constexpr auto enumNames(ProcessExitCategory) {
    using C = ProcessExitCategory;
    return std::array{std::pair{C::exitedZero, "exitedZero"},
                      std::pair{C::exitedNonZero, "exitedNonZero"},
                      std::pair{C::timedOut, "timedOut"},
                      std::pair{C::cancelled, "cancelled"},
                      std::pair{C::invalidExecutable, "invalidExecutable"},
                      std::pair{C::invalidCwd, "invalidCwd"},
                      std::pair{C::invalidUTF8, "invalidUTF8"},
                      std::pair{C::spawnFailed, "spawnFailed"}};
}

struct ProcessExit {
    ProcessExitCategory category = ProcessExitCategory::spawnFailed;
    // The exit status; 128 + the signal number for a child ended by a signal. None when nothing
    // ran.
    std::optional<std::int32_t> status;
    std::string stdoutBytes;
    std::string stderrBytes;
    bool truncatedStdout = false;
    bool truncatedStderr = false;
    bool utf8Valid = true;
    std::optional<ProcessStartIdentity> startIdentity;

    bool operator==(const ProcessExit&) const = default;

    // A refusal before anything started.
    static ProcessExit refused(ProcessExitCategory category) { return ProcessExit{category}; }
};

// The complete environment of a child: PATH and LANG fixed, TMPDIR, TMP, HOME, USER and LOGNAME
// copied from `parentEnvironment`, then the invocation's entries on top. Names that are empty,
// hold "=" or NUL, or begin "LD_" or "DYLD_" (library loading) are dropped, as are values holding
// NUL, which no environment can carry.
std::map<std::string, std::string> sanitizedEnvironment(
    const std::map<std::string, std::string>& invocationEnvironment,
    const std::map<std::string, std::string>& parentEnvironment);
// The same over this process's own environment.
std::map<std::string, std::string> sanitizedEnvironment(
    const std::map<std::string, std::string>& invocationEnvironment);

}  // namespace velnor
