#pragma once

// The people-and-access page: the controls row (search, role filter, invite button), the notice
// of a failed action, the member roster and the pending invitations, or the unavailable card when
// the workspace has no roster store. Every permission, load and action is the roster store's; this
// model decides what is on screen, in which words, and which entries each menu offers.
//
// The roster and the invitations are one keyed list of page rows (the two sections' headers,
// rows, empty lines and load-more buttons); each section's card reads its own part of it.
//
// Destructive and mail-sending actions wait for a confirmation the model holds: it keeps the row
// as it was when its button was pressed, and confirming calls the store once.

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_team_access_store.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/stores/people_access_store.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/platform/text/date_time_format.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "workspace/viewmodels/common/keyed_list_model.h"
#include "workspace/viewmodels/common/store_bridge.h"

namespace velnor {

// One member of the roster as its row draws it.
struct PeopleMemberRow {
    QString name;
    QString emailLine;
    QString roleTitle;
    QString roleSymbol;
    QString accessLabel;
    QString accessibleName;
    // The role column: a menu of the assignable roles, or the plain pill with its reason.
    bool roleMenu = false;
    QString roleAccessibleName;
    QString roleHelp;
    QStringList roleChoices;
    int checkedRole = -1;  // the member's current role among the choices; -1: none
    // The actions column: the menu (with only the entries allowed), else a lock with its reason.
    bool hasMenu = false;
    bool canSuspend = false;
    bool canRemove = false;
    QString menuAccessibleName;
    QString lockReason;
    bool last = false;  // no divider below it

    bool operator==(const PeopleMemberRow&) const = default;
};

// One pending invitation as its row draws it.
struct PeopleInvitationRow {
    QString recipient;
    QString summary;
    QString cooldown;
    QString badgeLabel;
    QString badgeSymbol;
    int badgeTone = 0;  // PeopleAccessViewModel::BadgeTone
    QString badgeAccessibleName;
    bool canResend = false;
    bool canRevoke = false;
    QString resendAccessibleName;
    QString revokeAccessibleName;
    bool last = false;  // no divider below it

    bool operator==(const PeopleInvitationRow&) const = default;
};

// A section's header, empty line or load-more button.
struct PeopleSectionRow {
    QString title;
    QString subtitle;
    int count = -1;  // -1: no count badge
    QString text;
    bool loading = false;

    bool operator==(const PeopleSectionRow&) const = default;
};

struct PeoplePageRow {
    QString id;
    int kind = 0;  // PeopleAccessViewModel::RowKind
    std::variant<PeopleSectionRow, PeopleMemberRow, PeopleInvitationRow> part;

