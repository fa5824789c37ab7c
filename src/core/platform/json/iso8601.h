#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/foundation/timestamp.h"

namespace velnor::iso8601 {

// The instants RFC 3339 text can write: 0000-01-01T00:00:00.000Z to 9999-12-31T23:59:59.999Z.
inline constexpr std::int64_t kEarliestMillis = -62167219200000;
inline constexpr std::int64_t kLatestMillis = 253402300799999;

// Reads RFC 3339 timestamps: "2024-05-01T12:30:00Z", with fractional seconds
// ("2024-05-01T12:30:00.123456Z") or a numeric offset ("+02:00", "-0530"). A lower-case "t"/"z"
// is accepted. Fractions beyond milliseconds are truncated. Anything else gives nothing.
std::optional<Timestamp> parse(std::string_view text);

// RFC 3339's own internet date-time only: as parse(), but a numeric offset must be written with
// its colon ("+02:00"). The grammar itself allows a lower-case "t"/"z" and a leap second.
std::optional<Timestamp> parseInternetDateTime(std::string_view text);

// "2024-05-01T12:30:00Z": UTC, no fractional seconds. An instant outside the years above is
// written as the nearest one inside them.
std::string format(Timestamp t);

// "2024-05-01T12:30:00.123Z": UTC with milliseconds.
std::string formatWithFraction(Timestamp t);

}  // namespace velnor::iso8601
