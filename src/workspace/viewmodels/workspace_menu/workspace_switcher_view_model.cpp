/*
 * Turns a snapshot of the workspace context into what the workspace menu shows, and sends a chosen
 * row back through that context. The constructor, reset() and refresh() read the snapshot and
 * derive the projection from it, feedForm() passes the create form its inputs, and rebuild() fills
 * the notices and rows from the stored state, so state has to change before rebuild() runs. The
 * spaces follow a separate path: a store bridge calls rebuildSpaces(), independent of the context.
 */
#include "workspace/viewmodels/workspace_menu/workspace_switcher_view_model.h"

#include <QCoreApplication>
#include <utility>

#include "core/tenancy/workspace_access_presentation.h"
#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

namespace {

using Rejection = WorkspaceMountCommandRejection;
using Availability = SecureWorkspaceDirectoryProjection::Availability;

// The present, non-empty parts joined with ". ".
QString compose(const QString& title, const QString& message, const QString& reference) {
    QStringList parts;
    for (const auto& part : {title, message, reference})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(". "));
}

// Fills the struct by position, so the values must keep the field order of WorkspaceMenuNotice.
// The C strings are copied into QStrings here, so a pointer from c_str() need only live for the
// call.
WorkspaceMenuNotice notice(const char* identifier, const char* symbol, const QString& title,
                           const QString& message, const QString& reference = {}) {
    return {QString::fromUtf8(identifier),     QString::fromUtf8(symbol), title, message, reference,
            compose(title, message, reference)};
}

// A free function has no tr(), so the class name is passed to translate() by hand, which keeps
// these texts in the same translation context as the members' texts.
WorkspaceMenuNotice unavailableNotice() {
    return notice("secure-workspace-unavailable", "circle.slash",
                  QCoreApplication::translate("velnor::WorkspaceSwitcherViewModel",
                                              "Workspace menu unavailable"),
                  QCoreApplication::translate(
                      "velnor::WorkspaceSwitcherViewModel",
                      "An authorized workspace must be mounted before this menu can open."));
}

}  // namespace

// An action in progress gets its own text, which asks the user to wait. Other refusals are reduced
// to an access error code whose presentation supplies symbol and message: staleMount, for example,
// becomes versionConflict. Both paths use the same identifier, so the notice keeps one list key
// whichever refusal it shows.
WorkspaceMenuNotice workspaceSwitchNotice(Rejection rejection) {
    if (rejection == Rejection::mutationInProgress)
        return notice("secure-workspace-switch-error", "hourglass",
                      QCoreApplication::translate("velnor::WorkspaceSwitcherViewModel",
                                                  "Another workspace action is in progress"),
                      QCoreApplication::translate(
                          "velnor::WorkspaceSwitcherViewModel",
                          "Wait for the current workspace action to finish, then try again."));
    using Code = WorkspaceAccessError::Code;
    Code code = Code::workspaceUnavailable;
    switch (rejection) {
        case Rejection::staleMount:
        case Rejection::membershipChanged:
            code = Code::versionConflict;
            break;
        case Rejection::offline:
            code = Code::offline;
            break;
        case Rejection::unavailable:
        case Rejection::currentWorkspace:
        case Rejection::mutationInProgress:
            code = Code::workspaceUnavailable;
            break;
    }
    const WorkspaceAccessPresentation shown(
        WorkspaceAccessPresentation::Operation::switchWorkspace(false), WorkspaceAccessError(code));
    return notice("secure-workspace-switch-error", shown.symbolName.c_str(),
                  QCoreApplication::translate("velnor::WorkspaceSwitcherViewModel",
                                              "Workspace switch needs attention"),
                  toQString(shown.message));
}

