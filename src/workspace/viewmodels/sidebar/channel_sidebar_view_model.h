#pragma once

// The channel sidebar: the rows of the active space under the filter and the search text, the
// filter chips and the options menu, the compact search field, the empty-state texts, the
// selected row, the room actions of each row, keyboard movement between rows and the sub-channel
// sheet. Every decision is made here; ChannelSidebarView.qml lays it out and forwards input.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_sidebar_store.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/navigation/workspace_navigation_focus.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include "workspace/viewmodels/common/keyed_list_model.h"
#include "workspace/viewmodels/common/qt_text.h"
#include "workspace/viewmodels/common/store_bridge.h"
#include "workspace/viewmodels/sidebar/channel_mark.h"
namespace velnor {

// One listed channel as the row shows it. Compared by value: a row whose shown values did not
// change is not repainted.
struct ChannelSidebarRow {
    Uuid id;
    QString name;
    bool isDirect = false;
    bool isSubchannel = false;  // has a parent, listed or not: indented
    bool isSelected = false;
    bool isPinned = false;
    bool isArchived = false;
    bool isUnread = false;
    // The mark: an emoji (markGlyph), a symbol (markSymbol) or the member's avatar.
    ChannelMark::Kind markKind = ChannelMark::Kind::Symbol;
    QString markGlyph;
    QString markSymbol;
    QString memberName;
    bool memberIsAgent = false;
    QString memberAvatarStyle;
    QString memberAvatarURL;
    QString markLabel;  // what the mark says of itself
    QString accessibleName;
    QString accessibleValue;
    bool canAddSubchannel = false;

    const Uuid& key() const { return id; }
    bool operator==(const ChannelSidebarRow&) const = default;
};

// The pin and archive entries of a row's menu: their titles and symbols follow the row's state.
QString pinActionTitle(const ChannelSidebarRow& row);
QString archiveActionTitle(const ChannelSidebarRow& row);

inline const RoleTable<ChannelSidebarRow> kChannelSidebarRoles{
    {"channelID",
     [](const ChannelSidebarRow& row) { return QVariant(toQString(row.id.uuidString())); }},
    {"name", &ChannelSidebarRow::name},
    {"isDirect", &ChannelSidebarRow::isDirect},
    {"isSubchannel", &ChannelSidebarRow::isSubchannel},
    {"isSelected", &ChannelSidebarRow::isSelected},
    {"isPinned", &ChannelSidebarRow::isPinned},
    {"isArchived", &ChannelSidebarRow::isArchived},
    {"isUnread", &ChannelSidebarRow::isUnread},
    {"markKind", [](const ChannelSidebarRow& row) { return QVariant(int(row.markKind)); }},
    {"markGlyph", &ChannelSidebarRow::markGlyph},
    {"markSymbol", &ChannelSidebarRow::markSymbol},
    {"memberName", &ChannelSidebarRow::memberName},
    {"memberIsAgent", &ChannelSidebarRow::memberIsAgent},
    {"memberAvatarStyle", &ChannelSidebarRow::memberAvatarStyle},
    {"memberAvatarURL", &ChannelSidebarRow::memberAvatarURL},
    {"markLabel", &ChannelSidebarRow::markLabel},
    {"accessibleName", &ChannelSidebarRow::accessibleName},
    {"accessibleValue", &ChannelSidebarRow::accessibleValue},
    {"canAddSubchannel", &ChannelSidebarRow::canAddSubchannel},
    {"pinActionTitle", [](const ChannelSidebarRow& row) { return QVariant(pinActionTitle(row)); }},
    {"pinActionSymbol",
     [](const ChannelSidebarRow& row) {
         return QVariant(row.isPinned ? QStringLiteral("pin.slash") : QStringLiteral("pin"));
     }},
    {"archiveActionTitle",
     [](const ChannelSidebarRow& row) { return QVariant(archiveActionTitle(row)); }},
    {"archiveActionSymbol",
     [](const ChannelSidebarRow& row) {
         return QVariant(row.isArchived ? QStringLiteral("tray.and.arrow.up")
                                        : QStringLiteral("archivebox"));
     }},
};

// One filter chip (All, Unread, Recent).
struct SidebarFilterChipRow {
    QString filter;  // the chip's key: "all", "unread" or "recent"
    QString title;
    bool active = false;
    QString accessibleValue;

