#pragma once

// Everything a coding tool prints passes through here before it is kept or reported: control
// sequences stripped, secrets and credential-shaped strings replaced, the grant root and personal
// or temporary paths rewritten, cut to a character cap, plus a digest of the raw bytes so output
// can be identified without being kept.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/bytes.h"

namespace velnor {

// SHA-256 as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

struct SafeText {
    std::string value;
    bool truncated = false;
    std::size_t omittedBytes = 0;  // characters cut off (the name is the wire's)
    std::string digest;            // of the raw input
    bool localOnly = false;        // the raw input mentioned the grant root

    bool operator==(const SafeText&) const = default;
};

struct SafeEvent {
    std::string eventId;
    std::string type;
    std::int64_t sequence = 0;
    std::string safeCode;
    std::string text;
    bool truncated = false;
    std::string digest;

    bool operator==(const SafeEvent&) const = default;
};

enum class SafeEventCategory { progress, awaitingInput, terminal, localOnly };
constexpr auto enumNames(SafeEventCategory) {
    using C = SafeEventCategory;
    return std::array{std::pair{C::progress, "progress"},
                      std::pair{C::awaitingInput, "awaitingInput"},
                      std::pair{C::terminal, "terminal"}, std::pair{C::localOnly, "localOnly"}};
}

// An error whose raw text is reduced to a digest, so it can be logged and compared.
struct RedactedError {
    std::string code;
    std::string digest;

    RedactedError(std::string code, std::string_view raw);
    std::string description() const;  // "<code> digest=<digest>"
    bool operator==(const RedactedError&) const = default;
};

struct OutputRedactor {
    std::vector<std::string> exactSecrets;  // empty entries are ignored
    std::optional<std::string> rootPath;
    std::size_t maxChars;  // grapheme clusters

    OutputRedactor(std::vector<std::string> exactSecrets, std::optional<std::string> rootPath,
                   std::size_t maxChars)
        : exactSecrets(std::move(exactSecrets)),
          rootPath(std::move(rootPath)),
          maxChars(maxChars) {}

    // Never fails; bytes that are not UTF-8 come out as U+FFFD.
    SafeText redact(std::string_view raw) const;
    SafeEvent safeEvent(std::string eventId, std::string type, std::int64_t sequence,
                        std::string safeCode, std::string_view raw) const;

    // Drops C0 controls other than TAB and LF, and escape sequences: CSI through its final byte,
    // any other through its first byte in 0x40-0x7E (for OSC, the "]" itself).
    static std::string stripControls(std::string_view text);
};

}  // namespace velnor
