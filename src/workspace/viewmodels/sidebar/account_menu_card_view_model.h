#pragma once

// The account menu that opens from the account row at the foot of the sidebar: who is signed in,
// the account destinations (those that do not exist yet shown disabled with the reason), the
// preferences (theme; language and chat position are fixed), "Sign Out" and the update command.
// Every live action first asks the menu to close, then takes effect.
//
// The update command never installs under the running process: a staged update is asked to
// install, which this build does when the application quits.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <string>

#include "core/services/release/update_servicing.h"
#include "workspace/viewmodels/common/store_bridge.h"
#include "workspace/viewmodels/common/workspace_store_access.h"

namespace velnor {

class AccountMenuCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The canvas provides the account menu.")
    Q_PROPERTY(QString name READ name NOTIFY changed)
    // Empty: the e-mail line is left out.
    Q_PROPERTY(QString email READ email NOTIFY changed)
    // The eight destination rows, in order: {id, title, symbol, external, trailingValue,
    // unavailable, toolTip, accessibleName}.
    Q_PROPERTY(QVariantList primaryRows READ primaryRows NOTIFY changed)
    Q_PROPERTY(QString creditsValue READ creditsValue NOTIFY changed)
    // The last row: "Relaunch to update to <version>" while an update is staged, else "Check for
    // Updates".
    Q_PROPERTY(QString updateTitle READ updateTitle NOTIFY changed)
    Q_PROPERTY(QString updateSymbol READ updateSymbol NOTIFY changed)
    // The fixed preferences, each a value chip with the reason it cannot be changed.
    Q_PROPERTY(QVariantList fixedPreferences READ fixedPreferences CONSTANT)

  public:
    inline static const std::string kPricingURL = "https://velnor.app/pricing";

    struct Dependencies {
        std::shared_ptr<WorkspaceStore> store;
        UpdateServicing& updates;
        std::function<void(const std::string&)> openURL;
        std::function<void()> signOut;
    };

    explicit AccountMenuCardViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~AccountMenuCardViewModel() override;

    QString name() const;
    QString email() const;
    QVariantList primaryRows() const;
    QString creditsValue() const;
    QString updateTitle() const;
    QString updateSymbol() const;
    QVariantList fixedPreferences() const;

    // A row chosen by its id ("profile", "settings", "pricing", "credits", "signOut", "update");
    // rows that are not live, and unknown ids, do nothing.
    Q_INVOKABLE void activate(const QString& id);

    // A chip's or row's accessible name: the title, and why it cannot be used when it cannot.
    static QString accessibleName(const QString& title, const QString& unavailable);
    // The theme segment's tooltip and accessible name.
    Q_INVOKABLE static QString themeSegmentToolTip(const QString& label, bool selected);
    Q_INVOKABLE static QString themeSegmentName(const QString& label);

  signals:
    void changed();
    // Close the menu: emitted before every live action takes effect.
    void dismissRequested();

  private:
    void openSettings(std::optional<std::string> section);

    std::shared_ptr<WorkspaceStore> store_;
    UpdateServicing& updates_;
    std::function<void(const std::string&)> openURL_;
    std::function<void()> signOut_;
    StoreBridge<WorkspaceStoreAspect> bridge_;
    ObservationToken updateObservation_;
};

}  // namespace velnor