// The context source must be callable, since it is invoked without a check and an empty
// std::function throws; dismiss may be empty, as each use tests it. The create callback reads
// context_ when it runs, so it uses the latest snapshot and not the one from construction.
WorkspaceSwitcherViewModel::WorkspaceSwitcherViewModel(
    ContextSource context, std::function<void()> dismiss,
    WorkspaceCreateFormViewModel::KeyMaker makeKey, QObject* parent)
    : QObject(parent),
      source_(std::move(context)),
      dismiss_(std::move(dismiss)),
      form_(
          [this](const CreateWorkspaceInput& input, const std::string& key) {
              // The outcome reaches the form only through the context's pending flag and
              // failure; the immediate answer is not used.
              if (context_ && context_->createAction)
                  (void)context_->createAction(input, key);
          },
          [this] {
              if (surface_ == Surface::Create)
                  setSurface(Surface::Directory);
          },
          std::move(makeKey)) {
    context_ = source_();
    projection_ = SecureWorkspaceDirectoryProjection::of(context_);
    feedForm(true);
    rebuild();
}

// Only here does accepted_ go back to false: after an accepted switch, further switches and
// openCreate() are ignored until this runs.
void WorkspaceSwitcherViewModel::reset() {
    context_ = source_();
    projection_ = SecureWorkspaceDirectoryProjection::of(context_);
    rejection_.reset();
    accepted_ = false;
    announcement_.clear();
    const bool moved = surface_ != Surface::Directory;
    // Assigned directly because setSurface() would also request focus for the create button. It
    // has to precede rebuild(), which picks its content by surface_.
    surface_ = Surface::Directory;
    feedForm(true);
    rebuild();
    if (moved)
        emit surfaceChanged();
}

// Leaves surface_, rejection_ and accepted_ alone, so a refusal is not forgotten and an open form
// is not closed when the context changes.
void WorkspaceSwitcherViewModel::refresh() {
    context_ = source_();
    projection_ = SecureWorkspaceDirectoryProjection::of(context_);
    feedForm(false);
    rebuild();
    emit surfaceChanged();  // the form shows only with a context
}

// With firstValues the form is reset and receives pending and failure in one call; otherwise only
// its inputs are updated. Without a context it is told that creation is unavailable, nothing is
// pending and nothing failed.
void WorkspaceSwitcherViewModel::feedForm(bool firstValues) {
    const bool available =
        context_ &&
        context_->availability == WorkspaceTenantNavigationContext::Availability::online &&
        static_cast<bool>(context_->createAction);
    const bool pending = context_ && context_->mutationState.isPending;
    const auto failure =
        context_ ? context_->mutationState.failure : std::optional<WorkspaceAccessError>();
    form_.setCreateAvailable(available);
    if (firstValues) {
        form_.reset(pending, failure);
        return;
    }
    // The failure first: a request that ends resolves its attempt against the failure it ended
    // with, and the session's snapshot carries both at once.
    form_.setFailure(failure);
    form_.setPending(pending);
}

QString WorkspaceSwitcherViewModel::title() const {
    return tr("Workspaces");
}

bool WorkspaceSwitcherViewModel::switchingOffered() const {
    return context_ &&
           context_->availability == WorkspaceTenantNavigationContext::Availability::online &&
           !context_->mutationState.isPending && context_->createAction && context_->switchAction;
}

bool WorkspaceSwitcherViewModel::showsDirectory() const {
    return surface_ == Surface::Directory && projection_.isMounted();
}

// showsDirectory() has to come first: context_ is dereferenced here without a test of its own,
// relying on the projection being mounted only when a context is present.
bool WorkspaceSwitcherViewModel::showsCreateButton() const {
    return showsDirectory() && projection_.availability() == Availability::online &&
           context_->availability == WorkspaceTenantNavigationContext::Availability::online &&
           static_cast<bool>(context_->createAction);
}

// A pending action disables the button but does not hide it; createAccessibleValue() then gives
// the reason.
bool WorkspaceSwitcherViewModel::createEnabled() const {
    return showsCreateButton() && !context_->mutationState.isPending;
}

QString WorkspaceSwitcherViewModel::createTitle() const {
    return tr("Create workspace");
}

QString WorkspaceSwitcherViewModel::createAccessibleValue() const {
    return context_ && context_->mutationState.isPending
               ? tr("Unavailable while a workspace action is in progress")
               : QString();
}

QString WorkspaceSwitcherViewModel::createHint() const {
    return tr("Open the secure Workspace creation form");
}

bool WorkspaceSwitcherViewModel::showsCreateForm() const {
    return surface_ == Surface::Create && context_.has_value();
}