    const QString& key() const { return id; }
    const PeopleMemberRow* member() const { return std::get_if<PeopleMemberRow>(&part); }
    const PeopleInvitationRow* invitation() const {
        return std::get_if<PeopleInvitationRow>(&part);
    }
    const PeopleSectionRow* section() const { return std::get_if<PeopleSectionRow>(&part); }
    bool operator==(const PeoplePageRow&) const = default;
};

extern const RoleTable<PeoplePageRow> kPeoplePageRoles;

class PeopleAccessViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the people page.")
    Q_PROPERTY(bool available READ available NOTIFY availabilityChanged)
    Q_PROPERTY(QAbstractItemModel* rows READ rows CONSTANT)
    // What each section's card lists: its rows, else its empty line, then its load-more button.
    Q_PROPERTY(QAbstractItemModel* memberCard READ memberCard CONSTANT)
    Q_PROPERTY(QAbstractItemModel* invitationCard READ invitationCard CONSTANT)
    Q_PROPERTY(int memberCount READ memberCount NOTIFY sectionsChanged)
    Q_PROPERTY(bool showsInvitations READ showsInvitations NOTIFY sectionsChanged)
    Q_PROPERTY(int invitationCount READ invitationCount NOTIFY sectionsChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY controlsChanged)
    Q_PROPERTY(QString roleFilterLabel READ roleFilterLabel NOTIFY controlsChanged)
    Q_PROPERTY(
        QString roleFilterAccessibleName READ roleFilterAccessibleName NOTIFY controlsChanged)
    Q_PROPERTY(QStringList roleFilterChoices READ roleFilterChoices CONSTANT)
    Q_PROPERTY(bool canInvite READ canInvite NOTIFY controlsChanged)
    Q_PROPERTY(QString inviteHelp READ inviteHelp NOTIFY controlsChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(bool confirming READ confirming NOTIFY confirmationChanged)
    Q_PROPERTY(QString confirmationTitle READ confirmationTitle NOTIFY confirmationChanged)
    Q_PROPERTY(QString confirmationMessage READ confirmationMessage NOTIFY confirmationChanged)
    Q_PROPERTY(QString confirmationAction READ confirmationAction NOTIFY confirmationChanged)
    Q_PROPERTY(bool confirmationDestructive READ confirmationDestructive NOTIFY confirmationChanged)

  public:
    enum class RowKind {
        MembersHeader,
        Member,
        MembersEmpty,
        MembersMore,
        InvitationsHeader,
        Invitation,
        InvitationsEmpty,
        InvitationsMore,
    };
    Q_ENUM(RowKind)
    enum class BadgeTone { Neutral, Success, Failure };
    Q_ENUM(BadgeTone)
    enum class Confirmation { None, Suspend, Remove, Resend, Revoke };
    Q_ENUM(Confirmation)

    struct Dependencies {
        std::shared_ptr<WorkspaceTeamAccessStore> store;
        // Where the Resend buttons are looked at again when their cooldown ends.
        MainExecutor& executor;
        // The roster store's clock: cooldowns and the summary's relative dates read it.
        const Clock& clock;
    };

    explicit PeopleAccessViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~PeopleAccessViewModel() override;

    bool available() const { return people_ != nullptr; }
    QAbstractItemModel* rows() { return &rows_; }
    QAbstractItemModel* memberCard() { return memberCard_.get(); }
    QAbstractItemModel* invitationCard() { return invitationCard_.get(); }
    // The header counts; -1: none listed, so no count shows.
    int memberCount() const;
    bool showsInvitations() const;
    int invitationCount() const;
    const std::vector<PeoplePageRow>& pageRows() const { return rows_.rows(); }
    std::vector<PeopleMemberRow> memberRows() const;
    std::vector<PeopleInvitationRow> invitationRows() const;

    QString searchText() const;
    QString roleFilterLabel() const;
    QString roleFilterAccessibleName() const;
    static QStringList roleFilterChoices();
    bool canInvite() const;
    QString inviteHelp() const;
    QString notice() const;

    bool confirming() const { return confirmation_.kind != Confirmation::None; }
    Confirmation confirmationKind() const { return confirmation_.kind; }
    QString confirmationTitle() const;
    QString confirmationMessage() const;
    QString confirmationAction() const;
    bool confirmationDestructive() const;

    // The page came on screen: the lists reload from their first pages.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void setSearchText(const QString& text);
    // Escape in the search field: empties it; false (nothing done) when it is already empty.
    Q_INVOKABLE bool escapeSearch();
    // 0: all roles; 1 to 4: owners, admins, members, guests.
    Q_INVOKABLE void chooseRoleFilter(int index);
    Q_INVOKABLE void invite();
    Q_INVOKABLE void dismissNotice();
    Q_INVOKABLE void loadMoreMembers();
    Q_INVOKABLE void loadMoreInvitations();

    // The role menu of a member row (by its key): the member's current role only closes it.
    Q_INVOKABLE void chooseRole(const QString& rowKey, int choice);
    Q_INVOKABLE void askSuspend(const QString& rowKey);
    Q_INVOKABLE void askRemove(const QString& rowKey);
    Q_INVOKABLE void askResend(const QString& rowKey);
    Q_INVOKABLE void askRevoke(const QString& rowKey);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancelConfirmation();

  signals:
    void availabilityChanged();
    void controlsChanged();
    void noticeChanged();
    void confirmationChanged();
    void sectionsChanged();

  private:
    struct Pending {
        Confirmation kind = Confirmation::None;
        std::optional<WorkspaceRosterMember> member;
        std::optional<WorkspaceInvitation> invitation;
    };

    void attachPeople();
    void rebuildMembers();
    void rebuildInvitations();
    void applyRows();
    void scheduleCooldownEnd();
    const WorkspaceRosterMember* memberFor(const QString& rowKey) const;
    const WorkspaceInvitation* invitationFor(const QString& rowKey) const;
    PeopleMemberRow memberRow(const WorkspaceRosterMember& member, bool last) const;
    PeopleInvitationRow invitationRow(const WorkspaceInvitation& invitation, Timestamp now,
                                      bool last) const;
    const PeopleSectionRow* sectionHeader(RowKind kind) const;
    QString summary(const WorkspaceInvitation& invitation, Timestamp now) const;

    std::shared_ptr<WorkspaceTeamAccessStore> store_;
    MainExecutor& executor_;
    const Clock& clock_;
    std::shared_ptr<PeopleAccessStore> people_;
    text::RelativeTimeFormat relativeTime_;
    std::vector<PeoplePageRow> memberPart_;
    std::vector<PeoplePageRow> invitationPart_;
    Pending confirmation_;
    // The Resend cooldown re-evaluation: the earliest end scheduled, and who may still run it.
    std::optional<Timestamp> cooldownEnd_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    KeyedRowsModel<PeoplePageRow> rows_{kPeoplePageRoles};
    std::unique_ptr<QSortFilterProxyModel> memberCard_;
    std::unique_ptr<QSortFilterProxyModel> invitationCard_;
    StoreBridge<PeopleAccessAspect> peopleBridge_;
    StoreBridge<WorkspaceStoreAspect> bridge_;  // last: released first
};

}  // namespace velnor
