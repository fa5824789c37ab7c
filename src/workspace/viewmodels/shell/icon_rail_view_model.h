#pragma once

// The icon rail at the window's left edge: the workspace's main destinations in their fixed order,
// which one is in front (selected) and which overlays are open, and the sidebar toggle. Each
// button runs its store operations in the order the rail defines; Channels is the only destination
// that expands the sidebar.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <memory>

#include "core/platform/concurrency/observable.h"

namespace velnor {

class WorkspaceStore;

enum class RailDestination {
    search,
    channels,
    agents,
    files,
    connectors,
    plugins,
    calendar,
    templates
};
enum class RailPresence { selected, open, resting };

class IconRailViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the icon rail.")
    // [{symbol, label, presence ("selected", "open", "resting"), accessibilityValue, enabled,
    //   hint}] in rail order.
    Q_PROPERTY(QVariantList destinations READ destinations NOTIFY changed)
    Q_PROPERTY(QString toggleSymbol READ toggleSymbol NOTIFY changed)
    Q_PROPERTY(QString toggleLabel READ toggleLabel NOTIFY changed)
    Q_PROPERTY(QString toggleValue READ toggleValue NOTIFY changed)
    // The new-message rail's buttons, in order (Search, Inbox, People, Files, Connectors, Plugins
    // and skills, Calendar), in the same form as `destinations`.
    Q_PROPERTY(QVariantList newMessageButtons READ newMessageButtons NOTIFY changed)
    // The inbox badge: the unread count, or -1 for none.
    Q_PROPERTY(int inboxUnreadCount READ inboxUnreadCount NOTIFY changed)
    // While the new-message canvas is in front the column shows the new-message rail.
    Q_PROPERTY(bool newMessageActive READ newMessageActive NOTIFY changed)

  public:
    explicit IconRailViewModel(std::shared_ptr<WorkspaceStore> store, QObject* parent = nullptr);
    ~IconRailViewModel() override;

    RailPresence presence(RailDestination destination) const;
    bool isEnabled(RailDestination destination) const;

    QVariantList destinations() const;
    QString toggleSymbol() const;
    QString toggleLabel() const;
    QString toggleValue() const;
    bool newMessageActive() const;
    QVariantList newMessageButtons() const;
    int inboxUnreadCount() const;
    // The new-message rail's button at `index`; a disabled one does nothing.
    Q_INVOKABLE void activateNewMessageButton(int index);

    // The button at `index` in rail order; a disabled one does nothing.
    Q_INVOKABLE void activate(int index);
    Q_INVOKABLE void toggleSidebar();
    // The new-message rail's way back to the workspace.
    Q_INVOKABLE void closeNewMessage();

  signals:
    void changed();

  private:
    std::shared_ptr<WorkspaceStore> store_;
    ObservationToken observation_;
};

}  // namespace velnor
