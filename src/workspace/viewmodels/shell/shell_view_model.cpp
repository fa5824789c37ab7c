/*
 * Turns menu commands and key presses into calls on the workspace store and the update service,
 * and answers the view's properties by reading those sources afresh. Two bridges relay their
 * aspects as Qt signals, and the view reads a getter again when its signal fires. What the shell
 * holds between calls is the pending answer to an outside link, which is taken out of its member
 * before it is called. Shortcuts run through the same methods the menu invokes, so both routes
 * keep the same checks.
 */
#include "workspace/viewmodels/shell/shell_view_model.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QWindow>

#include "core/services/release/update_servicing.h"
#include "workspace/viewmodels/shell/desktop_prompts_view_model.h"

namespace velnor {

ShellViewModel::ShellViewModel(std::shared_ptr<WorkspacePresentationStore> store,
                               DesktopPromptsViewModel& prompts, UpdateServicing& updates,
                               WindowPlacing& placement, QObject* parent)
    : QObject(parent),
      store_(std::move(store)),
      prompts_(&prompts),
      updates_(updates),
      placement_(placement) {
    using K = WorkspaceStoreAspect::Kind;
    // The sidebar title, the search flag and the new-channel sheet all announce through this one
    // signal, so a presentation change makes the view read all three again.
    bridge_.on(WorkspaceStoreAspect::of(K::presentation), this,
               &ShellViewModel::presentationChanged);
    bridge_.on(WorkspaceStoreAspect::of(K::selection), this, &ShellViewModel::selectionChanged);
    bridge_.on(WorkspaceStoreAspect::of(K::toasts), this, &ShellViewModel::toastChanged);
    bridge_.on(WorkspaceStoreAspect::of(K::settings), this, &ShellViewModel::settingsChanged);
    bridge_.attach(*store_);
    // Whether a check can run and the reason it cannot share one signal, so either aspect of the
    // service refreshes both.
    updateBridge_.on(UpdateServiceAspect::checkStatus, this, &ShellViewModel::updatesChanged);
    updateBridge_.on(UpdateServiceAspect::status, this, &ShellViewModel::updatesChanged);
    updateBridge_.attach(updates_);
}

ShellViewModel::~ShellViewModel() = default;

QString ShellViewModel::sidebarCommandTitle() const {
    return store_->state().isSidebarCollapsed ? tr("Expand Sidebar") : tr("Collapse Sidebar");
}

QStringList ShellViewModel::tabTitles() const {
    QStringList titles;
    for (const auto tab : kAllWorkspaceTabs) {
        QString name =
            QString::fromUtf8(enumName(tab).data(), static_cast<qsizetype>(enumName(tab).size()));
        // The enumerator's own name becomes the title with its first letter raised: "files" gives
        // "Files". Renaming an enumerator therefore changes what the menu shows.
        name[0] = name[0].toUpper();
        titles.push_back(name);
    }
    return titles;
}

QStringList ShellViewModel::commandShortcuts() {
    // The keys handleShortcut answers, written as this desktop writes them ("Ctrl+N").
    QStringList texts;
    // The order is the contract with the menu, which reads these by position: the three commands
    // first, then the tabs from index 3. A shortcut changed here must change in handleShortcut
    // too.
    for (const int key :
         {Qt::Key_N, Qt::Key_K, Qt::Key_B, Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4})
        texts.push_back(QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(key)))
                            .toString(QKeySequence::NativeText));
    return texts;
}

// The result is a position in kAllWorkspaceTabs, the same numbering selectTab and tabTitles use. A
// tab missing from that list reads as 0.
int ShellViewModel::selectedTab() const {
    const auto selected = store_->state().selectedTab;
    for (std::size_t i = 0; i < kAllWorkspaceTabs.size(); ++i)
        if (kAllWorkspaceTabs[i] == selected)
            return static_cast<int>(i);
    return 0;
}

bool ShellViewModel::searchPresented() const {
    return store_->state().isSearchPresented;
}

QString ShellViewModel::toastMessage() const {
    const auto& message = store_->toastMessage();
    return message ? QString::fromStdString(*message) : QString();
}

bool ShellViewModel::toastIsFailure() const {
    return store_->toastTone() == ToastTone::failure;
}

QString ShellViewModel::toastSymbol() const {
    return toastIsFailure() ? QStringLiteral("exclamationmark.triangle.fill")
                            : QStringLiteral("checkmark.circle.fill");
}

