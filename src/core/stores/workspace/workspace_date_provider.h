#pragma once

#include "core/foundation/timestamp.h"
#include "core/platform/concurrency/clock.h"

namespace velnor {

// The store's clock for dates it stamps on content (seed reference date, new messages).
class WorkspaceDateProvider {
  public:
    virtual ~WorkspaceDateProvider() = default;
    virtual Timestamp now() const = 0;
};

class SystemWorkspaceDateProvider final : public WorkspaceDateProvider {
  public:
    explicit SystemWorkspaceDateProvider(const Clock& clock = SystemClock::shared())
        : clock_(clock) {}
    Timestamp now() const override { return clock_.now(); }

  private:
    const Clock& clock_;
};

class FixedWorkspaceDateProvider final : public WorkspaceDateProvider {
  public:
    explicit FixedWorkspaceDateProvider(Timestamp date) : date_(date) {}
    Timestamp now() const override { return date_; }

  private:
    Timestamp date_;
};

}  // namespace velnor
