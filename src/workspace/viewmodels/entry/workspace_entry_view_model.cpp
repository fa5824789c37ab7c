// Before any Qt header: the session store reaches the workspace store's headers.
#include "core/stores/session/app_session_store.h"

#include "workspace/viewmodels/entry/workspace_entry_view_model.h"

#include <utility>

#include "core/design/palette.h"

namespace velnor {

namespace {

// Palette channels are fractions, 1.0 being full intensity, and are narrowed explicitly because
// QColor::fromRgbF takes float in Qt 6.
QColor qcolor(const Color& color) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(color.opacity));
}

// Plain strings rather than tr() texts, because choose puts them into its result as data and
// progressLabel passes them on unchanged.
constexpr const char* checkingLabel = "Checking your workspaces…";
constexpr const char* openingLabel = "Opening your workspace…";

}  // namespace

// These names are what QML delegates bind to, so renaming one breaks its delegates without a C++
// compile error. The accessible name has its own role although roleData gives it the same value as
// the name.
QHash<int, QByteArray> WorkspacePickerListModel::roleNames() const {
    return {{IdRole, "workspaceId"}, {NameRole, "name"}, {AccessibleNameRole, "accessibleName"}};
}

QVariant WorkspacePickerListModel::roleData(const WorkspacePickerRow& row, int role) const {
    switch (role) {
        case IdRole:
            return row.id;
        case NameRole:
        case AccessibleNameRole:
            return row.name;
        default:
            return {};
    }
}

WorkspaceEntryViewModel::WorkspaceEntryViewModel(QObject* parent) : QObject(parent) {
    // Until a session is attached, the model stands for a ready workspace that is already mounted.
    // detachSession returns to the same values.
    snapshot_.state = AppRootState::workspaceReady();
    snapshot_.hasMountedWorkspace = true;
    // The colour getters read appearance_ on each call, so passing its signal on is enough to have
    // them read again.
    connect(&appearance_, &EntryAppearance::appearanceChanged, this,
            &WorkspaceEntryViewModel::appearanceChanged);
}

WorkspaceEntryViewModel::~WorkspaceEntryViewModel() = default;

// Switches the model to a session, which must not be null because it is dereferenced below.
// Actions are installed before the first snapshot is applied, so a screen that appears already has
// its callbacks.
void WorkspaceEntryViewModel::attachSession(std::shared_ptr<AppSessionStore> session,
                                            std::function<void()> signOut) {
    // The bridge's handlers read session_, so the old bridge goes before the pointer is replaced.
    sessionBridge_.reset();
    session_ = std::move(session);
    // The actions are stored in this model; holding the session weakly keeps them from prolonging
    // its life. Once the session is gone they do nothing.
    std::weak_ptr<AppSessionStore> weak = session_;
    setActions({
                   .retry =
                       [weak] {
                           if (auto s = weak.lock())
                               s->retry();
                       },
                   // The result is not shown: a workspace that cannot be opened moves the state on.
                   .select =
                       [weak](const TenantID<WorkspaceScope>& id) {
                           if (auto s = weak.lock())
                               (void)s->selectWorkspace(id);
                       },
                   .create =
                       [weak](const CreateWorkspaceInput& input, const std::string& key) {
                           if (auto s = weak.lock())
                               s->createWorkspace(input, key);
                       },
               },
               std::move(signOut));
    sessionBridge_ = std::make_unique<StoreBridge<AppSessionAspect>>();
    // Whichever aspect changes, the whole snapshot is read again. That way choose never works on a
    // mix of old and new values, at the price of some repeated work that the setters' equality
    // checks absorb.
    for (const auto aspect : {AppSessionAspect::state, AppSessionAspect::bootstrap,
                              AppSessionAspect::activeWorkspace, AppSessionAspect::activeTenant,
                              AppSessionAspect::mutation, AppSessionAspect::clientPolicy})
        sessionBridge_->on(aspect, [this] { apply(snapshotOfSession()); });
    sessionBridge_->attach(*session_);
    // The handlers only report later changes, so the session's current state is applied once by
    // hand.
    apply(snapshotOfSession());
}