bool ShellViewModel::motionEffectsActive() const {
    return store_->motionEffectsActive();
}

bool ShellViewModel::newChannelPresented() const {
    return store_->state().isNewChannelPresented;
}

void ShellViewModel::setNewChannelPresented(bool presented) {
    store_->setNewChannelPresented(presented);
}

void ShellViewModel::newChannel() {
    store_->showNewMessage();
}

void ShellViewModel::toggleSearch() {
    store_->setSearchPresented(!store_->state().isSearchPresented);
}

void ShellViewModel::toggleSidebar() {
    // Announced before the store changes, so the view can mark the coming collapse or expansion as
    // one to animate. After the toggle the mark would come too late for this change.
    emit sidebarToggleRequested();
    store_->toggleSidebar();
}

void ShellViewModel::selectTab(int index) {
    // The index comes from the view or a shortcut, so one outside the list is ignored before it is
    // cast to an unsigned type, where -1 would become a huge index.
    if (index < 0 || index >= static_cast<int>(kAllWorkspaceTabs.size()))
        return;
    store_->selectTab(kAllWorkspaceTabs[static_cast<std::size_t>(index)]);
}

bool ShellViewModel::canCheckForUpdates() const {
    return updates_.canCheckForUpdates();
}

QString ShellViewModel::updateCheckUnavailable() const {
    return QString::fromStdString(updates_.checkUnavailableReason());
}

void ShellViewModel::checkForUpdates() {
    // Asked again here because the service's state may have changed since the menu item was drawn.
    if (updates_.canCheckForUpdates())
        updates_.checkForUpdates();
}

bool ShellViewModel::handleShortcut(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_F10 && modifiers == Qt::NoModifier) {
        Q_EMIT menuRequested();
        return true;
    }
    // The keypad flag is dropped so that Ctrl with a keypad digit counts as well. The rest must be
    // exactly Control: Ctrl+Shift+N is left unhandled for others.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    switch (key) {
        case Qt::Key_N:
            newChannel();
            return true;
        case Qt::Key_K:
            toggleSearch();
            return true;
        case Qt::Key_B:
            toggleSidebar();
            return true;
        case Qt::Key_1:
        case Qt::Key_2:
        case Qt::Key_3:
        case Qt::Key_4:
            // Qt numbers the digit keys consecutively, so the difference is the tab's index:
            // Ctrl+3 gives 2, the third tab.
            selectTab(key - Qt::Key_1);
            return true;
        default:
            return false;
    }
}

QString ShellViewModel::trimmedChannelName(const QString& name) {
    return name.trimmed();
}

bool ShellViewModel::canCreateChannel(const QString& name) {
    return !trimmedChannelName(name).isEmpty();
}

bool ShellViewModel::createChannel(const QString& name) {
    const QString trimmed = trimmedChannelName(name);
    if (trimmed.isEmpty())
        return false;
    // "  design  " is stored as "design". The channel is added before the sheet closes, and the
    // missing second argument makes it a top-level one.
    store_->addChannel(trimmed.toStdString(), std::nullopt);
    store_->setNewChannelPresented(false);
    return true;
}

void ShellViewModel::askAboutOutsideLink(const QString&, std::function<void(bool)> answer) {
    // A newer link replaces the question; the older one is declined.
    if (auto previous = std::move(outsideLinkAnswer_))
        previous(false);
    outsideLinkAnswer_ = std::move(answer);
    Q_EMIT outsideLinkChanged();
}

QString ShellViewModel::outsideLinkText() const {
    if (!outsideLinkAnswer_)
        return {};
    return tr(
        "A link opened outside Velnor wants to switch to another workspace. Replies still "
        "running in this workspace will stop.");
}

void ShellViewModel::answerOutsideLink(bool switchWorkspace) {
    auto answer = std::move(outsideLinkAnswer_);
    // A moved-from std::function has no specified content, so it is emptied explicitly;
    // outsideLinkPending reads it. Clearing and announcing come before the call, so an answer that
    // raises a new question does not have it wiped here. Answering with nothing pending only
    // repeats the signal.
    outsideLinkAnswer_ = nullptr;
    Q_EMIT outsideLinkChanged();
    if (answer)
        answer(switchWorkspace);
}

QRectF ShellViewModel::placement(const QRectF& usable) const {
    return placement_.placement(usable);
}

QRectF ShellViewModel::placementFor(QWindow* window) const {
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return placement(QRectF(screen->availableGeometry()));
}

}  // namespace velnor
