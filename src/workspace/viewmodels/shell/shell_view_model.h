#pragma once

// The application shell as the main window sees it: the workspace menu's commands and their
// shortcuts, the window's placement on each screen, the toast, the new-channel sheet and the
// desktop's prompts. Each command is one store operation; the shell keeps no state of its own.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWindow>
#include <functional>
#include <memory>

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_presentation_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include "core/services/release/update_servicing.h"
#include "workspace/viewmodels/common/store_bridge.h"
#include "workspace/viewmodels/shell/window_placing.h"

namespace velnor {

class DesktopPromptsViewModel;

class ShellViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the shell.")
    Q_PROPERTY(DesktopPromptsViewModel* prompts READ prompts CONSTANT)
    // "Collapse Sidebar" while expanded, "Expand Sidebar" while collapsed.
    Q_PROPERTY(QString sidebarCommandTitle READ sidebarCommandTitle NOTIFY presentationChanged)
    // One per workspace tab in order ("Channel", "Files", "Calendar", "Signals"): Ctrl+1 to Ctrl+4.
    Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT)
    // What each Workspace menu item shows of its shortcut: New Channel, Search, the sidebar item,
    // then the four tabs.
    Q_PROPERTY(QStringList commandShortcuts READ commandShortcuts CONSTANT)
    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY selectionChanged)
    Q_PROPERTY(bool searchPresented READ searchPresented NOTIFY presentationChanged)
    Q_PROPERTY(QString toastMessage READ toastMessage NOTIFY toastChanged)
    // A failure wears its own symbol and colour, and stays longer (the store decides how long).
    Q_PROPERTY(bool toastIsFailure READ toastIsFailure NOTIFY toastChanged)
    Q_PROPERTY(QString toastSymbol READ toastSymbol NOTIFY toastChanged)
    // Whether the store's own motion setting allows animation; the view also honours the
    // desktop's reduce-motion setting (Theme.reduceMotion).
    Q_PROPERTY(bool motionEffectsActive READ motionEffectsActive NOTIFY settingsChanged)
    // "Check for Updates…" is offered only while the update service can check; otherwise the
    // item is disabled and says why.
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY updatesChanged)
    Q_PROPERTY(QString updateCheckUnavailable READ updateCheckUnavailable NOTIFY updatesChanged)
    Q_PROPERTY(bool newChannelPresented READ newChannelPresented WRITE setNewChannelPresented NOTIFY
                   presentationChanged)

    // An outside link would switch away from the mounted workspace: the question is shown until
    // answered.
    Q_PROPERTY(bool outsideLinkPending READ outsideLinkPending NOTIFY outsideLinkChanged)
    Q_PROPERTY(QString outsideLinkText READ outsideLinkText NOTIFY outsideLinkChanged)

  public:
    ShellViewModel(std::shared_ptr<WorkspacePresentationStore> store,
                   DesktopPromptsViewModel& prompts, UpdateServicing& updates,
                   WindowPlacing& placement, QObject* parent = nullptr);
    ~ShellViewModel() override;

    DesktopPromptsViewModel* prompts() const { return prompts_; }
    QString sidebarCommandTitle() const;
    QStringList tabTitles() const;
    static QStringList commandShortcuts();
    int selectedTab() const;
    bool searchPresented() const;
    QString toastMessage() const;
    bool toastIsFailure() const;
    QString toastSymbol() const;
    bool motionEffectsActive() const;
    bool newChannelPresented() const;
    bool canCheckForUpdates() const;
    QString updateCheckUnavailable() const;
    void setNewChannelPresented(bool presented);

    // The workspace menu.
    Q_INVOKABLE void newChannel();  // opens the new-message canvas, as the menu item always has
    Q_INVOKABLE void toggleSearch();
    Q_INVOKABLE void toggleSidebar();
    Q_INVOKABLE void selectTab(int index);
    Q_INVOKABLE void checkForUpdates();
    // The menu's shortcuts: Ctrl+N, Ctrl+K, Ctrl+B and Ctrl+1 to Ctrl+4, and F10 for the menu
    // itself. True when the key was one of them (and its command ran).
    bool handleShortcut(int key, Qt::KeyboardModifiers modifiers);

    // The new-channel sheet: the name without outer white space; creating needs one.
    Q_INVOKABLE static QString trimmedChannelName(const QString& name);
    Q_INVOKABLE static bool canCreateChannel(const QString& name);
    // Creates a top-level channel with the trimmed name and closes the sheet; false (and the
    // sheet stays) for a blank name.
    Q_INVOKABLE bool createChannel(const QString& name);

    // Where the window opens on a screen (its usable area), and remembering where it was left.
    // Puts an outside link's switch to the user; `answer` gets the choice once.
    void askAboutOutsideLink(const QString& url, std::function<void(bool)> answer);
    bool outsideLinkPending() const { return static_cast<bool>(outsideLinkAnswer_); }
    QString outsideLinkText() const;
    Q_INVOKABLE void answerOutsideLink(bool switchWorkspace);

    // The window's frame on a screen with this usable area.
    Q_INVOKABLE QRectF placement(const QRectF& usable) const;
    // The frame of that window on the visible area of its screen (the primary screen when it has
    // none), the desktop's panels left out; empty while there is no screen at all.
    Q_INVOKABLE QRectF placementFor(QWindow* window) const;

  signals:
    void presentationChanged();
    void selectionChanged();
    void toastChanged();
    void settingsChanged();
    void outsideLinkChanged();
    void updatesChanged();
    // F10: the view opens the workspace menu.
    void menuRequested();
    // The sidebar toggle runs now: the view moves the collapse or expansion that follows.
    void sidebarToggleRequested();

  private:
    std::shared_ptr<WorkspacePresentationStore> store_;
    DesktopPromptsViewModel* prompts_;
    UpdateServicing& updates_;
    WindowPlacing& placement_;
    StoreBridge<WorkspaceStoreAspect> bridge_;
    StoreBridge<UpdateServiceAspect> updateBridge_;
    std::function<void(bool)> outsideLinkAnswer_;
};

}  // namespace velnor
