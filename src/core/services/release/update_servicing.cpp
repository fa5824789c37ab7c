#include "core/services/release/update_servicing.h"

#include "core/foundation/log.h"

namespace velnor {

void UnavailableUpdateService::checkForUpdates() {
    ++checks_;
    log::info("updates", "{}", reason);
    changes_.notify(UpdateServiceAspect::checkStatus);
}

}  // namespace velnor
