#pragma once

// The configuration-blocked screen: this build's own sign-in configuration is missing or invalid,
// so it cannot talk to its backend securely. It shows the support code that names the problem and
// offers "Retry" (resolve the configuration again) and "Check for Updates".
//
// Keyboard: the screen moves no focus itself; Tab reaches "Retry", then "Check for Updates";
// Return and Space press the focused button. Nothing here can be dismissed: Escape does nothing.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "core/services/release/update_servicing.h"
#include "core/stores/auth_store.h"
#include "workspace/viewmodels/common/store_bridge.h"
#include "workspace/viewmodels/entry/entry_appearance.h"

namespace velnor {

class ConfigurationBlockedGateViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the configuration-blocked view model.")
    Q_PROPERTY(EntryAppearance* appearance READ appearance CONSTANT)
    Q_PROPERTY(bool blocked READ blocked NOTIFY supportCodeChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString supportCodeLine READ supportCodeLine NOTIFY supportCodeChanged)
    Q_PROPERTY(QString retryButtonTitle READ retryButtonTitle CONSTANT)
    Q_PROPERTY(QString checkForUpdatesButtonTitle READ checkForUpdatesButtonTitle CONSTANT)
    Q_PROPERTY(int columnMaxWidth READ columnMaxWidth CONSTANT)
    Q_PROPERTY(int columnSpacing READ columnSpacing CONSTANT)

  public:
    static constexpr const char* screenIdentifier = "configuration-blocked";
    static constexpr const char* supportCodeIdentifier = "configuration-blocked-support-code";
    static constexpr const char* retryIdentifier = "configuration-blocked-retry";
    static constexpr const char* checkForUpdatesIdentifier = "configuration-blocked-check-updates";

    // `auth` is null while this build waits for its version check; attach hands it over.
    void attach(std::shared_ptr<AuthStore> auth);
    ConfigurationBlockedGateViewModel(std::shared_ptr<AuthStore> auth, UpdateServicing& updates,
                                      QObject* parent = nullptr);
    ~ConfigurationBlockedGateViewModel() override;

    EntryAppearance* appearance() { return &appearance_; }
    bool blocked() const;
    QString title() const;
    QString message() const;
    QString supportCodeLine() const;
    QString retryButtonTitle() const;
    QString checkForUpdatesButtonTitle() const;
    int columnMaxWidth() const { return 460; }
    int columnSpacing() const { return 22; }

    std::vector<TextSurfacePair> textSurfacePairs() const;

    Q_INVOKABLE void retry();
    Q_INVOKABLE void checkForUpdates();

  signals:
    void supportCodeChanged();

  private:
    std::shared_ptr<AuthStore> auth_;
    UpdateServicing& updates_;
    EntryAppearance appearance_;
    StoreBridge<AuthStoreAspect> bridge_;
};

}  // namespace velnor
