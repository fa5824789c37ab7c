#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "core/foundation/timestamp.h"

namespace velnor {

// `from` plus `seconds`, a negative count taken as 0; a sum past the last representable time is
// held there rather than wrapping around.
inline Timestamp secondsLaterHeld(Timestamp from, std::int64_t seconds) {
    const std::int64_t fromMillis = millisSinceEpoch(from);
    const std::int64_t lastMillis = millisSinceEpoch(Timestamp::max());
    const std::int64_t longest = (fromMillis >= 0 ? lastMillis - fromMillis : lastMillis) / 1000;
    return from + std::chrono::seconds(std::clamp<std::int64_t>(seconds, 0, longest));
}

}  // namespace velnor
