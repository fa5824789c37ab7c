#pragma once

// Which screen the main window shows, and when the version check runs. In order: the
// configuration-blocked screen while the sign-in configuration is blocked (there is then no
// backend to check the version with); the minimum-version gate while this build is not admitted
// (checking, update required, failed); the sign-in gate while a launch the gates apply to has a
// backend and nobody is signed in to it; otherwise the workspace. A launch without a backend
// (internal QA, development without one, the local demo) and a development launch with its own
// arguments go straight to the workspace.
//
// The window reports when it is shown and whenever the application becomes active: each time the
// admission is checked anew.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <memory>

#include "core/stores/admission/client_version_admission_store.h"
#include "core/stores/auth_store.h"
#include "workspace/viewmodels/store_bridge.h"

namespace velnor {

enum class LaunchScreen { minimumVersion, configurationBlocked, signIn, workspace };

class LaunchGateViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the launch gate.")
    // "minimumVersion", "configurationBlocked", "signIn" or "workspace".
    Q_PROPERTY(QString screen READ screenName NOTIFY screenChanged)

  public:
    // `isGateEligible`: whether the sign-in gate applies to this launch at all.
    LaunchGateViewModel(std::shared_ptr<ClientVersionAdmissionStore> admission,
                        std::shared_ptr<AuthStore> auth, bool isGateEligible = true,
                        QObject* parent = nullptr);
    ~LaunchGateViewModel() override;

    // The one decision, from the two stores' states and the launch.
    static LaunchScreen choose(const ClientVersionAdmissionState& admission, const AuthPhase& phase,
                               bool hasConfiguration, bool isGateEligible);

    LaunchScreen screen() const { return screen_; }
    QString screenName() const;

    // The window appeared, or the application became active again: check the version anew.
    Q_INVOKABLE void activate();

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
};

}  // namespace velnor
