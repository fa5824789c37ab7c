#include "core/services/release/update_servicing.h"

#include <algorithm>
#include <charconv>

#include "core/foundation/log.h"
#include "core/platform/concurrency/main_executor.h"

namespace velnor {

std::int64_t updateBuildNumber(std::string_view text) {
    // from_chars reads a minus but not a plus, and stops quietly at the first other character.
    const std::string_view number = text.starts_with('+') ? text.substr(1) : text;
    const std::string_view digits =
        text.starts_with('+') || text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    return error == std::errc() && end == number.data() + number.size() ? value : 0;
}

void UnavailableUpdateService::start() {
    const UpdateServiceStatus unavailable{UpdateServiceStatus::Kind::unavailable,
                                          std::string(reason)};
    if (status_ == unavailable)
        return;
    status_ = unavailable;
    changes_.notify(UpdateServiceAspect::status);
}

void UnavailableUpdateService::checkForUpdates() {
    start();
    ++checks_;
    log::info("updates", "{}", reason);
    changes_.notify(UpdateServiceAspect::checkStatus);
}

void UpdateServiceAppUpdating::checkForUpdates() {
    executor_.post([service = service_] {
        if (const auto alive = service.lock())
            alive->checkForUpdates();
    });
}

}  // namespace velnor
