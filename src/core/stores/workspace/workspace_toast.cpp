/*
 * Works out how long a toast stays up: a confirmation gets the duration passed in, a failure gets
 * time to be read according to its length, within bounds.
 */
#include "core/stores/workspace/workspace_toast.h"

#include <algorithm>

#include "core/platform/text/text.h"

namespace velnor {

std::chrono::milliseconds toastLifetime(std::string_view message, ToastTone tone,
                                        std::chrono::milliseconds confirmation) {
    using std::chrono::milliseconds;
    if (tone == ToastTone::confirmation)
        return confirmation;
    constexpr milliseconds notice{1000}, perCharacter{70}, shortest{6000}, longest{20000};
    const auto reading =
        notice + perCharacter * static_cast<milliseconds::rep>(text::graphemeCount(message));
    // The cap limits the reading time alone, so a longer confirmation duration still wins. With a
    // confirmation of 4000 ms, 50 characters give 4500 and show for 6000, 100 show for 8000, and
    // 300 give 22000 and show for 20000.
    return std::max({confirmation, shortest, std::min(reading, longest)});
}

}  // namespace velnor