// A second call returns at once. As in attachSession, the bridge is released before session_,
// since a handler that ran afterwards would dereference a null pointer.
void WorkspaceEntryViewModel::detachSession() {
    if (!session_)
        return;
    sessionBridge_.reset();
    session_.reset();
    setActions({}, {});
    WorkspaceEntrySnapshot own;
    own.state = AppRootState::workspaceReady();
    own.hasMountedWorkspace = true;
    apply(own);
}

// Copies what the screens need out of the session, so that choosing a screen does not touch the
// store. Needs session_ to be set; its callers are attachSession and the bridge handlers, which
// detachSession removes first.
WorkspaceEntrySnapshot WorkspaceEntryViewModel::snapshotOfSession() const {
    WorkspaceEntrySnapshot snapshot;
    snapshot.sessionUsable = !session_->isClientPolicySuspended();
    snapshot.state = session_->state();
    // Without a bootstrap the count keeps the snapshot's default.
    if (const auto& boot = session_->bootstrap())
        snapshot.pendingInvitationCount = boot->pendingInvitationCount;
    // Both are required: a store without an active tenant still counts as not mounted, and choose
    // then shows progress instead of the canvas.
    snapshot.hasMountedWorkspace = session_->activeWorkspaceStore() && session_->activeTenant();
    snapshot.isMutatingWorkspace = session_->isMutatingWorkspace();
    snapshot.createError = session_->createError();
    return snapshot;
}

void WorkspaceEntryViewModel::setActions(WorkspaceEntryActions actions,
                                         std::function<void()> signOut) {
    actions_ = std::move(actions);
    signOut_ = std::move(signOut);
}

// Decides the screen from its two arguments alone, so the same input gives the same screen.
// showCreate matters only in the noWorkspace and selectingWorkspace states, and a mounted
// workspace only in the two canvas states.
WorkspaceEntryChoice WorkspaceEntryViewModel::choose(const WorkspaceEntrySnapshot& snapshot,
                                                     bool showCreate) {
    using Kind = AppRootState::Kind;
    using S = WorkspaceEntryScreen;
    const auto progress = [](const char* label) {
        return WorkspaceEntryChoice{S::progress, label};
    };
    // Tested before the state, so a session suspended by client policy shows progress whatever its
    // state says, even configurationBlocked or signedOut.
    if (!snapshot.sessionUsable)
        return progress(checkingLabel);
    switch (snapshot.state.kind) {
        case Kind::launching:
        case Kind::restoringAuthentication:
        case Kind::resolvingWorkspaceAccess:
            return progress(checkingLabel);
        case Kind::signedOut:
            return progress("Signing you out…");
        case Kind::activatingWorkspace:
            return progress(openingLabel);
        case Kind::configurationBlocked:
            return {S::configurationBlocked};
        case Kind::noWorkspace:
            return {showCreate ? S::create : S::noWorkspace};
        case Kind::selectingWorkspace:
            return {showCreate ? S::create : S::picker};
        case Kind::accessUnavailable:
            return {S::accessUnavailable};
        case Kind::retryableFailure:
            return {S::retryableFailure};
        case Kind::workspaceReady:
        case Kind::offlineCachedWorkspace:
            // Never an empty canvas: without a mounted store the workspace is still opening.
            if (!snapshot.hasMountedWorkspace)
                return progress(openingLabel);
            // The last value is true just for the offline cached workspace, which shares the
            // canvas with the ready one.
            return {S::canvas, {}, snapshot.state.kind == Kind::offlineCachedWorkspace};
    }
    // The switch has no default, so a compiler can warn when a new kind is left out. A value that
    // matches no case ends up as progress.
    return progress(checkingLabel);
}

