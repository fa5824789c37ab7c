#pragma once

// The ship-it confirmation over the conversation while the store presents it: its title, the
// status sentence, and the two buttons. Nothing can be shipped from the application yet, so
// Confirm stays unavailable and says why, rather than offering a press that does nothing.

// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <memory>

#include "workspace/viewmodels/common/store_bridge.h"

namespace velnor {

class ShipItViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The conversation's view model provides the ship-it confirmation.")
    Q_PROPERTY(bool presented READ presented NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool confirmEnabled READ confirmEnabled NOTIFY changed)
    Q_PROPERTY(QString confirmHelp READ confirmHelp NOTIFY changed)
    Q_PROPERTY(QString confirmHint READ confirmHint NOTIFY changed)

  public:
    explicit ShipItViewModel(std::shared_ptr<WorkspaceStore> store, QObject* parent = nullptr);

    bool presented() const;
    QString title() const { return QStringLiteral("Ship it?"); }
    // Why Confirm cannot be used: the feature's closed reason, else that shipping is not built.
    QString subtitle() const;
    bool confirmEnabled() const { return false; }
    QString confirmHelp() const;
    QString confirmHint() const;

    // Cancel and a click on the backdrop.
    Q_INVOKABLE void dismiss();

  signals:
    void changed();

  private:
    AvailabilityReason reason() const;

    std::shared_ptr<WorkspaceStore> store_;
    StoreBridge<WorkspaceStoreAspect> bridge_;
};

}  // namespace velnor
