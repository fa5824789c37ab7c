#pragma once

// What the launch gates need of the software-update service: the version of an update staged to
// install, a way to install it now, and a user-initiated check. The gates hold this interface;
// a build without an update feed gets the unavailable service, which says so.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/concurrency/observable.h"
#include "core/services/desktop/platform_services.h"

namespace velnor {

class MainExecutor;

enum class UpdateServiceAspect { stagedUpdate, checkStatus, status };

// Whether the updater runs: unavailable (with the reason shown to the user) in a build that cannot
// update, idle before it starts or while it cannot check, ready while it can.
struct UpdateServiceStatus {
    enum class Kind { idle, ready, unavailable };
    Kind kind = Kind::idle;
    std::string reason;  // only for unavailable
    bool operator==(const UpdateServiceStatus&) const = default;
};

// Where the last check the user asked for stands, so a screen can show it working and then what
// came of it.
struct UpdateCheckStatus {
    enum class Kind { idle, checking, upToDate, staged, unavailable, failed };
    Kind kind = Kind::idle;
    std::string detail;  // the staged version, or why nothing was staged or checked
    bool operator==(const UpdateCheckStatus&) const = default;
};

// This build's number as the updater compares it: a decimal integer with an optional sign; any
// other text, or one beyond 64 bits, reads as 0.
std::int64_t updateBuildNumber(std::string_view text);

class UpdateServicing {
  public:
    virtual ~UpdateServicing() = default;

    // The display version of a downloaded update waiting to install on quit, if any.
    virtual std::optional<std::string> stagedUpdateVersion() const = 0;
    // Whether the staged update came with an install action.
    virtual bool canInstallStagedUpdate() const = 0;
    // Installs the staged update now and relaunches; nothing without an install action.
    virtual void installStagedUpdate() = 0;
    // Asks for an update check now; when updates are not configured, the status says so.
    virtual void checkForUpdates() = 0;
    // The last asked-for check; idle before the first.
    virtual UpdateCheckStatus checkStatus() const { return {}; }
    // Whether a check can be asked for now: never in a build without a feed, and not while one
    // runs. The commands that start one are disabled otherwise.
    virtual bool canCheckForUpdates() const { return true; }
    // Why checks can never be asked for in this build; empty when they can.
    virtual std::string checkUnavailableReason() const { return {}; }
    // Turns on the automatic checks and downloads; once is enough, again does nothing. A build
    // that cannot update becomes unavailable instead.
    virtual void start() {}
    virtual bool hasStarted() const { return false; }
    virtual UpdateServiceStatus status() const { return {}; }
    // The running build's display version ("0.0" when the build has none) and its number.
    virtual std::string currentVersion() const { return "0.0"; }
    virtual std::int64_t currentBuild() const { return 0; }

    [[nodiscard]] virtual ObservationToken observe(
        std::function<void(UpdateServiceAspect)> callback) = 0;
};

// The service of a build without an update feed: nothing is ever staged, and a check only records
// why nothing happens.
class UnavailableUpdateService final : public UpdateServicing {
  public:
    static constexpr std::string_view reason = "Automatic updates aren't configured for this build";

    std::optional<std::string> stagedUpdateVersion() const override { return std::nullopt; }
    bool canInstallStagedUpdate() const override { return false; }
    void installStagedUpdate() override {}
    void checkForUpdates() override;
    bool canCheckForUpdates() const override { return false; }
    std::string checkUnavailableReason() const override { return std::string(reason); }
    void start() override;
    UpdateServiceStatus status() const override { return status_; }
    UpdateCheckStatus checkStatus() const override {
        return checks_ == 0
                   ? UpdateCheckStatus{}
                   : UpdateCheckStatus{UpdateCheckStatus::Kind::unavailable, std::string(reason)};
    }
    [[nodiscard]] ObservationToken observe(
        std::function<void(UpdateServiceAspect)> callback) override {
        return changes_.observe(std::move(callback));
    }

    int checkCount() const { return checks_; }

  private:
    Observable<UpdateServiceAspect> changes_;
    UpdateServiceStatus status_;
    int checks_ = 0;
};

// The core's updater seam over the shell's update service: always offered (a build that cannot
// update says so through the service's status), and a check asked for by the core runs on the
// main thread after the call has returned. Holds the service weakly: a check posted after the
// shell let the service go does nothing.
class UpdateServiceAppUpdating final : public AppUpdating {
  public:
    UpdateServiceAppUpdating(std::weak_ptr<UpdateServicing> service, MainExecutor& executor)
        : service_(std::move(service)), executor_(executor) {}

    bool isSupported() const override { return true; }
    void checkForUpdates() override;

  private:
    std::weak_ptr<UpdateServicing> service_;
    MainExecutor& executor_;
};

}  // namespace velnor
