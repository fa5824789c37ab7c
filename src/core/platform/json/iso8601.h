#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/foundation/timestamp.h"

namespace velnor::iso8601 {

// Reads RFC 3339 timestamps: "2024-05-01T12:30:00Z", with fractional seconds
// ("2024-05-01T12:30:00.123456Z") or a numeric offset ("+02:00", "-0530"). A lower-case "t"/"z"
// is accepted. Fractions beyond milliseconds are truncated. Anything else gives nothing.
std::optional<Timestamp> parse(std::string_view text);

// "2024-05-01T12:30:00Z": UTC, no fractional seconds.
std::string format(Timestamp t);

// "2024-05-01T12:30:00.123Z": UTC with milliseconds.
std::string formatWithFraction(Timestamp t);

}  // namespace velnor::iso8601