// Builds the lists in locals and applies them together at the end. On the create surface, or
// without a mounted directory, rows stays empty, so performSwitch(int) then finds no valid index.
// Notices above the list appear in push order: refused switch, failed action, offline.
void WorkspaceSwitcherViewModel::rebuild() {
    std::vector<WorkspaceMenuNotice> above;
    std::vector<WorkspaceMenuNotice> below;
    std::vector<WorkspaceDirectoryRow> rows;
    if (surface_ == Surface::Create) {
        if (!context_)
            above.push_back(unavailableNotice());
    } else if (!projection_.isMounted()) {
        above.push_back(unavailableNotice());
    } else {
        if (rejection_)
            above.push_back(workspaceSwitchNotice(*rejection_));
        // This failure comes from the context, while rejection_ is set by this class, so both
        // notices can show at once.
        if (const auto& failure = context_->mutationState.failure) {
            const WorkspaceAccessPresentation shown(
                WorkspaceAccessPresentation::Operation::create(false), *failure);
            const auto reference = shown.referenceText();
            above.push_back(notice("secure-workspace-action-error", shown.symbolName.c_str(),
                                   tr("Workspace action needs attention"), toQString(shown.message),
                                   reference ? toQString(*reference) : QString()));
        }
        const bool online = projection_.availability() == Availability::online;
        if (!online)
            above.push_back(notice("secure-workspace-offline", "wifi.slash",
                                   tr("Offline — saved Workspaces"),
                                   tr("Reconnect before switching Workspaces.")));
        const bool offered = switchingOffered();
        for (const auto& row : projection_.rows()) {
            const bool current = row.kind == SecureWorkspaceDirectoryProjection::Row::Kind::current;
            const bool switchable = !current && offered;
            rows.push_back({
                .id = toQString(row.id().rawValue.lowercaseString()),
                .name = toQString(row.workspace.name),
                .current = current,
                .switchable = switchable,
                //: Accessible name for a read-only Workspace directory row.
                .accessibleName = tr("Workspace, %1").arg(toQString(row.workspace.name)),
                .accessibleValue = row.currentAccessibilityValue()
                                       //: Accessible value for the securely mounted Workspace row.
                                       ? tr("Current workspace")
                                       : QString(),
                .hint = switchable ? tr("Switch to this workspace") : QString(),
            });
        }
        // A single row gets the only-workspace notice even while an action is pending. With three
        // rows and a pending action, offered is false, so no row is switchable and the read-only
        // notice appears. Offline adds nothing here, because its notice already stands above the
        // list.
        if (online) {
            if (projection_.rows().size() == 1)
                below.push_back(
                    notice("secure-workspace-only", "tray", tr("No other Workspaces available"),
                           tr("This is the only Workspace available to your account.")));
            else if (!offered)
                below.push_back(
                    notice("secure-workspace-readonly", "circle.slash",
                           tr("Workspace switching unavailable"),
                           tr("Finish the current workspace action before switching.")));
        }
    }
    notices_.apply(std::move(above));
    rows_.apply(std::move(rows));
    trailing_.apply(std::move(below));
    emit directoryChanged();
}

// A row holds only display values, so the item to switch to is looked up by ID in the projection.
// An index out of range or an ID that is not listed does nothing.
void WorkspaceSwitcherViewModel::performSwitch(int row) {
    if (row < 0 || row >= rows_.rowCount())
        return;
    const QString id = rows_.at(row).id;
    for (const auto& listed : projection_.rows())
        if (toQString(listed.id().rawValue.lowercaseString()) == id)
            return performSwitch(listed.workspace);
}

void WorkspaceSwitcherViewModel::performSwitch(
    const WorkspaceTenantNavigationContext::WorkspaceItem& item) {
    if (accepted_)
        return;
    if (!context_) {
        rejection_ = Rejection::unavailable;
        rebuild();
        return;
    }
    if (context_->mutationState.isPending) {
        rejection_ = Rejection::mutationInProgress;
        rebuild();
        return;
    }
    const auto result = context_->switchWorkspace(item);
    if (result.isAccepted()) {
        // Set before rebuild() and dismiss_(), so a call back into this model from either already
        // finds further switches blocked.
        accepted_ = true;
        rejection_.reset();
        rebuild();
        if (dismiss_)
            dismiss_();
        return;
    }
    rejection_ = result.rejection;
    rebuild();
    // The dereference relies on a result that was not accepted carrying a rejection.
    announce(workspaceSwitchNotice(*result.rejection).announcement);
}

