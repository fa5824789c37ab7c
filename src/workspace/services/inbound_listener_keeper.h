#pragma once

// Keeps the inbound webhook listening while the build is admitted. When its port is taken (by
// another program, perhaps another user's, which would then receive the bridge's texts) it says
// so, for the window, and tries again every little while until it binds.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/platform/concurrency/main_executor.h"
#include "core/stores/workspace/truth_state.h"

namespace velnor {

class InboundWebhookReceiver;

class InboundListenerKeeper {
  public:
    static constexpr std::chrono::seconds defaultRetryDelay{10};

    // On the main thread; `changed` is called there whenever notice() may have changed. The
    // receiver outlives the keeper.
    InboundListenerKeeper(InboundWebhookReceiver& receiver, MainExecutor& executor,
                          std::function<void()> changed,
                          std::chrono::milliseconds retryDelay = defaultRetryDelay);
    ~InboundListenerKeeper();
    InboundListenerKeeper(const InboundListenerKeeper&) = delete;
    InboundListenerKeeper& operator=(const InboundListenerKeeper&) = delete;

    // Listens from now on, trying again until the port can be had.
    void listen();
    // Stops listening and trying.
    void stop();

    bool wantsToListen() const { return wanted_; }
    // While it should listen and cannot: why, for the window.
    std::optional<TruthStateNotice> notice() const;

    static TruthStateNotice portTakenNotice(std::uint16_t port, std::chrono::milliseconds retry);

  private:
    void attempt();
    void setTaken(bool taken);

    InboundWebhookReceiver& receiver_;
    MainExecutor& executor_;
    std::function<void()> changed_;
    std::chrono::milliseconds retryDelay_;
    bool wanted_ = false;
    bool taken_ = false;
    // Raised by every listen() and stop(): a retry posted before is dropped.
    std::uint64_t generation_ = 0;
    std::shared_ptr<InboundListenerKeeper*> self_;
};

}  // namespace velnor
