#pragma once

// The workspace menu's content: the user's workspaces as far as the fail-closed directory allows,
// a switch through the navigation context's fenced operation, refusals reported in place, and the
// create form on a second surface. Every decision with authority belongs to the context and the
// session behind it; this presents them, keeps a second click from requesting a second switch,
// and asks to close once a switch was accepted.
//
// Keyboard: Escape on the create surface returns to the list and puts focus on the create button;
// Escape on the list closes the menu. Nothing takes focus when the menu opens.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#define VELNOR_CORE_HEADER "workspace/support/secure_workspace_directory_projection.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_spaces_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <memory>

#include "workspace/viewmodels/common/keyed_list_model.h"
#include "workspace/viewmodels/common/store_bridge.h"
#include "workspace/viewmodels/entry/entry_appearance.h"
#include "workspace/viewmodels/entry/workspace_create_form_view_model.h"

namespace velnor {

struct WorkspaceDirectoryRow {
    QString id;  // the workspace ID, lower case
    QString name;
    bool current = false;
    bool switchable = false;  // drawn as a button that switches
    QString accessibleName;
    QString accessibleValue;  // "Current workspace" on the current row
    QString hint;             // "Switch to this workspace" on a switchable row

    const QString& key() const { return id; }
    bool operator==(const WorkspaceDirectoryRow&) const = default;
};

inline const RoleTable<WorkspaceDirectoryRow> kWorkspaceDirectoryRowRoles{
    {"workspaceID", &WorkspaceDirectoryRow::id},
    {"name", &WorkspaceDirectoryRow::name},
    {"current", &WorkspaceDirectoryRow::current},
    {"switchable", &WorkspaceDirectoryRow::switchable},
    {"accessibleName", &WorkspaceDirectoryRow::accessibleName},
    {"accessibleValue", &WorkspaceDirectoryRow::accessibleValue},
    {"hint", &WorkspaceDirectoryRow::hint},
};

// One space of the mounted workspace: the one the sidebar shows is marked, the others switch.
struct WorkspaceSpaceRow {
    QString id;  // the space ID, lower case
    QString name;
    bool current = false;
    QString accessibleName;   // "Space, Marketing Agency"
    QString accessibleValue;  // "Current space" on the current row
    QString hint;             // "Switch to this space" on the others

    const QString& key() const { return id; }
    bool operator==(const WorkspaceSpaceRow&) const = default;
};

inline const RoleTable<WorkspaceSpaceRow> kWorkspaceSpaceRowRoles{
    {"spaceID", &WorkspaceSpaceRow::id},
    {"name", &WorkspaceSpaceRow::name},
    {"current", &WorkspaceSpaceRow::current},
    {"accessibleName", &WorkspaceSpaceRow::accessibleName},
    {"accessibleValue", &WorkspaceSpaceRow::accessibleValue},
    {"hint", &WorkspaceSpaceRow::hint},
};

struct WorkspaceMenuNotice {
    QString identifier;  // its object name, "secure-workspace-offline", ...
    QString symbol;
    QString title;
    QString message;
    QString reference;  // empty: no reference line
    QString announcement;

