#pragma once

// Which screen the main window shows before a workspace session, and when the version check
// runs. In order: the configuration-blocked screen while the sign-in configuration is blocked
// (there is then no backend to check the version with); the minimum-version gate while this build
// is not admitted (checking, update required, failed); the sign-in gate while nobody is signed in;
// otherwise the signed-in session.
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

enum class LaunchScreen { minimumVersion, configurationBlocked, signIn, session };

class LaunchGateViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the launch gate.")
    // "minimumVersion", "configurationBlocked", "signIn" or "session".
    Q_PROPERTY(QString screen READ screenName NOTIFY screenChanged)

  public:
    LaunchGateViewModel(std::shared_ptr<ClientVersionAdmissionStore> admission,
                        std::shared_ptr<AuthStore> auth, QObject* parent = nullptr);
    ~LaunchGateViewModel() override;

    // The one decision, from the two stores' states.
    static LaunchScreen choose(const ClientVersionAdmissionState& admission,
                               const AuthPhase& phase);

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
    LaunchScreen screen_ = LaunchScreen::minimumVersion;
};

}  // namespace velnor
