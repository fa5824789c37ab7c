#pragma once

// What the sync loops last reported, for the views that say whether synchronisation works: when
// each loop last succeeded, or that it fails and why. Nothing while a loop never ran. The loops
// report from their workers through the decorators below; the report itself lives on the main
// thread and is announced there.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/foundation/timestamp.h"
#include "core/platform/concurrency/clock.h"
#include "core/platform/concurrency/main_executor.h"
#include "core/platform/concurrency/observable.h"
#include "core/services/channel_sync/storage_snapshot_sync.h"
#include "core/services/user_state/user_state_sync_repository.h"

namespace velnor {

struct SyncReport {
    std::optional<Timestamp> lastSucceededAt;
    std::optional<std::string> failure;  // user-facing; none once an attempt succeeded

    bool hasReported() const { return lastSucceededAt || failure; }
    bool operator==(const SyncReport&) const = default;
};

enum class SyncLoop { userState, channels };

class SyncHealth : public std::enable_shared_from_this<SyncHealth> {
  public:
    static std::shared_ptr<SyncHealth> create(MainExecutor& executor, const Clock& clock);
    SyncHealth(const SyncHealth&) = delete;
    SyncHealth& operator=(const SyncHealth&) = delete;

    // From any thread: an attempt of `loop` succeeded, or failed for `reason`. Applied on the main
    // thread, stamped with the clock's time there.
    void recordSuccess(SyncLoop loop);
    void recordFailure(SyncLoop loop, std::string reason);

    // Main thread.
    const SyncReport& report(SyncLoop loop) const;
    [[nodiscard]] ObservationToken observe(std::function<void(SyncLoop)> callback) {
        return observable_.observe(std::move(callback));
    }

  private:
    SyncHealth(MainExecutor& executor, const Clock& clock);
    void apply(SyncLoop loop, std::optional<std::string> failure);

    MainExecutor& executor_;
    const Clock& clock_;
    SyncReport userState_;
    SyncReport channels_;
    Observable<SyncLoop> observable_;
};

// The same service, reporting each pull's answer to `health`: a stopped call reports nothing.
std::shared_ptr<ChannelSyncing> reportingChannelSync(std::shared_ptr<ChannelSyncing> inner,
                                                     std::shared_ptr<SyncHealth> health);
// The same repository, reporting each read and write that reached the backend, or failed.
std::shared_ptr<UserStateSyncing> reportingUserStateSync(std::shared_ptr<UserStateSyncing> inner,
                                                         std::shared_ptr<SyncHealth> health);

}  // namespace velnor
