#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/foundation/timestamp.h"
#include "core/platform/json/iso8601.h"

namespace velnor::ISO8601Parsing {

// RFC 3339 internet date-time, with fractional seconds or without; a date alone is no instant.
inline std::optional<Timestamp> date(std::string_view text) {
    return iso8601::parseInternetDateTime(text);
}

// Internet date-time in UTC ending in "Z", whole seconds: the tenancy wire form.
inline std::string string(Timestamp instant) {
    return iso8601::format(instant);
}

}  // namespace velnor::ISO8601Parsing
