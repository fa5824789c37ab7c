#pragma once

// What the entry screen shows of sign-in, and what its buttons do: the phase, the one line of text
// the user reads, which actions are offered and enabled, and the local demo's name field. Every
// decision is made here; the view lays it out.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <memory>

#include "core/stores/auth_store.h"
#include "workspace/viewmodels/common/store_bridge.h"

namespace velnor {

class AuthViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the sign-in view model.")
    // "signedOut", "signingIn", "signedIn", "failed" or "blocked".
    Q_PROPERTY(QString phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY messageChanged)
    // A sign-in is being restored or is waiting for the browser.
    Q_PROPERTY(bool busy READ busy NOTIFY phaseChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY phaseChanged)
    Q_PROPERTY(bool signInAvailable READ signInAvailable NOTIFY availabilityChanged)
    Q_PROPERTY(bool signInEnabled READ signInEnabled NOTIFY availabilityChanged)
    Q_PROPERTY(bool localDemoAvailable READ localDemoAvailable NOTIFY availabilityChanged)
    Q_PROPERTY(bool localDemoEnabled READ localDemoEnabled NOTIFY availabilityChanged)
    Q_PROPERTY(bool signOutAvailable READ signOutAvailable NOTIFY availabilityChanged)
    // "First Last" for the named demo; empty enters the demo without a name.
    Q_PROPERTY(QString demoName READ demoName WRITE setDemoName NOTIFY demoNameChanged)

  public:
    // `store` is null while this build waits for its version check: the model then offers
    // nothing until attach hands it the sign-in store.
    explicit AuthViewModel(std::shared_ptr<AuthStore> store, QObject* parent = nullptr);
    ~AuthViewModel() override;

    void attach(std::shared_ptr<AuthStore> store);

    QString phase() const;
    QString message() const;
    bool messageIsError() const;
    bool busy() const;
    bool signedIn() const;
    bool signInAvailable() const;
    bool signInEnabled() const;
    bool localDemoAvailable() const;
    bool localDemoEnabled() const;
    bool signOutAvailable() const;
    QString demoName() const { return demoName_; }
    void setDemoName(const QString& name);

    Q_INVOKABLE void signIn();
    // Enters the local demo: named after demoName (first word the first name, the rest the last
    // name) when it holds one, else without a name.
    Q_INVOKABLE void enterLocalDemo();
    Q_INVOKABLE void signOut();

  signals:
    void phaseChanged();
    void messageChanged();
    void availabilityChanged();
    void demoNameChanged();

  private:
    // The store drops its configuration for the demo without announcing it when the phase stays
    // signed out, so the demo action announces what reads the configuration itself.
    void announceConfigurationChange();

    std::shared_ptr<AuthStore> store_;
    StoreBridge<AuthStoreAspect> bridge_;
    QString demoName_;
    // The store cannot tell a build without sign-in from one whose user chose the unnamed demo.
    bool enteredUnnamedDemo_ = false;
};

}  // namespace velnor
