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
// The window reports when it is shown (the version is checked) and when the application becomes
// active or inactive. Desktop focus changes all the time, so a build that requires the check is
// checked again only after the application was inactive for `recheckAfterInactivity`. Once
// admitted, a recheck keeps the window in place while it runs, and so does a check that fails to
// reach the backend: only an answer that refuses this build (update required) takes the
// workspace away.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <chrono>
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
    // Whether an invitation may be shown over the screen: once this build is admitted and the
    // sign-in store is made, whatever screen that leads to (the configuration-blocked screen, the
    // sign-in gate or the workspace).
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
    bool admitsInvitations() const { return admitsInvitationsOver(screen_); }
    static bool admitsInvitationsOver(LaunchScreen screen) {
        return screen != LaunchScreen::minimumVersion && screen != LaunchScreen::bootstrap;
    }
    // "minimumVersion", "bootstrap", "configurationBlocked", "signIn" or "workspace", for the log
    // and tests.
    QString screenName() const;
    QString progressLabel() const;
    EntryAppearance* appearance() { return &appearance_; }

    static constexpr std::chrono::minutes recheckAfterInactivity{10};
    using Now = std::function<std::chrono::steady_clock::time_point()>;

    // The window appeared: check the version.
    Q_INVOKABLE void activate();
    // The application lost or regained focus; regaining it after a long absence rechecks a build
    // that requires the check.
    Q_INVOKABLE void applicationInactive();
    Q_INVOKABLE void applicationActive();
    // Tests step the time of inactivity themselves.
    void setNow(Now now) { now_ = std::move(now); }
    // Whether this launch has been admitted once; rechecks after that keep the window.
    bool wasAdmitted() const { return wasAdmitted_; }
    // The admission as the window and the session follow it: after a first admission, `checking`
    // and `failed` (the backend could not be asked) keep counting as admitted.
    static ClientVersionAdmissionState effectiveAdmission(const ClientVersionAdmissionState& state,
                                                          bool wasAdmitted);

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
    bool wasAdmitted_ = false;
    Now now_ = [] { return std::chrono::steady_clock::now(); };
    std::optional<std::chrono::steady_clock::time_point> inactiveSince_;
    EntryAppearance appearance_;
};

}  // namespace velnor
