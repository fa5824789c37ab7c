#pragma once

// What the application records about its own life: the session's start in the diagnostics ledger,
// crash diagnostics (signal handlers that leave a trap line and a crash report, uncaught exceptions
// recorded before the process aborts, a harvest of the previous crashes' reports in the
// background), the system powering off (logind's PrepareForShutdown on the system bus), and why the
// process ended. A test build keeps no ledger and so records nothing.

#include <QObject>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/diagnostics/session_summary.h"
#include "core/platform/storage/property_list.h"
#include "core/services/auth/auth_configuration.h"

namespace velnor {

class SessionLedger;

class ApplicationDelegate final : public QObject {
    Q_OBJECT

  public:
    struct Launch {
        AuthBuildFlavor flavor = AuthBuildFlavor::test;
        std::string version;
        std::string build;
        // Where "diagnostics" lives; none: no ledger.
        std::optional<std::filesystem::path> applicationSupport;
        // Whether a production build records crashes (development builds always do).
        bool diagnosticsEnabled = false;
    };

    static std::string_view flavorText(AuthBuildFlavor flavor);
    // The bundle key that turns crash records on in a production build: the Boolean true, and
    // nothing else (a string "true" or a number does not count).
    static constexpr std::string_view kDiagnosticsEnabledKey = "VelnorDiagnosticsEnabled";
    static bool diagnosticsEnabled(const PropertyListDict& info);

    explicit ApplicationDelegate(Launch launch, QObject* parent = nullptr);
    ~ApplicationDelegate() override;

    // Begins the ledger (not in a test build), installs crash diagnostics when enabled and starts
    // the harvest, and listens for the system powering off.
    void launched();
    // The last window closed, so the application quits; after quitRequested() a close is the
    // quit's own (Qt closes every window on its way out) and not recorded as the window's.
    void lastWindowClosed() { lastWindowClosed_ = lastWindowClosed_ || !quitRequested_; }
    void quitRequested() { quitRequested_ = true; }
    // Records why the process ends and closes the ledger; once.
    void terminating();

    const std::shared_ptr<SessionLedger>& ledger() const { return ledger_; }
    bool powerOffInProgress() const { return powerOffInProgress_; }

  public slots:
    // logind's announcement: `active` is true before the power-off, false when it was cancelled.
    void prepareForShutdown(bool active);

  private:
    Launch launch_;
    std::shared_ptr<SessionLedger> ledger_;
    bool lastWindowClosed_ = false;
    bool quitRequested_ = false;
    bool powerOffInProgress_ = false;
    bool terminated_ = false;
    std::jthread harvest_;
};

}  // namespace velnor
