#pragma once

// The screens between sign-in and the main canvas, one per state of the application session: a
// progress screen while workspaces are looked up, opened or signed out of, the invitation to
// create a first workspace, the picker, the create form, access unavailable, a retryable failure,
// and the main canvas, topped by the offline banner when the mounted copy is the cached one.
//
// The choice is a pure function of the session's state, whether a workspace store is mounted,
// and one flag of this view model's own, `showCreate`, which the user sets from the picker or the
// no-workspace screen. The flag is cleared by "Cancel", and whenever the session moves to a state
// that offers no create screen (a created workspace being opened, a sign-out, a failure), so the
// form never comes back later unasked.
//
// Without a session store (a launch that opens its own workspace, without the multi-workspace
// mount) the canvas shows at once.
//
// Keyboard: no screen moves the focus when it appears, except the create form, which puts it in
// its name field; Tab moves through the actions; Return and Space press the focused one.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/stores/session/app_root_state.h"
#include "core/tenancy/create_workspace_input.h"
#include "core/tenancy/workspace_access_error.h"
#include "workspace/viewmodels/common/keyed_list_model.h"
#include "workspace/viewmodels/common/store_bridge.h"
#include "workspace/viewmodels/entry/entry_appearance.h"
#include "workspace/viewmodels/entry/workspace_create_form_view_model.h"

namespace velnor {

class AppSessionStore;
enum class AppSessionAspect;

enum class WorkspaceEntryScreen {
    progress,
    noWorkspace,
    create,
    picker,
    accessUnavailable,
    retryableFailure,
    configurationBlocked,
    canvas,
};

// What the entry screens read of the session.
struct WorkspaceEntrySnapshot {
    // False while there is no usable session store (none yet, or paused by the version policy).
    bool sessionUsable = true;
    AppRootState state;
    std::int64_t pendingInvitationCount = 0;  // 0 without a bootstrap
    bool hasMountedWorkspace = false;
    bool isMutatingWorkspace = false;
    std::optional<WorkspaceAccessError> createError;

    bool operator==(const WorkspaceEntrySnapshot&) const = default;
};

// What the entry screens do to the session.
struct WorkspaceEntryActions {
    std::function<void()> retry = [] {};
    std::function<void(const TenantID<WorkspaceScope>&)> select = [](const auto&) {};
    std::function<void(const CreateWorkspaceInput&, const std::string&)> create =
        [](const auto&, const auto&) {};
};

struct WorkspaceEntryChoice {
    WorkspaceEntryScreen screen = WorkspaceEntryScreen::progress;
    // Only for the progress screen.
    std::string progressLabel;
    // Only for the canvas.
    bool offlineBanner = false;

    bool operator==(const WorkspaceEntryChoice&) const = default;
};

struct WorkspacePickerRow {
    QString id;
    QString name;

    const QString& key() const { return id; }
    bool operator==(const WorkspacePickerRow&) const = default;
};

class WorkspacePickerListModel : public KeyedListModel<WorkspacePickerRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The workspace entry view model provides the picker's rows.")

  public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, AccessibleNameRole };
    using KeyedListModel::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

  protected:
    QVariant roleData(const WorkspacePickerRow& row, int role) const override;
};

class WorkspaceEntryViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the workspace entry view model.")
    Q_PROPERTY(EntryAppearance* appearance READ appearance CONSTANT)
    Q_PROPERTY(Screen screen READ screenKind NOTIFY screenChanged)
    Q_PROPERTY(bool showsOfflineBanner READ showsOfflineBanner NOTIFY screenChanged)
    Q_PROPERTY(bool showCreate READ showCreate NOTIFY showCreateChanged)
    // The screen's identifier for accessibility and tests ("workspace-picker", ...).
    Q_PROPERTY(QString screenIdentifier READ screenIdentifier NOTIFY screenChanged)

    Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY screenChanged)

    Q_PROPERTY(QString noWorkspaceTitle READ noWorkspaceTitle CONSTANT)
    Q_PROPERTY(QString noWorkspaceMessage READ noWorkspaceMessage CONSTANT)
    Q_PROPERTY(QString noWorkspaceCreateTitle READ noWorkspaceCreateTitle CONSTANT)
    // Empty: no invitation line.
    Q_PROPERTY(QString invitationLine READ invitationLine NOTIFY screenChanged)

    Q_PROPERTY(QString pickerTitle READ pickerTitle CONSTANT)
    Q_PROPERTY(WorkspacePickerListModel* workspaces READ workspaces CONSTANT)
    Q_PROPERTY(QString pickerCreateTitle READ pickerCreateTitle CONSTANT)

    Q_PROPERTY(WorkspaceCreateFormViewModel* createForm READ createForm CONSTANT)

    Q_PROPERTY(QString accessTitle READ accessTitle CONSTANT)
    Q_PROPERTY(QString accessMessage READ accessMessage CONSTANT)
    Q_PROPERTY(QString tryAgainTitle READ tryAgainTitle CONSTANT)
    Q_PROPERTY(QString signOutTitle READ signOutTitle CONSTANT)
    Q_PROPERTY(bool signOutAvailable READ signOutAvailable CONSTANT)

    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY screenChanged)

    Q_PROPERTY(QString blockedTitle READ blockedTitle CONSTANT)
    Q_PROPERTY(QString blockedMessage READ blockedMessage CONSTANT)
    Q_PROPERTY(QString blockedSupportCodeLine READ blockedSupportCodeLine NOTIFY screenChanged)
    Q_PROPERTY(QString retryTitle READ retryTitle CONSTANT)
    Q_PROPERTY(QString checkForUpdatesTitle READ checkForUpdatesTitle CONSTANT)

    Q_PROPERTY(QString bannerText READ bannerText CONSTANT)
    Q_PROPERTY(QColor bannerFill READ bannerFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor bannerForeground READ bannerForeground NOTIFY appearanceChanged)
    // The picker's rows and the create form's field are white in either appearance, so their
    // text is fixed too.
    Q_PROPERTY(QColor whiteFill READ whiteFill CONSTANT)
    Q_PROPERTY(QColor onWhiteText READ onWhiteText CONSTANT)
    Q_PROPERTY(QColor onWhiteSecondaryText READ onWhiteSecondaryText CONSTANT)
    Q_PROPERTY(QColor onWhiteStroke READ onWhiteStroke NOTIFY appearanceChanged)
    Q_PROPERTY(QColor rowShadow READ rowShadow NOTIFY appearanceChanged)

  public:
    // The screen as QML tells them apart.
    enum class Screen {
        Progress = int(WorkspaceEntryScreen::progress),
        NoWorkspace = int(WorkspaceEntryScreen::noWorkspace),
        Create = int(WorkspaceEntryScreen::create),
        Picker = int(WorkspaceEntryScreen::picker),
        AccessUnavailable = int(WorkspaceEntryScreen::accessUnavailable),
        RetryableFailure = int(WorkspaceEntryScreen::retryableFailure),
        ConfigurationBlocked = int(WorkspaceEntryScreen::configurationBlocked),
        Canvas = int(WorkspaceEntryScreen::canvas),
    };
    Q_ENUM(Screen)

    // Without a session: the launch's own workspace, shown at once.
    explicit WorkspaceEntryViewModel(QObject* parent = nullptr);
    ~WorkspaceEntryViewModel() override;

    // Follows `session` from now on. `signOut`: the shell's sign-out; empty for none.
    void attachSession(std::shared_ptr<AppSessionStore> session, std::function<void()> signOut);
    // Stops following the session: the launch's own workspace shows at once again.
    void detachSession();
    bool isFollowingSession() const { return static_cast<bool>(session_); }
    // While the window's views are still over another store than the session's mounted one, the
    // canvas is held back (the workspace is still opening): the window would otherwise draw the
    // other store's canvas until it is loaded again over the mounted one.
    void setCanvasHeld(bool held);

    // The same, over plain values and actions, for a host that is not the session store.
    void setActions(WorkspaceEntryActions actions, std::function<void()> signOut);
    void apply(const WorkspaceEntrySnapshot& snapshot);

    // The one decision, from the session and the flag.
    static WorkspaceEntryChoice choose(const WorkspaceEntrySnapshot& snapshot, bool showCreate);

    EntryAppearance* appearance() { return &appearance_; }
    WorkspaceEntryScreen screen() const { return choice_.screen; }
    Screen screenKind() const { return static_cast<Screen>(choice_.screen); }
    // The screen's name ("picker", ...), for the log and tests.
    QString screenName() const;
    bool showsOfflineBanner() const { return choice_.offlineBanner; }
    bool showCreate() const { return showCreate_; }
    QString screenIdentifier() const;
    QString progressLabel() const;

    QString noWorkspaceTitle() const;
    QString noWorkspaceMessage() const;
    QString noWorkspaceCreateTitle() const;
    QString invitationLine() const;
    QString pickerTitle() const;
    WorkspacePickerListModel* workspaces() { return &workspaces_; }
    QString pickerCreateTitle() const;
    WorkspaceCreateFormViewModel* createForm() { return &createForm_; }
    QString accessTitle() const;
    QString accessMessage() const;
    QString tryAgainTitle() const;
    QString signOutTitle() const;
    bool signOutAvailable() const { return static_cast<bool>(signOut_); }
    QString failureMessage() const;
    QString blockedTitle() const;
    QString blockedMessage() const;
    QString blockedSupportCodeLine() const;
    QString retryTitle() const;
    QString checkForUpdatesTitle() const;
    QString bannerText() const;

    QColor bannerFill() const;
    QColor bannerForeground() const;
    QColor whiteFill() const { return Qt::white; }
    QColor onWhiteText() const;
    QColor onWhiteSecondaryText() const;
    QColor onWhiteStroke() const;
    QColor rowShadow() const;

    // Every text colour of these screens over its surface, in the current appearance.
    std::vector<TextSurfacePair> textSurfacePairs() const;

    // Actions of the screens.
    Q_INVOKABLE void openCreate();
    Q_INVOKABLE void cancelCreate();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void selectWorkspace(int row);
    // The container's "Check for Updates" on the configuration-blocked screen: the same check as
    // the screen shown before sign-in.
    Q_INVOKABLE void checkForUpdates();
    void setCheckForUpdates(std::function<void()> check) { checkForUpdates_ = std::move(check); }

  signals:
    void screenChanged();
    void showCreateChanged();
    void appearanceChanged();

  private:
    void update();
    void setShowCreate(bool show);
    void rebuildCreateForm();
    void feedCreateForm();
    WorkspaceEntrySnapshot snapshotOfSession() const;

    EntryAppearance appearance_;
    std::shared_ptr<AppSessionStore> session_;
    std::unique_ptr<StoreBridge<AppSessionAspect>> sessionBridge_;
    WorkspaceEntryActions actions_;
    std::function<void()> signOut_;
    std::function<void()> checkForUpdates_;
    WorkspaceEntrySnapshot snapshot_;
    bool showCreate_ = false;
    bool canvasHeld_ = false;
    WorkspaceEntryChoice choice_{WorkspaceEntryScreen::canvas, {}, false};
    WorkspacePickerListModel workspaces_;
    WorkspaceCreateFormViewModel createForm_{
        [this](const CreateWorkspaceInput& input, const std::string& key) {
            actions_.create(input, key);
        },
        [this] { cancelCreate(); }};
};

}  // namespace velnor