void WorkspaceSwitcherViewModel::openCreate() {
    if (!context_ || context_->mutationState.isPending || accepted_)
        return;
    setSurface(Surface::Create);
}

void WorkspaceSwitcherViewModel::handleExit() {
    if (surface_ == Surface::Create)
        setSurface(Surface::Directory);
    else if (dismiss_)
        dismiss_();
}

// The surface changes first because rebuild() reads it. The focus request goes last, after
// directoryChanged and surfaceChanged have told the view that the list is back.
void WorkspaceSwitcherViewModel::setSurface(Surface surface) {
    if (surface == surface_)
        return;
    surface_ = surface;
    // The form lives only as long as the create surface: each time it shows, it starts with an
    // empty name and a fresh attempt, whatever an earlier showing left behind.
    if (surface_ == Surface::Create)
        feedForm(true);
    rebuild();
    emit surfaceChanged();
    if (surface_ == Surface::Directory)
        emit focusCreateButtonRequested();
}

// The signal goes out even when the text is unchanged, so the same refusal twice in a row is
// reported twice.
void WorkspaceSwitcherViewModel::announce(const QString& text) {
    announcement_ = text;
    emit announced();
}

}  // namespace velnor

namespace velnor {

// The bridge is cleared while spacesStore_ still holds the old store, which may be released by the
// assignment that follows. The handler is registered before the bridge attaches, and the final
// rebuild fills the list at once, or empties it for a null store.
void WorkspaceSwitcherViewModel::setSpaces(std::shared_ptr<WorkspaceSpacesStore> spaces) {
    spacesBridge_.clear();
    spacesStore_ = std::move(spaces);
    if (spacesStore_) {
        spacesBridge_.on(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::spaces),
                         [this] { rebuildSpaces(); });
        spacesBridge_.attach(*spacesStore_);
    }
    rebuildSpaces();
}

QString WorkspaceSwitcherViewModel::spacesTitle() const {
    return tr("Spaces");
}

// showsSpaces() depends on the row count, so it is read before and after the rows are applied, and
// spacesChanged is emitted only when the answer flips: going from one space to two emits it, going
// from two to three does not.
void WorkspaceSwitcherViewModel::rebuildSpaces() {
    const bool shown = showsSpaces();
    std::vector<WorkspaceSpaceRow> rows;
    spaceIDs_.clear();
    if (spacesStore_) {
        const auto active = spacesStore_->state().activeSpaceID;
        for (const auto& space : spacesStore_->orderedSpaces()) {
            const bool current = space.id == active;
            const auto name = toQString(space.name);
            rows.push_back({
                .id = toQString(space.id.uuidString()).toLower(),
                .name = name,
                .current = current,
                .accessibleName = tr("Space, %1").arg(name),
                .accessibleValue = current ? tr("Current space") : QString(),
                .hint = current ? QString() : tr("Switch to this space"),
            });
            // Pushed in step with rows, so the index the view passes to switchSpace() means the
            // same space in both lists.
            spaceIDs_.push_back(space.id);
        }
    }
    spaceRows_.apply(std::move(rows));
    if (shown != showsSpaces())
        emit spacesChanged();
}

void WorkspaceSwitcherViewModel::switchSpace(int row) {
    if (!spacesStore_ || row < 0 || row >= static_cast<int>(spaceIDs_.size()))
        return;
    // A copy and not a reference, because rebuildSpaces() clears spaceIDs_ and the bridge runs it
    // on changes to the store.
    const auto id = spaceIDs_[static_cast<std::size_t>(row)];
    if (id == spacesStore_->state().activeSpaceID)
        return;
    spacesStore_->switchToSpace(id, true);
    if (dismiss_)
        dismiss_();
}

}  // namespace velnor
