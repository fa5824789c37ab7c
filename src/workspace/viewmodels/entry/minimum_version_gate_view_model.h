#pragma once

// The minimum-version gate: what the screen shows for each admission state (a progress line while
// checking, an update prompt when a newer build is required, the support code when no decision
// could be reached) and what its two buttons do. The update button checks for an update, or
// relaunches into one already staged; "Try again" re-runs the check.
//
// Keyboard: the screen moves no focus itself; Tab takes it to the buttons; Return and Space press
// the focused one. Nothing on this screen can be dismissed, so Escape does nothing.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "core/platform/concurrency/observable.h"
#include "core/services/release/update_servicing.h"
#include "core/stores/admission/client_version_admission_store.h"
#include "workspace/viewmodels/common/store_bridge.h"
#include "workspace/viewmodels/entry/entry_appearance.h"

namespace velnor {

class MinimumVersionGateViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the minimum-version gate's view model.")
    Q_PROPERTY(EntryAppearance* appearance READ appearance CONSTANT)
    // "checking", "updateRequired", "failed", "allowed" or "bypassed".
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    Q_PROPERTY(QString supportCodeLine READ supportCodeLine NOTIFY stateChanged)
    Q_PROPERTY(bool showsUpdateButton READ showsUpdateButton NOTIFY stateChanged)
    Q_PROPERTY(QString updateButtonTitle READ updateButtonTitle NOTIFY updateChanged)
    Q_PROPERTY(bool showsRetryButton READ showsRetryButton NOTIFY stateChanged)
    Q_PROPERTY(QString retryButtonTitle READ retryButtonTitle CONSTANT)
    // Layout, in points.
    Q_PROPERTY(int columnMaxWidth READ columnMaxWidth CONSTANT)
    Q_PROPERTY(int columnSpacing READ columnSpacing CONSTANT)

  public:
    // Accessibility identifiers, also the object names of the controls.
    static constexpr const char* gateIdentifier = "minimum-version-gate";
    static constexpr const char* checkingIdentifier = "minimum-version-checking";
    static constexpr const char* updateIdentifier = "minimum-version-update-action";
    static constexpr const char* supportCodeIdentifier = "minimum-version-support-code";
    static constexpr const char* retryIdentifier = "minimum-version-retry";

    MinimumVersionGateViewModel(std::shared_ptr<ClientVersionAdmissionStore> admission,
                                UpdateServicing& updates, QObject* parent = nullptr);
    ~MinimumVersionGateViewModel() override;

    EntryAppearance* appearance() { return &appearance_; }
    QString state() const;
    bool showsProgress() const;
    QString title() const;
    QString message() const;
    QString supportCodeLine() const;
    bool showsUpdateButton() const;
    QString updateButtonTitle() const;
    bool showsRetryButton() const;
    QString retryButtonTitle() const;
    int columnMaxWidth() const { return 480; }
    int columnSpacing() const { return 22; }

    std::vector<TextSurfacePair> textSurfacePairs() const;

    // Checks for an update, or installs the staged one.
    Q_INVOKABLE void update();
    Q_INVOKABLE void retry();

  signals:
    void stateChanged();
    void updateChanged();

  private:
    std::shared_ptr<ClientVersionAdmissionStore> admission_;
    UpdateServicing& updates_;
    EntryAppearance appearance_;
    StoreBridge<ClientVersionAdmissionAspect> bridge_;
    StoreBridge<UpdateServiceAspect> updateBridge_;
};

}  // namespace velnor
