#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/foundation/timestamp.h"

namespace velnor {

// The backend's timestamp text: RFC 3339 internet date-time ("2025-03-01T10:15:30Z",
// "2025-03-01T10:15:30.123456+02:00"). Upper-case "T" and "Z" and an offset with a colon only;
// the database writes no other form, so anything else is refused rather than guessed at.
struct PostgRESTTimestamp {
    // The instant, or nothing. Fractions of any length are read to the millisecond (cut, not
    // rounded); the zone only shifts the instant.
    static std::optional<Timestamp> parse(std::string_view text);

    // The text with its first fraction made exactly three digits (padded with "0" or cut), or
    // nothing when it holds no "." followed by a digit.
    static std::optional<std::string> normalizingFraction(std::string_view text);
};

}  // namespace velnor
