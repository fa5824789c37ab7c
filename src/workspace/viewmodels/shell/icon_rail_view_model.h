#pragma once

// The icon rail at the window's left edge: the workspace's main destinations in their fixed order,
// which one is in front (selected) and which overlays are open, and the sidebar toggle. Each
// button runs its store operations in the order the rail defines; Channels is the only destination
// that expands the sidebar.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_presentation_store.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_onboarding_store.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_rail_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include "workspace/viewmodels/common/keyed_list_model.h"
#include "workspace/viewmodels/common/store_bridge.h"
#include "workspace/viewmodels/workspace_menu/workspace_menu_trigger_view_model.h"

namespace velnor {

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

// One button of a rail, as its delegate shows it.
struct RailButtonRow {
    QString id;  // the button's place, steady while its label changes ("inbox" and its count)
    QString symbol;
    QString label;
    RailPresence presence = RailPresence::resting;
    QString accessibilityValue;
    bool enabled = false;
    QString hint;
    bool inbox = false;  // the new-message rail's inbox: an accent disc and the unread badge
    // Its place in the primary chrome's Tab order ("rail-<destination>"); the new-message
    // rail's buttons have none.
    QString chromeAnchor;

    const QString& key() const { return id; }
    bool operator==(const RailButtonRow&) const = default;
};

inline const RoleTable<RailButtonRow> kRailButtonRoles{
    {"symbol", &RailButtonRow::symbol},
    {"label", &RailButtonRow::label},
    {"presence", [](const RailButtonRow& row) { return QVariant(int(row.presence)); }},
    {"accessibilityValue", &RailButtonRow::accessibilityValue},
    {"enabled", &RailButtonRow::enabled},
    {"hint", &RailButtonRow::hint},
    {"inbox", &RailButtonRow::inbox},
    {"chromeAnchor", &RailButtonRow::chromeAnchor},
};

class IconRailViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the icon rail.")
    // The destinations in rail order.
    Q_PROPERTY(QAbstractItemModel* destinations READ destinations CONSTANT)
    Q_PROPERTY(QString toggleSymbol READ toggleSymbol NOTIFY sidebarToggleChanged)
    Q_PROPERTY(QString toggleLabel READ toggleLabel NOTIFY sidebarToggleChanged)
    Q_PROPERTY(QString toggleValue READ toggleValue NOTIFY sidebarToggleChanged)
    // The new-message rail's buttons, in order (Search, Inbox, People, Files, Connectors, Plugins
    // and skills, Calendar), in the same form as `destinations`.
    Q_PROPERTY(QAbstractItemModel* newMessageButtons READ newMessageButtons CONSTANT)
    // The inbox badge: the unread count, or -1 for none (0 is shown as 0).
    Q_PROPERTY(int inboxUnreadCount READ inboxUnreadCount NOTIFY inboxChanged)
    // The new-message rail's Download button, at the foot of the column, while the workspace
    // offers file downloads.
    Q_PROPERTY(bool downloadShown READ downloadShown NOTIFY inboxChanged)
    // While the new-message canvas is in front the column shows the new-message rail.
    Q_PROPERTY(bool newMessageActive READ newMessageActive NOTIFY newMessageChanged)
    // The workspace menu trigger at the top of either rail; null: the product mark alone.
    Q_PROPERTY(WorkspaceMenuTriggerViewModel* menuTrigger READ menuTrigger CONSTANT)

  public:
    // How a button shows its destination: the `presence` role.
    enum class Presence {
        Selected = int(RailPresence::selected),
        Open = int(RailPresence::open),
        Resting = int(RailPresence::resting),
    };
    Q_ENUM(Presence)

    // The trigger outlives the rail; the composition root hands it in before QML reads it.
    void setMenuTrigger(WorkspaceMenuTriggerViewModel* trigger) { menuTrigger_ = trigger; }
    WorkspaceMenuTriggerViewModel* menuTrigger() const { return menuTrigger_; }
    // Without the gallery's concern, the templates button has nothing to open. `selection` says
    // which destination is in front; without it the rail knows no full page and marks the
    // overlays, the secondary pane's destination and the tab alone.
    explicit IconRailViewModel(std::shared_ptr<WorkspacePresentationStore> store,
                               std::shared_ptr<WorkspaceOnboardingStore> gallery = nullptr,
                               std::shared_ptr<WorkspaceRailStore> selection = nullptr,
                               QObject* parent = nullptr);
    ~IconRailViewModel() override;

    RailPresence presence(RailDestination destination) const;
    bool isEnabled(RailDestination destination) const;

    QAbstractItemModel* destinations() { return &destinations_; }
    const KeyedRowsModel<RailButtonRow>& destinationRows() const { return destinations_; }
    QString toggleSymbol() const;
    QString toggleLabel() const;
    QString toggleValue() const;
    bool newMessageActive() const;
    QAbstractItemModel* newMessageButtons() { return &newMessageButtons_; }
    const KeyedRowsModel<RailButtonRow>& newMessageButtonRows() const { return newMessageButtons_; }
    int inboxUnreadCount() const;
    bool downloadShown() const;
    // The new-message rail's button at `index`; a disabled one does nothing.
    Q_INVOKABLE void activateNewMessageButton(int index);
    // Download: to the files tab, as Files does; nothing while the feature is closed.
    Q_INVOKABLE void download();

    // The button at `index` in rail order; a disabled one does nothing.
    Q_INVOKABLE void activate(int index);
    Q_INVOKABLE void toggleSidebar();

  signals:
    void sidebarToggleChanged();
    // The sidebar toggle runs now: the view moves the collapse or expansion that follows.
    void sidebarToggleRequested();
    void newMessageChanged();
    void inboxChanged();

  private:
    WorkspaceMenuTriggerViewModel* menuTrigger_ = nullptr;
    // Both rails' buttons as the store has them now.
    void refreshButtons();
    std::vector<RailButtonRow> destinationButtons() const;

    std::shared_ptr<WorkspacePresentationStore> store_;
    std::shared_ptr<WorkspaceOnboardingStore> gallery_;
    std::shared_ptr<WorkspaceRailStore> selection_;
    KeyedRowsModel<RailButtonRow> destinations_{kRailButtonRoles, this};
    KeyedRowsModel<RailButtonRow> newMessageButtons_{kRailButtonRoles, this};
    StoreBridge<WorkspaceStoreAspect> bridge_;
};

}  // namespace velnor
