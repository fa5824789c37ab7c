#pragma once

// The small card that says a downloaded update is staged: it names the version and offers
// "Relaunch". The canvas shows it while an update is staged and the user has not dismissed it;
// a newly staged version shows it again.
//
// "Relaunch" never replaces the running files under the process: the card goes, and the staged
// update is asked to install, which this build does when the application quits, so nothing typed
// in the meantime is lost.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "core/services/release/update_servicing.h"
#include "workspace/viewmodels/common/store_bridge.h"
#include "workspace/viewmodels/entry/entry_appearance.h"

namespace velnor {

class UpdateReadyCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The canvas provides the update card.")
    Q_PROPERTY(bool shown READ shown NOTIFY updateChanged)
    Q_PROPERTY(QString title READ title NOTIFY updateChanged)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QString note READ note CONSTANT)
    Q_PROPERTY(QString relaunchTitle READ relaunchTitle CONSTANT)
    Q_PROPERTY(QColor relaunchDarkFill READ relaunchDarkFill CONSTANT)
    Q_PROPERTY(QColor relaunchText READ relaunchText CONSTANT)

  public:
    explicit UpdateReadyCardViewModel(UpdateServicing& updates, QObject* parent = nullptr);
    ~UpdateReadyCardViewModel() override;

    bool shown() const;
    // "Velnor 2.4.1 is ready", or "Update ready" without a staged version.
    QString title() const;
    QString subtitle() const { return tr("Relaunch to apply"); }
    QString note() const { return tr("Or it installs the next time you quit Velnor."); }
    QString relaunchTitle() const { return tr("Relaunch"); }
    // The button's white text sits on the settings accent in the light appearance (4.5:1); in the
    // dark one on this fixed accent, where it reads (the dark settings accent gives 4.3:1).
    static QColor relaunchDarkFill();
    static QColor relaunchText();

    // Dismisses the card first, then asks the staged update to install when there is one.
    Q_INVOKABLE void relaunch();
    Q_INVOKABLE void dismiss();

    static std::vector<TextSurfacePair> textSurfacePairs();

  signals:
    void updateChanged();
    // The card was dismissed (by "Relaunch" too), before any install was asked for.
    void dismissed();

  private:
    UpdateServicing& updates_;
    StoreBridge<UpdateServiceAspect> bridge_;
    // The version the user dismissed the card for; a different staged version shows it again.
    std::optional<std::string> dismissedVersion_;
    bool dismissed_ = false;
};

}  // namespace velnor