// Takes in a new snapshot in a fixed order: close or restart the create form, refresh the picker
// rows, feed the form, then choose the screen. update comes last because it reads showCreate_ and
// the form's state as the earlier steps left them.
void WorkspaceEntryViewModel::apply(const WorkspaceEntrySnapshot& snapshot) {
    // Both comparisons need the old snapshot, so they are made before it is overwritten.
    const AppRootState::Kind before = snapshot_.state.kind;
    const bool stateChanged = !(snapshot.state == snapshot_.state);
    snapshot_ = snapshot;
    // The create screen belongs to the two states that offer it. Leaving the no-workspace state
    // ends it; so does any state but the two (the created workspace opening, a sign-out, a
    // failure), so it never comes back later unasked.
    const auto kind = snapshot_.state.kind;
    using K = AppRootState::Kind;
    // Traced: noWorkspace to selectingWorkspace closes the form, and so does selectingWorkspace to
    // activatingWorkspace. selectingWorkspace to noWorkspace keeps it open but takes the branch
    // below. A new snapshot in the same state, such as one that only starts a mutation, changes
    // nothing here.
    if (kind != K::noWorkspace && (before == K::noWorkspace || kind != K::selectingWorkspace))
        setShowCreate(false);
    else if (showCreate_ && kind != before)
        rebuildCreateForm();  // the other state's create screen starts empty
    // A snapshot that differs only in other fields, such as the create error, leaves the rows
    // alone. A change to any state but selectingWorkspace empties the list.
    if (stateChanged) {
        std::vector<WorkspacePickerRow> rows;
        if (kind == AppRootState::Kind::selectingWorkspace)
            for (const auto& summary : snapshot_.state.workspaces)
                rows.push_back({QString::fromStdString(summary.id.description()),
                                QString::fromStdString(summary.name)});
        workspaces_.apply(std::move(rows));
    }
    // Runs whether or not the form is on screen. Right after a rebuild it has no effect, as the
    // form already holds these same values.
    feedCreateForm();
    update();
}

// While held, the ready and offline states show the opening progress as if nothing were mounted;
// other states are unaffected.
void WorkspaceEntryViewModel::setCanvasHeld(bool held) {
    if (held == canvasHeld_)
        return;
    canvasHeld_ = held;
    update();
}

void WorkspaceEntryViewModel::update() {
    // The hold is applied to a copy. snapshot_ keeps the real value, so releasing the hold brings
    // the canvas back without a new snapshot from the session.
    WorkspaceEntrySnapshot shown = snapshot_;
    if (canvasHeld_)
        shown.hasMountedWorkspace = false;
    const WorkspaceEntryChoice next = choose(shown, showCreate_);
    // Compared with the old choice_, so this must come before the assignment below. Rebuilding on
    // every update would wipe the typed name whenever the session reports a change.
    if (next.screen == WorkspaceEntryScreen::create && choice_.screen != next.screen)
        rebuildCreateForm();
    // The texts of a screen follow the snapshot even when the screen stays.
    choice_ = next;
    emit screenChanged();
}

// Only records the flag and signals it. The screen follows when update runs, which each caller
// does afterwards.
void WorkspaceEntryViewModel::setShowCreate(bool show) {
    if (show == showCreate_)
        return;
    showCreate_ = show;
    emit showCreateChanged();
}

// An error still in the snapshot can thus be visible when the form opens, but it is not announced.
void WorkspaceEntryViewModel::rebuildCreateForm() {
    // The host's values as they are now are the form's first values, not changes to react to.
    createForm_.reset(snapshot_.isMutatingWorkspace, snapshot_.createError);
}

void WorkspaceEntryViewModel::feedCreateForm() {
    // The failure goes first because setPending(false) settles the attempt from the stored
    // failure. In the reverse order a definite refusal arriving together with the end of the
    // mutation would be recorded as ambiguous, and its key kept for re-sending.
    createForm_.setFailure(snapshot_.createError);
    createForm_.setPending(snapshot_.isMutatingWorkspace);
}

QString WorkspaceEntryViewModel::screenName() const {
    switch (choice_.screen) {
        case WorkspaceEntryScreen::progress:
            return QStringLiteral("progress");
        case WorkspaceEntryScreen::noWorkspace:
            return QStringLiteral("noWorkspace");
        case WorkspaceEntryScreen::create:
            return QStringLiteral("create");
        case WorkspaceEntryScreen::picker:
            return QStringLiteral("picker");
        case WorkspaceEntryScreen::accessUnavailable:
            return QStringLiteral("accessUnavailable");
        case WorkspaceEntryScreen::retryableFailure:
            return QStringLiteral("retryableFailure");
        case WorkspaceEntryScreen::configurationBlocked:
            return QStringLiteral("configurationBlocked");
        case WorkspaceEntryScreen::canvas:
            return QStringLiteral("canvas");
    }
    return {};
}

