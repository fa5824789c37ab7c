#pragma once

// Fences agent work: every step of a run tests the gate, so that nothing happens for work nobody
// waits for any more (a cancelled task, or a workspace that was closed or switched).

#include <functional>
#include <memory>
#include <stop_token>
#include <utility>

#include "core/foundation/error.h"

namespace velnor {

class AgentExecutionValidityGate {
  public:
    using Predicate = std::function<bool()>;

    // `isValid` must be callable from any thread, any number of times.
    explicit AgentExecutionValidityGate(Predicate isValid)
        : evaluate_(std::make_shared<Predicate>(std::move(isValid))) {}

    static AgentExecutionValidityGate alwaysValid() {
        return AgentExecutionValidityGate([] { return true; });
    }

    // The predicate alone, without the cancellation test.
    bool isValid() const { return !*evaluate_ || (*evaluate_)(); }

    // Throws CancelledError when `stop` was requested or the predicate is false; the two causes
    // are deliberately indistinguishable.
    void check(const std::stop_token& stop) const {
        if (stop.stop_requested() || !isValid())
            throw CancelledError();
    }

  private:
    // Shared, so every copy of a gate answers from the one predicate.
    std::shared_ptr<Predicate> evaluate_;
};

}  // namespace velnor