    const QString& key() const { return identifier; }
    bool operator==(const WorkspaceMenuNotice&) const = default;
};

inline const RoleTable<WorkspaceMenuNotice> kWorkspaceMenuNoticeRoles{
    {"identifier", &WorkspaceMenuNotice::identifier},
    {"symbol", &WorkspaceMenuNotice::symbol},
    {"title", &WorkspaceMenuNotice::title},
    {"message", &WorkspaceMenuNotice::message},
    {"reference", &WorkspaceMenuNotice::reference},
    {"announcement", &WorkspaceMenuNotice::announcement},
};

class WorkspaceSwitcherViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The workspace menu trigger provides its switcher.")
    Q_PROPERTY(Surface surface READ surface NOTIFY surfaceChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    // The notices above the list (or the create surface's), in the order they show.
    Q_PROPERTY(QAbstractItemModel* notices READ notices CONSTANT)
    Q_PROPERTY(QAbstractItemModel* rows READ rows CONSTANT)
    // Whether the list shows at all: not when there is no trustworthy directory.
    Q_PROPERTY(bool showsDirectory READ showsDirectory NOTIFY directoryChanged)
    // The notices under the list: the only-workspace or the read-only one, when either shows.
    Q_PROPERTY(QAbstractItemModel* trailingNotices READ trailingNotices CONSTANT)
    Q_PROPERTY(bool showsCreateButton READ showsCreateButton NOTIFY directoryChanged)
    Q_PROPERTY(bool createEnabled READ createEnabled NOTIFY directoryChanged)
    Q_PROPERTY(QString createTitle READ createTitle CONSTANT)
    Q_PROPERTY(QString createAccessibleValue READ createAccessibleValue NOTIFY directoryChanged)
    Q_PROPERTY(QString createHint READ createHint CONSTANT)
    Q_PROPERTY(bool showsCreateForm READ showsCreateForm NOTIFY surfaceChanged)
    Q_PROPERTY(WorkspaceCreateFormViewModel* createForm READ createForm CONSTANT)
    // The form's buttons and texts; the view keeps its `dark` with the theme.
    Q_PROPERTY(EntryAppearance* formAppearance READ formAppearance CONSTANT)
    // The spaces of the mounted workspace, listed once there is more than the default one: the
    // way back from a template's space to the channels of the others.
    Q_PROPERTY(bool showsSpaces READ showsSpaces NOTIFY spacesChanged)
    Q_PROPERTY(QString spacesTitle READ spacesTitle CONSTANT)
    Q_PROPERTY(QAbstractItemModel* spaces READ spaces CONSTANT)
    // What assistive technology was last told: a refused switch's notice.
    Q_PROPERTY(QString announcement READ announcement NOTIFY announced)

  public:
    enum class Surface { Directory, Create };
    Q_ENUM(Surface)

    using ContextSource = std::function<std::optional<WorkspaceTenantNavigationContext>()>;

    // `context` is read again at every refresh(); `dismiss` closes the menu.
    WorkspaceSwitcherViewModel(ContextSource context, std::function<void()> dismiss,
                               WorkspaceCreateFormViewModel::KeyMaker makeKey =
                                   WorkspaceIdempotencyKey::make,
                               QObject* parent = nullptr);

    // A new presentation of the menu: the list, no refusal, no accepted switch, a fresh form.
    void reset();
    // The context may have changed: rows, notices and the form's inputs follow it.
    void refresh();

    Surface surface() const { return surface_; }
    QString title() const;
    QAbstractItemModel* notices() { return &notices_; }
    const KeyedRowsModel<WorkspaceMenuNotice>& noticeList() const { return notices_; }
    QAbstractItemModel* rows() { return &rows_; }
    const KeyedRowsModel<WorkspaceDirectoryRow>& rowList() const { return rows_; }
    QAbstractItemModel* trailingNotices() { return &trailing_; }
    const KeyedRowsModel<WorkspaceMenuNotice>& trailingNoticeList() const { return trailing_; }
    bool showsDirectory() const;
    bool showsCreateButton() const;
    bool createEnabled() const;
    QString createTitle() const;
    QString createAccessibleValue() const;
    QString createHint() const;
    bool showsCreateForm() const;
    WorkspaceCreateFormViewModel* createForm() { return &form_; }
    EntryAppearance* formAppearance() { return &appearance_; }
    QString announcement() const { return announcement_; }
    bool hasAcceptedSwitch() const { return accepted_; }

    // The shown workspace's spaces; null: none listed. Replaced when another workspace is shown.
    void setSpaces(std::shared_ptr<WorkspaceSpacesStore> spaces);
    bool showsSpaces() const { return spaceRows_.rows().size() > 1; }
    QString spacesTitle() const;
    QAbstractItemModel* spaces() { return &spaceRows_; }
    const KeyedRowsModel<WorkspaceSpaceRow>& spaceList() const { return spaceRows_; }
    // The space at `row`: the sidebar shows its channels, a toast names it, the menu closes. The
    // current space's row does nothing.
    Q_INVOKABLE void switchSpace(int row);

    // The switchable row at `row` was chosen.
    Q_INVOKABLE void performSwitch(int row);
    // The same with the item exactly as listed, membership version included.
    void performSwitch(const WorkspaceTenantNavigationContext::WorkspaceItem& item);
    Q_INVOKABLE void openCreate();
    // Escape: from the form back to the list, from the list out of the menu.
    Q_INVOKABLE void handleExit();

  signals:
    void spacesChanged();
    void surfaceChanged();
    void directoryChanged();
    void announced();
    // The list came back after the form: the create button takes the focus.
    void focusCreateButtonRequested();

  private:
    bool switchingOffered() const;
    void setSurface(Surface surface);
    void rebuild();
    void feedForm(bool firstValues);
    void announce(const QString& text);
    void rebuildSpaces();

    ContextSource source_;
    std::function<void()> dismiss_;
    std::optional<WorkspaceTenantNavigationContext> context_;
    SecureWorkspaceDirectoryProjection projection_;
    Surface surface_ = Surface::Directory;
    std::optional<WorkspaceMountCommandRejection> rejection_;
    bool accepted_ = false;
    QString announcement_;
    WorkspaceCreateFormViewModel form_;
    EntryAppearance appearance_;
    KeyedRowsModel<WorkspaceMenuNotice> notices_{kWorkspaceMenuNoticeRoles, this};
    KeyedRowsModel<WorkspaceDirectoryRow> rows_{kWorkspaceDirectoryRowRoles, this};
    KeyedRowsModel<WorkspaceMenuNotice> trailing_{kWorkspaceMenuNoticeRoles, this};
    std::shared_ptr<WorkspaceSpacesStore> spacesStore_;
    std::vector<Uuid> spaceIDs_;  // in the order of spaceRows_
    KeyedRowsModel<WorkspaceSpaceRow> spaceRows_{kWorkspaceSpaceRowRoles, this};
    StoreBridge<WorkspaceStoreAspect> spacesBridge_;
};

// The notice shown for a refused switch.
WorkspaceMenuNotice workspaceSwitchNotice(WorkspaceMountCommandRejection rejection);

}  // namespace velnor