// A second set of strings, separate from screenName: the progress screen is "progress" there and
// "workspace-bootstrap-progress" here. Changing one does not change the other.
QString WorkspaceEntryViewModel::screenIdentifier() const {
    switch (choice_.screen) {
        case WorkspaceEntryScreen::progress:
            return QStringLiteral("workspace-bootstrap-progress");
        case WorkspaceEntryScreen::noWorkspace:
            return QStringLiteral("no-workspace");
        case WorkspaceEntryScreen::create:
            return QStringLiteral("create-workspace");
        case WorkspaceEntryScreen::picker:
            return QStringLiteral("workspace-picker");
        case WorkspaceEntryScreen::accessUnavailable:
            return QStringLiteral("access-unavailable");
        case WorkspaceEntryScreen::retryableFailure:
            return QStringLiteral("retryable-failure");
        case WorkspaceEntryScreen::configurationBlocked:
            return QStringLiteral("configuration-blocked");
        case WorkspaceEntryScreen::canvas:
            return QStringLiteral("workspace-session-canvas");
    }
    return {};
}

QString WorkspaceEntryViewModel::progressLabel() const {
    // Shown verbatim: the label is data handed to the screen, not looked up.
    return QString::fromStdString(choice_.progressLabel);
}

QString WorkspaceEntryViewModel::noWorkspaceTitle() const {
    return tr("Create your workspace");
}

QString WorkspaceEntryViewModel::noWorkspaceMessage() const {
    return tr("You're not a member of any workspace yet. Create one to get started.");
}

QString WorkspaceEntryViewModel::noWorkspaceCreateTitle() const {
    return QStringLiteral("Create a workspace");  // a button title: shown as given
}

