#include "workspace/viewmodels/common/workspace_store_access.h"

#include "workspace/viewmodels/shell/shell_view_model.h"

#include "core/services/release/update_servicing.h"
#include "workspace/app/window_placement.h"
#include "workspace/viewmodels/shell/desktop_prompts_view_model.h"

namespace velnor {

namespace {

window_placement::Frame toFrame(const QRectF& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

std::string key(const QString& screenName, const QRectF& usable) {
    return window_placement::screenKey(screenName.toStdString(), static_cast<int>(usable.width()),
                                       static_cast<int>(usable.height()));
}

}  // namespace

ShellViewModel::ShellViewModel(std::shared_ptr<WorkspaceStore> store,
                               DesktopPromptsViewModel& prompts, UpdateServicing& updates,
                               UserDefaults& defaults, QObject* parent)
    : QObject(parent),
      store_(std::move(store)),
      prompts_(&prompts),
      updates_(updates),
      defaults_(defaults) {
    observation_ = store_->observe([this](const WorkspaceStoreAspect& aspect) {
        using K = WorkspaceStoreAspect::Kind;
        switch (aspect.kind) {
            case K::presentation:
                Q_EMIT presentationChanged();
                break;
            case K::selection:
                Q_EMIT selectionChanged();
                break;
            case K::toasts:
                Q_EMIT toastChanged();
                break;
            case K::settings:
                Q_EMIT settingsChanged();
                break;
            default:
                break;
        }
    });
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
        name[0] = name[0].toUpper();
        titles.push_back(name);
    }
    return titles;
}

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
    store_->toggleSidebar();
}

void ShellViewModel::selectTab(int index) {
    if (index < 0 || index >= static_cast<int>(kAllWorkspaceTabs.size()))
        return;
    store_->selectTab(kAllWorkspaceTabs[static_cast<std::size_t>(index)]);
}

void ShellViewModel::checkForUpdates() {
    updates_.checkForUpdates();
}

bool ShellViewModel::handleShortcut(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_F10 && modifiers == Qt::NoModifier) {
        Q_EMIT menuRequested();
        return true;
    }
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
    outsideLinkAnswer_ = nullptr;
    Q_EMIT outsideLinkChanged();
    if (answer)
        answer(switchWorkspace);
}

QRectF ShellViewModel::placement(const QString& screenName, const QRectF& usable) const {
    const auto frame =
        window_placement::placement(defaults_, key(screenName, usable), toFrame(usable));
    return {frame.x, frame.y, frame.width, frame.height};
}

void ShellViewModel::rememberPlacement(const QString& screenName, const QRectF& usable,
                                       const QRectF& frame) {
    window_placement::remember(defaults_, key(screenName, usable), toFrame(frame));
}

}  // namespace velnor
