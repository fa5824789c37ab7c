#pragma once

// Which screen the main window shows, and when the version check runs. In order: the
// minimum-version gate while this build is not admitted (checking, update required, failed); a
// progress page once it is admitted until the sign-in store is made; the configuration-blocked
// screen while the sign-in
// configuration is blocked; the sign-in gate while a launch the gates apply to has a backend and
// nobody is signed in to it; otherwise the workspace. A launch without a backend (internal QA,
// development without one, the local demo) and a development launch with its own arguments go
// straight to the workspace.
//
// The window reports when it is shown (the version is checked) and when the application comes
// back to the front: a build that requires the check is checked again then, and the session's
// work stops until the answer arrives.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/stores/admission/client_version_admission_store.h"
#include "core/stores/auth_store.h"
#include "workspace/viewmodels/common/store_bridge.h"
#include "workspace/viewmodels/entry/entry_appearance.h"

namespace velnor {

enum class LaunchScreen { minimumVersion, bootstrap, configurationBlocked, signIn, workspace };

class LaunchGateViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the launch gate.")
    Q_PROPERTY(Screen screen READ screenKind NOTIFY screenChanged)
    // Whether an invitation may be shown over the screen: only once this build is admitted and
    // a backend is reachable (the sign-in gate or the workspace).
    Q_PROPERTY(bool admitsInvitations READ admitsInvitations NOTIFY screenChanged)
    // The progress page's label and its colours, while the sign-in store is being made.
    Q_PROPERTY(QString progressLabel READ progressLabel CONSTANT)
    Q_PROPERTY(EntryAppearance* appearance READ appearance CONSTANT)

  public:
    // The screen as QML tells them apart.
    enum class Screen {
        MinimumVersion = int(LaunchScreen::minimumVersion),
        Bootstrap = int(LaunchScreen::bootstrap),
        ConfigurationBlocked = int(LaunchScreen::configurationBlocked),
        SignIn = int(LaunchScreen::signIn),
        Workspace = int(LaunchScreen::workspace),
    };
    Q_ENUM(Screen)

    // `isGateEligible`: whether the sign-in gate applies to this launch at all. `auth` is null
    // while this build waits for its version check; attachAuth hands it over once made.
    LaunchGateViewModel(std::shared_ptr<ClientVersionAdmissionStore> admission,
                        std::shared_ptr<AuthStore> auth, bool isGateEligible = true,
                        QObject* parent = nullptr);
    ~LaunchGateViewModel() override;

    void attachAuth(std::shared_ptr<AuthStore> auth);

    // The one decision, from the two stores' states and the launch; `phase` is null while there
    // is no sign-in store.
    static LaunchScreen choose(const ClientVersionAdmissionState& admission, const AuthPhase* phase,
                               bool hasConfiguration, bool isGateEligible);

    LaunchScreen screen() const { return screen_; }
    Screen screenKind() const { return static_cast<Screen>(screen_); }
    bool admitsInvitations() const {
        return screen_ == LaunchScreen::signIn || screen_ == LaunchScreen::workspace;
    }
    // "minimumVersion", "bootstrap", "configurationBlocked", "signIn" or "workspace", for the log
    // and tests.
    QString screenName() const;
    QString progressLabel() const;
    EntryAppearance* appearance() { return &appearance_; }

    // The window appeared: check the version.
    Q_INVOKABLE void activate();
    // The application went to the background, or came back to the front. Coming back (not the
    // first activation of the launch) in a build that requires the check runs `onForeground`,
    // then checks again.
    Q_INVOKABLE void applicationInactive();
    Q_INVOKABLE void applicationActive();
    // What stops before the recheck: the session's syncs and the inbound listener.
    void setOnForeground(std::function<void()> stop) { onForeground_ = std::move(stop); }

  signals:
    void screenChanged();

  private:
    void update();

    std::shared_ptr<ClientVersionAdmissionStore> admission_;
    std::shared_ptr<AuthStore> auth_;
    StoreBridge<ClientVersionAdmissionAspect> admissionBridge_;
    StoreBridge<AuthStoreAspect> authBridge_;
    bool isGateEligible_;
    LaunchScreen screen_ = LaunchScreen::minimumVersion;
    // The launch starts in the front: only a return after going to the background counts.
    bool wentToBackground_ = false;
    std::function<void()> onForeground_;
    EntryAppearance appearance_;
};

}  // namespace velnor
