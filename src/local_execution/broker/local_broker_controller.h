#pragma once

// The user-facing gate of the local coding broker: whether it may run, why it last stopped and a
// short status the settings show. Confined to the main thread; every value is observable and
// announced only when it changes.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/foundation/timestamp.h"
#include "core/platform/concurrency/clock.h"
#include "core/platform/concurrency/observable.h"
#include "core/platform/concurrency/thread_checker.h"

namespace velnor {

enum class BrokerHalt {
    disabled,
    killSwitch,
    busy,
    writesBlocked,
    grantRevoked,
    leaseLost,
    preflightFailed,
    noJob,
    adapterUnavailable,
};

constexpr auto enumNames(BrokerHalt) {
    using H = BrokerHalt;
    return std::array{std::pair{H::disabled, "disabled"},
                      std::pair{H::killSwitch, "killSwitch"},
                      std::pair{H::busy, "busy"},
                      std::pair{H::writesBlocked, "writesBlocked"},
                      std::pair{H::grantRevoked, "grantRevoked"},
                      std::pair{H::leaseLost, "leaseLost"},
                      std::pair{H::preflightFailed, "preflightFailed"},
                      std::pair{H::noJob, "noJob"},
                      std::pair{H::adapterUnavailable, "adapterUnavailable"}};
}

class LocalBrokerController {
  public:
    enum class Aspect { enabled, halt, heartbeat, status, conditions };

    // Starts stopped and disabled, with no heartbeat.
    explicit LocalBrokerController(const Clock& clock) : clock_(clock) {}
    LocalBrokerController(const LocalBrokerController&) = delete;
    LocalBrokerController& operator=(const LocalBrokerController&) = delete;

    [[nodiscard]] ObservationToken observe(std::function<void(Aspect)> callback) {
        return observable_.observe(std::move(callback));
    }

    bool isEnabled() const { return isEnabled_; }
    const std::optional<BrokerHalt>& lastHalt() const { return lastHalt_; }
    const std::optional<Timestamp>& lastHeartbeat() const { return lastHeartbeat_; }
    const std::string& safeStatus() const { return safeStatus_; }
    bool isSignedIn() const { return isSignedIn_; }
    bool hasActiveWorkspace() const { return hasActiveWorkspace_; }
    bool hasEnrolledDevice() const { return hasEnrolledDevice_; }
    bool deviceRevoked() const { return deviceRevoked_; }
    bool killSwitch() const { return killSwitch_; }

    void setSignedIn(bool value);
    void setHasActiveWorkspace(bool value);
    void setHasEnrolledDevice(bool value);
    void setKillSwitch(bool value);

    bool canStart() const;
    // Starts when allowed (true); a refused start records why and reads "blocked" (false).
    // Disabling always succeeds.
    bool setEnabled(bool enabled);
    void stop(BrokerHalt reason);
    void handleDeviceRevoked();

  private:
    const Clock& clock_;
    Observable<Aspect> observable_;
    bool isEnabled_ = false;
    std::optional<BrokerHalt> lastHalt_ = BrokerHalt::disabled;
    std::optional<Timestamp> lastHeartbeat_;
    std::string safeStatus_ = "stopped";
    bool isSignedIn_ = false;
    bool hasActiveWorkspace_ = false;
    bool hasEnrolledDevice_ = false;
    bool deviceRevoked_ = false;
    bool killSwitch_ = false;
};

}  // namespace velnor
