#pragma once

// The ship-it confirmation while the store presents it: its title, the status sentence, and the
// two buttons. Nothing can be shipped from the application yet, so Confirm stays unavailable and
// says why, rather than offering a press that does nothing.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <memory>

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_conversation_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include "workspace/viewmodels/common/store_bridge.h"

namespace velnor {

class ShipItViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The conversation's view model provides the ship-it confirmation.")
    Q_PROPERTY(bool presented READ presented NOTIFY shipItChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY shipItChanged)
    Q_PROPERTY(bool confirmEnabled READ confirmEnabled NOTIFY shipItChanged)
    Q_PROPERTY(QString confirmHelp READ confirmHelp NOTIFY shipItChanged)
    Q_PROPERTY(QString confirmHint READ confirmHint NOTIFY shipItChanged)

  public:
    explicit ShipItViewModel(std::shared_ptr<WorkspaceConversationStore> store,
                             QObject* parent = nullptr);

    bool presented() const;
    QString title() const { return tr("Ship it?"); }
    // Why Confirm cannot be used: the feature's closed reason, else that shipping is not built.
    QString subtitle() const;
    bool confirmEnabled() const { return false; }
    QString confirmHelp() const;
    QString confirmHint() const;

    // Cancel and a click on the backdrop.
    Q_INVOKABLE void dismiss();

  signals:
    void shipItChanged();

  private:
    AvailabilityReason reason() const;

    std::shared_ptr<WorkspaceConversationStore> store_;
    StoreBridge<WorkspaceStoreAspect> bridge_;
};

}  // namespace velnor
