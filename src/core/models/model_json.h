#pragma once

// Shared pieces of the JSON forms of the workspace records. Dates are milliseconds since 1970 as
// a JSON number: the one form of every document that holds these records.

#include <optional>
#include <string_view>

#include "core/platform/json_support.h"
#include "core/platform/timestamp.h"

namespace velnor::model_json {

inline void putDate(Json& j, std::string_view key, Timestamp t) {
    j[std::string(key)] = millisSinceEpoch(t);
}

inline void putOptionalDate(Json& j, std::string_view key, const std::optional<Timestamp>& t) {
    if (t) putDate(j, key, *t);
}

}  // namespace velnor::model_json