    const QString& key() const { return filter; }
    bool operator==(const SidebarFilterChipRow&) const = default;
};

inline const RoleTable<SidebarFilterChipRow> kSidebarFilterChipRoles{
    {"key", &SidebarFilterChipRow::filter},
    {"title", &SidebarFilterChipRow::title},
    {"active", &SidebarFilterChipRow::active},
    {"accessibleValue", &SidebarFilterChipRow::accessibleValue},
};

class ChannelSidebarViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the channel sidebar's view model.")
    Q_PROPERTY(QAbstractItemModel* channels READ channels CONSTANT)
    Q_PROPERTY(QAbstractItemModel* filterChips READ filterChips CONSTANT)
    Q_PROPERTY(bool isArchivedFilter READ isArchivedFilter NOTIFY filterChanged)
    Q_PROPERTY(QString optionsAccessibleValue READ optionsAccessibleValue NOTIFY filterChanged)
    Q_PROPERTY(QString archivedMenuSymbol READ archivedMenuSymbol NOTIFY filterChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool isSearchFieldVisible READ isSearchFieldVisible NOTIFY searchFieldVisibleChanged)
    // The row of the selected channel, -1 when it is not listed.
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectedRowChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY emptyStateChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY emptyStateChanged)
    Q_PROPERTY(QString emptyDetail READ emptyDetail NOTIFY emptyStateChanged)
    Q_PROPERTY(bool emptyOffersClearSearch READ emptyOffersClearSearch NOTIFY emptyStateChanged)
    // Only the archived filter's empty state stands 16 points in from each side.
    Q_PROPERTY(bool emptyInsetAtSides READ emptyInsetAtSides NOTIFY emptyStateChanged)
    Q_PROPERTY(bool isInteractive READ isInteractive WRITE setInteractive NOTIFY interactiveChanged)
    Q_PROPERTY(bool isNewMessageActive READ isNewMessageActive NOTIFY newMessageActiveChanged)
    // The easing of a hovered row's name shimmer ("smooth", "gentle", "snappy"); empty while the
    // workspace's motion effects are off, and then no name shimmers.
    Q_PROPERTY(QString shimmerEasing READ shimmerEasing NOTIFY motionChanged)
    // The sub-channel sheet: shown while it has a parent.
    Q_PROPERTY(bool isSubchannelSheetPresented READ isSubchannelSheetPresented NOTIFY
                   subchannelSheetChanged)
    Q_PROPERTY(QString subchannelSubtitle READ subchannelSubtitle NOTIFY subchannelSheetChanged)

  public:
    explicit ChannelSidebarViewModel(std::shared_ptr<WorkspaceSidebarStore> store,
                                     QObject* parent = nullptr);
    ~ChannelSidebarViewModel() override;

    QAbstractItemModel* channels() { return &model_; }
    const KeyedRowsModel<ChannelSidebarRow>& model() const { return model_; }
    QAbstractItemModel* filterChips() { return &chips_; }
    const KeyedRowsModel<SidebarFilterChipRow>& chips() const { return chips_; }
    bool isArchivedFilter() const;
    QString optionsAccessibleValue() const;
    QString archivedMenuSymbol() const;
    QString searchText() const;
    void setSearchText(const QString& text);
    bool isSearchFieldVisible() const { return isSearchFieldVisible_; }
    int selectedRow() const;
    bool isEmpty() const { return model_.rowCount() == 0; }
    QString emptyTitle() const;
    QString emptyDetail() const;
    bool emptyOffersClearSearch() const;
    bool emptyInsetAtSides() const;
    bool isInteractive() const { return isInteractive_; }
    void setInteractive(bool interactive);
    bool isNewMessageActive() const;
    QString shimmerEasing() const;
    bool isSubchannelSheetPresented() const { return subchannelParent_.has_value(); }
    QString subchannelSubtitle() const;
    // How often the rows were computed: each time one of the facts they show may have changed.
    std::size_t rebuildCount() const { return rebuildCount_; }

    // "all", "unread" or "recent" (the chips), then saves the workspace.
    Q_INVOKABLE void selectFilter(const QString& key);
    Q_INVOKABLE void showArchived();
    Q_INVOKABLE void openSearchField();
    // Empties the search text, then hides the field.
    Q_INVOKABLE void closeSearchField();
    // Empties the search text and shows every channel, saved like a chip.
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void newChannel();
    Q_INVOKABLE void openChannel(int row);
    Q_INVOKABLE void togglePin(int row);
    Q_INVOKABLE void toggleArchive(int row);
    // Keyboard movement: the row to focus, or -1 to stay (no wrap-around).
    Q_INVOKABLE int rowBefore(int row) const;
    Q_INVOKABLE int rowAfter(int row) const;
    Q_INVOKABLE int firstRow() const;
    Q_INVOKABLE int lastRow() const;
    // The row that has the keyboard (-1: none), remembered by its channel. When the list changes,
    // the focus stays on that channel wherever it now stands (focusedRowMoved) and is let go when
    // the channel is no longer listed (focusedRowLeft). What the list reports while its rows are
    // being replaced is not taken: it names whatever row slid into the place.
    Q_INVOKABLE void setFocusedRow(int row);
    // The primary chrome's Tab order, as the sidebar sees it: the toggle, every rail destination
    // and, while the sidebar is shown and takes focus outside the new-message canvas, its own
    // controls. Anchors are named "toggle", "rail-<destination>", "newChannel", "search",
    // "filter-<filter>" and "row-<channel ID>".
    WorkspaceNavigationTraversalState traversalState() const;
    // The anchor Tab (forward) or Shift+Tab reaches from `anchor`; empty at either end of the
    // order, or for an anchor that is not in it.
    Q_INVOKABLE QString chromeAnchorAfter(const QString& anchor, bool forward) const;
    // The anchor itself while it is in the order, else empty: focus that left the order drops.
    Q_INVOKABLE QString sanitizedChromeAnchor(const QString& anchor) const;
    // A row's anchor, and the row an anchor names (-1: none shown).
    Q_INVOKABLE QString rowAnchor(int row) const;
    Q_INVOKABLE int rowOfAnchor(const QString& anchor) const;
    Q_INVOKABLE void beginSubchannel(int row);
    Q_INVOKABLE bool canCreateSubchannel(const QString& name) const;
    // Creates the sub-channel under the sheet's parent and closes the sheet; a blank name does
    // nothing and leaves the sheet open.
    Q_INVOKABLE void createSubchannel(const QString& name);
    Q_INVOKABLE void cancelSubchannel();

  signals:
    void filterChanged();
    void searchTextChanged();
    void searchFieldVisibleChanged();
    void selectedRowChanged();
    void emptyStateChanged();
    void interactiveChanged();
    void newMessageActiveChanged();
    void motionChanged();
    void subchannelSheetChanged();
    // The store's active space changed: a channel row that holds the focus gives it up; any
    // other control of the sidebar keeps it.
    void activeSpaceChanged();
    void focusedRowMoved(int row);
    void focusedRowLeft();

  private:
    // What a row shows of a member: presence and role stay out, so they cost no recomputation.
    struct MemberFace {
        Uuid id;
        std::string name;
        bool isAgent = false;
        WorkspaceMember::AvatarStyle avatarStyle{};
        std::optional<std::string> avatarURL;
        bool operator==(const MemberFace&) const = default;
    };

    void rebuild();
    void updateChips();
    // Remembers what the rows show of the members; true when that changed.
    bool memberFacesChanged();
    // Under the recent filter, whether the channel's newest time differs from the one the rows
    // were ordered by.
    bool recentOrderMoved(const Uuid& channelID);
    // `parentNames`: the listed channels' names by ID, the first of each ID.
    ChannelSidebarRow makeRow(
        const WorkspaceChannel& channel,
        const std::unordered_map<Uuid, const std::string*>& parentNames) const;
    const ChannelSidebarRow* rowAt(int row) const;
    std::vector<Uuid> rowIDs() const;

    std::shared_ptr<WorkspaceSidebarStore> store_;
    KeyedRowsModel<ChannelSidebarRow> model_{kChannelSidebarRoles};
    KeyedRowsModel<SidebarFilterChipRow> chips_{kSidebarFilterChipRoles, this};
    bool isSearchFieldVisible_ = false;
    bool isInteractive_ = true;
    std::optional<WorkspaceChannel> subchannelParent_;
    std::optional<Uuid> focusedRowID_;
    bool replacingRows_ = false;
    int selectedRow_ = -1;
    QString emptyTitle_;
    QString shownShimmerEasing_;
    // What the properties last announced, so a rebuild signals only what changed.
    SidebarFilter shownFilter_ = SidebarFilter::all;
    std::string shownSearchText_;
    bool shownNewMessage_ = false;
    Uuid shownSpace_;
    std::vector<MemberFace> shownFaces_;
    std::unordered_map<Uuid, Timestamp> shownActivity_;  // under the recent filter only
    std::size_t rebuildCount_ = 0;
    StoreBridge<WorkspaceStoreAspect> bridge_;  // last: released first
};

}  // namespace velnor
