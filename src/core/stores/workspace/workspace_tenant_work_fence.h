#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "core/services/runtime/agent_execution_validity_gate.h"

namespace velnor {

// The thread-safe copy of a store's "tenant work may run" switch, with an epoch. Work running off
// the main thread captures a gate from it and asks the gate, never the store.
class WorkspaceTenantWorkFence {
  public:
    // A gate that answers true while the fence is active at the epoch of capture; none once the
    // fence is inactive. The gate holds the fence, not the store.
    static std::optional<AgentExecutionValidityGate> captureGate(
        const std::shared_ptr<WorkspaceTenantWorkFence>& fence) {
        std::lock_guard lock(fence->mutex_);
        if (!fence->isActive_)
            return std::nullopt;
        return AgentExecutionValidityGate([fence, epoch = fence->epoch_] {
            std::lock_guard lock(fence->mutex_);
            return fence->isActive_ && fence->epoch_ == epoch;
        });
    }

    // Ends tenant work once: false when it had already ended. The epoch wraps.
    bool deactivate() {
        std::lock_guard lock(mutex_);
        if (!isActive_)
            return false;
        isActive_ = false;
        ++epoch_;
        return true;
    }

    bool isActive() const {
        std::lock_guard lock(mutex_);
        return isActive_;
    }
    std::uint64_t epoch() const {
        std::lock_guard lock(mutex_);
        return epoch_;
    }

  private:
    mutable std::mutex mutex_;
    std::uint64_t epoch_ = 0;
    bool isActive_ = true;
};

}  // namespace velnor