// Empty for zero or a negative count. 1 gives "You have 1 pending invitation." and 3 gives "You
// have 3 pending invitations."
QString WorkspaceEntryViewModel::invitationLine() const {
    const std::int64_t count = snapshot_.pendingInvitationCount;
    if (count <= 0)
        return {};
    // Each arg call fills the lowest-numbered marker left, so the count has to be given before the
    // plural ending.
    return tr("You have %1 pending invitation%2.")
        .arg(static_cast<qlonglong>(count))
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString WorkspaceEntryViewModel::pickerTitle() const {
    return tr("Choose a workspace");
}

QString WorkspaceEntryViewModel::pickerCreateTitle() const {
    return QStringLiteral("Create a new workspace");  // a button title: shown as given
}

QString WorkspaceEntryViewModel::accessTitle() const {
    return tr("Access unavailable");
}

QString WorkspaceEntryViewModel::accessMessage() const {
    return tr(
        "This workspace isn't available for your account. If you think this is a mistake, "
        "contact your workspace owner.");
}

QString WorkspaceEntryViewModel::tryAgainTitle() const {
    return QStringLiteral("Try again");  // a button title: shown as given
}

QString WorkspaceEntryViewModel::signOutTitle() const {
    return QStringLiteral("Sign out");  // a button title: shown as given
}

// The state's message is passed on for this kind only, so text from another state cannot show up
// here. blockedSupportCodeLine guards the support code in the same way.
QString WorkspaceEntryViewModel::failureMessage() const {
    if (snapshot_.state.kind != AppRootState::Kind::retryableFailure)
        return {};
    return QString::fromStdString(snapshot_.state.message);
}

QString WorkspaceEntryViewModel::blockedTitle() const {
    return tr("Velnor can't start securely");
}

QString WorkspaceEntryViewModel::blockedMessage() const {
    return tr(
        "This copy of Velnor is missing a valid configuration. Update the app, or contact "
        "support and mention the code below.");
}

QString WorkspaceEntryViewModel::blockedSupportCodeLine() const {
    if (snapshot_.state.kind != AppRootState::Kind::configurationBlocked)
        return {};
    return tr("Support code: %1").arg(QString::fromStdString(snapshot_.state.supportCode));
}

QString WorkspaceEntryViewModel::retryTitle() const {
    return tr("Retry");
}

QString WorkspaceEntryViewModel::checkForUpdatesTitle() const {
    return tr("Check for Updates");
}

QString WorkspaceEntryViewModel::bannerText() const {
    return tr("Offline — showing your last saved workspace. Changes are paused.");
}

// Uses the same scheme test as bannerForeground, so text and fill switch together when the
// appearance changes.
QColor WorkspaceEntryViewModel::bannerFill() const {
    return qcolor(velnor_palette::tiffanyBlueFill.value(appearance_.dark() ? ColorScheme::dark
                                                                           : ColorScheme::light));
}

QColor WorkspaceEntryViewModel::bannerForeground() const {
    return qcolor(velnor_palette::tiffanyBlueForeground.value(
        appearance_.dark() ? ColorScheme::dark : ColorScheme::light));
}

// Takes the light value in both appearances: the rows and the name field it is used on stay white,
// where a dark scheme's text colour would not suit.
QColor WorkspaceEntryViewModel::onWhiteText() const {
    return qcolor(velnor_palette::primaryText.light);
}

QColor WorkspaceEntryViewModel::onWhiteSecondaryText() const {
    // The light appearance's tertiary grey is too faint for text on white; this one reads at
    // 4.5:1 and still sits below the name.
    return QColor::fromRgbF(0.42f, 0.42f, 0.44f);
}

// White at 15.2% opacity in the dark appearance, black at 8% in the light one.
QColor WorkspaceEntryViewModel::onWhiteStroke() const {
    return appearance_.dark() ? QColor::fromRgbF(1, 1, 1, 0.152f)
                              : QColor::fromRgbF(0, 0, 0, 0.08f);
}

QColor WorkspaceEntryViewModel::rowShadow() const {
    return QColor::fromRgbF(0, 0, 0, appearance_.dark() ? 0.20f : 0.05f);
}

// Adds the entry screens' own pairs to those of the shared appearance, each as a label, a text
// colour and the surface behind it. The colours come from the getters above, so the list follows a
// palette change, but it describes only the current appearance; the other needs a second call
// after a switch.
std::vector<TextSurfacePair> WorkspaceEntryViewModel::textSurfacePairs() const {
    std::vector<TextSurfacePair> pairs = appearance_.textSurfacePairs();
    pairs.push_back(
        {QStringLiteral("picker row name on its white row"), onWhiteText(), whiteFill()});
    pairs.push_back({QStringLiteral("picker row chevron on its white row"), onWhiteSecondaryText(),
                     whiteFill()});
    pairs.push_back(
        {QStringLiteral("workspace name typed on the white field"), onWhiteText(), whiteFill()});
    pairs.push_back({QStringLiteral("workspace name placeholder on the white field"),
                     onWhiteSecondaryText(), whiteFill()});
    pairs.push_back(
        {QStringLiteral("offline banner text on its fill"), bannerForeground(), bannerFill()});
    return pairs;
}

// Accepts the same two states in which apply lets the form stay open. If it is open already,
// update sees the create screen unchanged and the typed name survives.
void WorkspaceEntryViewModel::openCreate() {
    const auto kind = snapshot_.state.kind;
    if (kind != AppRootState::Kind::noWorkspace && kind != AppRootState::Kind::selectingWorkspace)
        return;
    setShowCreate(true);
    update();
}

// With the flag off, choose falls back to the noWorkspace or picker screen according to the state.
// The typed name is cleared only when the create screen is next entered.
void WorkspaceEntryViewModel::cancelCreate() {
    if (!showCreate_)
        return;
    setShowCreate(false);
    update();
}

void WorkspaceEntryViewModel::retry() {
    actions_.retry();
}

void WorkspaceEntryViewModel::checkForUpdates() {
    if (checkForUpdates_)
        checkForUpdates_();
}

void WorkspaceEntryViewModel::signOut() {
    // Empty after detachSession, in which case the call does nothing.
    if (signOut_)
        signOut_();
}

// Checks the screen as well as the row, so a late click is ignored once another screen has
// replaced the picker. With three rows, 0 to 2 are accepted.
void WorkspaceEntryViewModel::selectWorkspace(int row) {
    if (choice_.screen != WorkspaceEntryScreen::picker || row < 0 || row >= workspaces_.count())
        return;
    // Rows keep the id as the text made by description(), so it is parsed back here. Text that
    // does not parse selects nothing.
    const auto id = TenantID<WorkspaceScope>::parse(workspaces_.at(row).id.toStdString());
    if (id)
        actions_.select(*id);
}

}  // namespace velnor
