#include "workspace/services/auth_link_dispatcher.h"

#include "core/foundation/log.h"
#include "core/services/auth/auth_callback_router.h"
#include "core/stores/auth_store.h"

namespace velnor {

namespace {
// Plenty for the links in use; a flood of links waiting for a store that never comes is bounded.
constexpr std::size_t kMaximumQueued = 32;
}  // namespace

void AuthLinkDispatcher::attach(std::shared_ptr<AuthStore> store) {
    store_ = store;
    attached_ = true;
    auto queued = std::move(queued_);
    queued_.clear();
    for (const auto& url : queued)
        deliver(url);
}

void AuthLinkDispatcher::open(const std::string& url) {
    if (!attached_) {
        if (queued_.size() < kMaximumQueued)
            queued_.push_back(url);
        return;
    }
    deliver(url);
}

void AuthLinkDispatcher::deliver(const std::string& url) {
    const auto route = auth_callback_router::route(url);
    if (std::holds_alternative<AuthCallbackPayload>(route)) {
        if (auto store = store_.lock())
            store->handleCallback(url);
        return;
    }
    if (std::holds_alternative<ComposioCallback>(route)) {
        log::info("auth", "links: connector callback received");
        return;
    }
    log::info("auth", "links: ignored a link ({})",
              enumName(std::get<AuthCallbackRejectionReason>(route)));
}

}  // namespace velnor
