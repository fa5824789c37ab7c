#pragma once

// The bar across the top of the detail column: the selected channel's identity mark and name (a
// "Public" badge for public channels), the four workspace tabs, the refresh button, and the
// channel-members chip and invite button, which open the people page (the invite button with its
// invitation composer). A full-page surface hides the chip and the invite button.
//
// Also the members popover: the selected channel's members with presence dots and the ring of a
// run in progress. Nothing in the header opens it yet; it is built and tested as a component.
//
// Keyboard: Tab reaches every tab, the refresh button, the chip and the invite button; Space or
// Return presses them.

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_header_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "workspace/viewmodels/common/keyed_list_model.h"
#include "workspace/viewmodels/common/store_bridge.h"
#include "workspace/viewmodels/sidebar/channel_mark.h"

namespace velnor {

struct HeaderTabRow {
    QString id;  // "channel", "files", "calendar", "signals"
    QString title;
    bool selected = false;
    int minimumWidth = 66;

    const QString& key() const { return id; }
    bool operator==(const HeaderTabRow&) const = default;
};

inline const RoleTable<HeaderTabRow> kHeaderTabRoles{
    {"tabID", &HeaderTabRow::id},
    {"title", &HeaderTabRow::title},
    {"selected", &HeaderTabRow::selected},
    {"minimumWidth", &HeaderTabRow::minimumWidth},
};

struct ChannelMemberRow {
    QString id;
    QString name;
    QString role;
    bool isAgent = false;
    QString avatarStyle;
    QString avatarURL;
    bool offline = false;  // a grey dot; every other presence is green
    bool running = false;  // a run of this member is in progress

    const QString& key() const { return id; }
    bool operator==(const ChannelMemberRow&) const = default;
};

inline const RoleTable<ChannelMemberRow> kChannelMemberRoles{
    {"memberID", &ChannelMemberRow::id},
    {"name", &ChannelMemberRow::name},
    {"role", &ChannelMemberRow::role},
    {"isAgent", &ChannelMemberRow::isAgent},
    {"avatarStyle", &ChannelMemberRow::avatarStyle},
    {"avatarURL", &ChannelMemberRow::avatarURL},
    {"offline", &ChannelMemberRow::offline},
    {"running", &ChannelMemberRow::running},
};

class MembersPopoverViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The workspace header provides its members popover.")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QAbstractItemModel* members READ members CONSTANT)
    // The animated working ring; otherwise a still accent ring.
    Q_PROPERTY(bool animatesRing READ animatesRing NOTIFY motionChanged)
    Q_PROPERTY(QString runningLabel READ runningLabel CONSTANT)

  public:
    MembersPopoverViewModel(std::shared_ptr<WorkspaceHeaderStore> store,
                            std::function<bool()> reduceMotion, QObject* parent = nullptr);

    QString title() const;
    QAbstractItemModel* members() { return &members_; }
    const KeyedRowsModel<ChannelMemberRow>& memberList() const { return members_; }
    bool animatesRing() const;
    QString runningLabel() const;
    // The members changed, or a run started or ended.
    void refresh();
    void refreshMotion() { emit motionChanged(); }

  signals:
    void motionChanged();

  private:
    std::shared_ptr<WorkspaceHeaderStore> store_;
    std::function<bool()> reduceMotion_;
    KeyedRowsModel<ChannelMemberRow> members_{kChannelMemberRoles, this};
};

class WorkspaceHeaderViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the workspace header.")
    Q_PROPERTY(bool hasChannel READ hasChannel NOTIFY channelChanged)
    Q_PROPERTY(QString title READ title NOTIFY channelChanged)
    Q_PROPERTY(QString titleAccessibleName READ titleAccessibleName NOTIFY channelChanged)
    // The identity mark, as the sidebar's rows draw it.
    Q_PROPERTY(int markKind READ markKind NOTIFY channelChanged)  // a ChannelMark::Kind
    Q_PROPERTY(QString markGlyph READ markGlyph NOTIFY channelChanged)
    Q_PROPERTY(QString markSymbol READ markSymbol NOTIFY channelChanged)
    Q_PROPERTY(QString markMemberName READ markMemberName NOTIFY channelChanged)
    Q_PROPERTY(bool markMemberIsAgent READ markMemberIsAgent NOTIFY channelChanged)
    Q_PROPERTY(QString markMemberAvatarStyle READ markMemberAvatarStyle NOTIFY channelChanged)
    Q_PROPERTY(QString markMemberAvatarURL READ markMemberAvatarURL NOTIFY channelChanged)
    Q_PROPERTY(bool showsPublicBadge READ showsPublicBadge NOTIFY surfaceChanged)
    Q_PROPERTY(QString publicBadge READ publicBadge CONSTANT)
    Q_PROPERTY(QAbstractItemModel* tabs READ tabs CONSTANT)
    Q_PROPERTY(bool showsRefresh READ showsRefresh NOTIFY surfaceChanged)
    Q_PROPERTY(double refreshTrailingPadding READ refreshTrailingPadding NOTIFY surfaceChanged)
    Q_PROPERTY(bool showsMemberControls READ showsMemberControls NOTIFY surfaceChanged)
    Q_PROPERTY(int memberCount READ memberCount NOTIFY membersChanged)
    Q_PROPERTY(QString membersHelp READ membersHelp CONSTANT)
    Q_PROPERTY(QString inviteHelp READ inviteHelp CONSTANT)
    Q_PROPERTY(MembersPopoverViewModel* membersPopover READ membersPopover CONSTANT)

  public:
    WorkspaceHeaderViewModel(
        std::shared_ptr<WorkspaceHeaderStore> store,
        std::function<bool()> reduceMotion = [] { return false; }, QObject* parent = nullptr);
    ~WorkspaceHeaderViewModel() override;

    bool hasChannel() const { return store_->selectedChannel() != nullptr; }
    QString title() const;
    QString titleAccessibleName() const;
    int markKind() const { return int(mark_.kind); }
    QString markGlyph() const { return mark_.glyph; }
    QString markSymbol() const { return mark_.symbol; }
    QString markMemberName() const { return mark_.memberName; }
    bool markMemberIsAgent() const { return mark_.memberIsAgent; }
    QString markMemberAvatarStyle() const { return mark_.memberAvatarStyle; }
    QString markMemberAvatarURL() const { return mark_.memberAvatarURL; }
    bool showsPublicBadge() const;
    QString publicBadge() const;
    QAbstractItemModel* tabs() { return &tabs_; }
    const KeyedRowsModel<HeaderTabRow>& tabList() const { return tabs_; }
    bool isFullPageSurface() const;
    bool showsRefresh() const;
    double refreshTrailingPadding() const { return isFullPageSurface() ? 0 : 8; }
    bool showsMemberControls() const { return !isFullPageSurface(); }
    int memberCount() const { return memberCount_; }
    QString membersHelp() const;
    QString inviteHelp() const;
    MembersPopoverViewModel* membersPopover() { return &popover_; }

    // Selects the tab at `index`: the sidebar collapses for every tab but the channel's.
    Q_INVOKABLE void selectTab(int index);
    // The members chip: the people page, opened or closed.
    Q_INVOKABLE void toggleMembers();
    // The invite button: the people page with its invitation composer.
    Q_INVOKABLE void invite();

  signals:
    void channelChanged();
    void surfaceChanged();
    void membersChanged();

  private:
    struct Mark {
        ChannelMark::Kind kind = ChannelMark::Kind::Symbol;
        QString glyph;
        QString symbol = QStringLiteral("number");
        QString memberName;
        bool memberIsAgent = false;
        QString memberAvatarStyle;
        QString memberAvatarURL;
        QString announcement;
        QString title;
        bool isPublic = false;
        bool operator==(const Mark&) const = default;
    };
    void refreshChannel();
    void refreshTabs();
    void refreshMembers();

    std::shared_ptr<WorkspaceHeaderStore> store_;
    Mark mark_;
    bool newMessageActive_ = false;
    int memberCount_ = 0;
    KeyedRowsModel<HeaderTabRow> tabs_{kHeaderTabRoles, this};
    MembersPopoverViewModel popover_;
    StoreBridge<WorkspaceStoreAspect> bridge_;  // last: released first
};

}  // namespace velnor
