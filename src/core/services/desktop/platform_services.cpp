/*
 * Supplies one shared bundle of inert desktop services, built on the first call and handed out by
 * const reference, with its picker and updater null and its web authentication absent.
 */
#include "core/services/desktop/platform_services.h"

namespace velnor {

const PlatformServices& PlatformServices::noop() {
    static const PlatformServices services{std::make_shared<NoopURLOpener>(),
                                           std::make_shared<NoopPasteboard>(),
                                           nullptr,
                                           std::make_shared<NoopToolApproval>(),
                                           std::nullopt,
                                           nullptr};
    return services;
}

}  // namespace velnor
