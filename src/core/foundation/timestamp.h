#pragma once

#include <chrono>
#include <cstdint>

namespace velnor {

// A point in wall-clock time with millisecond precision: the precision of every stored and wire
// form this system reads and writes, so values round-trip exactly.
using Timestamp = std::chrono::sys_time<std::chrono::milliseconds>;

inline Timestamp timestampFromMillis(std::int64_t millis) {
    return Timestamp(std::chrono::milliseconds(millis));
}
inline std::int64_t millisSinceEpoch(Timestamp t) {
    return t.time_since_epoch().count();
}

}  // namespace velnor
