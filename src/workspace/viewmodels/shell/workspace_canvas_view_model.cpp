/*
 * Works out which page the workspace canvas shows and keeps the secondary pages, connectors and
 * plugins, in step with the store. A store change first updates those sections through
 * syncSecondaryPages and then reaches the views as signals, so a view that reads back finds
 * current state. The panel decides between a secondary page and the workspace detail, and for the
 * detail workspaceDetailPage picks the page from the store. Focus travels both ways: the panel's
 * focus observer asks views to move it, and the views report where it went.
 */
#include "workspace/viewmodels/shell/workspace_canvas_view_model.h"

// The workspace tabs name one `signals`, which Qt's keyword macro would rewrite.
#undef signals

namespace velnor {

namespace {

using K = WorkspaceStoreAspect::Kind;
using P = WorkspaceDetailPage;

// One row per detail page: `name` is the string detailPage hands to the view, and `built` is what
// pageBuilt answers for it.
struct PageName {
    P page;
    const char* name;
    const char* title;  // what the placeholder of a page this build lacks says
    bool built;
};

constexpr PageName kPages[] = {
    {P::newMessage, "newMessage", "New message", true},
    {P::avatarGallery, "avatarGallery", "Avatar gallery", true},
    {P::agentDirectory, "agentDirectory", "Agent directory", true},
    {P::people, "people", "People", true},
    {P::marketplace, "marketplace", "Agent marketplace", true},
    {P::issueBoard, "issueBoard", "Issue board", true},
    {P::conversation, "conversation", "Conversation", true},
    {P::files, "files", "Files", true},
    {P::calendar, "calendar", "Calendar", true},
    {P::signalsTab, "signals", "Signals", true},
};

const PageName& pageName(P page) {
    for (const auto& entry : kPages)
        if (entry.page == page)
            return entry;
    // Index 6 is the conversation row, the same fallback workspaceDetailPage uses. A row inserted
    // above it would shift this index.
    return kPages[6];
}

}  // namespace

// The order of the tests is the precedence: the new-message canvas covers every overlay tested
// here, an earlier overlay covers a later one, and the selected tab counts when none is up. With
// both the gallery and people presented, the gallery is the page.
WorkspaceDetailPage workspaceDetailPage(const WorkspaceCanvasStore& store) {
    if (store.isNewMessageActive())
        return P::newMessage;
    if (store.isOverlayPresented(WorkspaceOverlay::avatarGallery))
        return P::avatarGallery;
    if (store.isOverlayPresented(WorkspaceOverlay::agentDirectory))
        return P::agentDirectory;
    if (store.isOverlayPresented(WorkspaceOverlay::people))
        return P::people;
    if (store.isOverlayPresented(WorkspaceOverlay::marketplace))
        return P::marketplace;
    switch (store.state().selectedTab) {
        case WorkspaceTab::channel: {
            const auto* channel = store.selectedChannel();
            // No selected channel, or one whose board flag is unset, falls to the conversation
            // page.
            return channel && channel->isBoard.value_or(false) ? P::issueBoard : P::conversation;
        }
        case WorkspaceTab::files:
            return P::files;
        case WorkspaceTab::calendar:
            return P::calendar;
        case WorkspaceTab::signals:
            return P::signalsTab;
    }
    // Reached only by a tab value outside the enumerators above.
    return P::conversation;
}

void WorkspaceCanvasViewModel::StoreNavigation::selectTab(WorkspaceTab tab) {
    store_.selectTab(tab);
}

void WorkspaceCanvasViewModel::StoreNavigation::showAgentDirectory() {
    store_.showAgentDirectory();
}

namespace {

// The canvas owns the view models it places as their QObject parent.
template <typename T>
T* adopt(std::unique_ptr<T> page, QObject* parent) {
    // A page that was not provided stays null. For the others the parent is set before the
    // unique_ptr lets go, and from then on QObject's parent deletes the page, so nothing else may.
    if (page)
        page->setParent(parent);
    return page.release();
}

}  // namespace

// The panel works through the same store and the navigation built on it, so both must be ready
// before it. The adopted pages become children of this canvas, while the connectors and plugins
// sections are taken as plain pointers without being reparented. The settings flag starts from the
// store's present state, so settings already open at construction still count as closing later.
WorkspaceCanvasViewModel::WorkspaceCanvasViewModel(Dependencies d, QObject* parent)
    : QObject(parent),
      store_(std::move(d.store)),
      navigation_(*store_),
      panel_({store_, navigation_, std::move(d.tenantContext), std::move(d.reduceMotion)}),
      refreshButton_(adopt(std::move(d.pages.refreshButton), this)),
      profileOverlay_(adopt(std::move(d.pages.profileOverlay), this)),
      passport_(adopt(std::move(d.pages.passport), this)),
      updateCard_(adopt(std::move(d.pages.updateCard), this)),
      accountMenu_(adopt(std::move(d.pages.accountMenu), this)),
      header_(adopt(std::move(d.pages.header), this)),
      onboarding_(adopt(std::move(d.pages.onboarding), this)),
      marketplace_(adopt(std::move(d.pages.marketplace), this)),
      people_(adopt(std::move(d.pages.people), this)),
      invite_(adopt(std::move(d.pages.invite), this)),
      directory_(adopt(std::move(d.pages.directory), this)),
      gallery_(adopt(std::move(d.pages.gallery), this)),
      calendar_(adopt(std::move(d.pages.calendar), this)),
      signalsTab_(adopt(std::move(d.pages.signalsTab), this)),
      files_(adopt(std::move(d.pages.files), this)),
      board_(adopt(std::move(d.pages.board), this)),
      connectors_(d.pages.connectors),
      pluginsSkills_(d.pages.pluginsSkills),
      settingsPresented_(store_->isOverlayPresented(WorkspaceOverlay::settings)) {
    bridge_.on(WorkspaceStoreAspect::of(K::tenantWork), [this] { syncSecondaryPages(); });
    // Before the pages hear of it, so the canvas the settings page gives back starts over, and
    // a focus request that closed the settings page is applied after the reset.
    bridge_.on(WorkspaceStoreAspect::of(K::presentation), [this] { noteSettingsPresentation(); });
    // The sections are synced ahead of the signals for each kind, so a view woken by pageChanged
    // reads a section that already matches the store.
    for (const auto kind : {K::presentation, K::selection, K::channels}) {
        bridge_.on(WorkspaceStoreAspect::of(kind), [this] { syncSecondaryPages(); });
        bridge_.on(WorkspaceStoreAspect::of(kind), this, &WorkspaceCanvasViewModel::pageChanged,
                   &WorkspaceCanvasViewModel::primaryFocusChanged);
    }
    bridge_.on(WorkspaceStoreAspect::of(K::settings), this,
               &WorkspaceCanvasViewModel::settingsChanged);
    bridge_.attach(*store_);
    // The callbacks are in place before the first sync, which brings the sections to the store's
    // present state without waiting for a change.
    attachSecondaryPages();
    syncSecondaryPages();
}

WorkspaceCanvasViewModel::~WorkspaceCanvasViewModel() = default;

void WorkspaceCanvasViewModel::attachSecondaryPages() {
    // Each report from the panel refreshes the primary focus state, even when the anchor was
    // cleared. Beyond that, the connectors heading is passed on as "heading" with an empty
    // identifier and a connector's row as "row" with its identifier; other anchors ask for nothing
    // here.
    panel_.setFocusObserver([this](const std::optional<SecondaryFocusAnchor>& anchor) {
        emit primaryFocusChanged();
        if (!anchor)
            return;
        if (anchor->kind == SecondaryFocusAnchor::Kind::heading && anchor->surface &&
            *anchor->surface == SecondaryFocusSurface::connectors())
            emit connectorFocusRequested(QStringLiteral("heading"), {});
        else if (anchor->kind == SecondaryFocusAnchor::Kind::row && anchor->row &&
                 anchor->row->connectorID)
            emit connectorFocusRequested(
                QStringLiteral("row"),
                QString::fromStdString(anchor->row->connectorID->rawValue()));
    });
    if (!connectors_)
        return;
    connectors_->setHost({
        // Through the drawn host, with its fence, and only while it is active.
        .select =
            [this](const ConnectorID& id) {
                if (connectorsHost_ && connectorsHost_->isActive())
                    connectorsHost_->actionForwarder(
                        SecondaryNavigationAction::selectConnector(id),
                        *connectorsHost_->currentFence);
            },
        .closeDetail = [this](const SecondaryFocusAnchor& anchor) { panel_.onCloseDetail(anchor); },
        .detailContentReady = [this] { panel_.onDetailContentReady(); },
        .selectionVisibilityChanged =
            [this](bool isPresent, bool isVisible, const ConnectorGalleryAnswer& answer) {
                using G = SecondaryPanelViewModel::GalleryAnswer;
                using A = ConnectorGalleryAnswer::Kind;
                // The section's answer kinds are translated one by one into the panel's, and a
                // kind not named here counts as unanswered.
                const G mapped = answer.kind == A::retained        ? G::retained
                                 : answer.kind == A::authoritative ? G::authoritative
                                 : answer.kind == A::failed        ? G::failed
                                 : answer.kind == A::unavailable   ? G::unavailable
                                                                   : G::unanswered;
                panel_.onSelectionVisibilityChanged(isPresent, isVisible, mapped);
            },
        .focusAnchorChanged =
            [this](const SecondaryFocusAnchor& anchor) { panel_.onFocusedAnchorChanged(anchor); },
    });
}

// Pushes the store's state into both secondary sections. It is run for every relevant store
// change, so it must give the same result when repeated with nothing changed.
void WorkspaceCanvasViewModel::syncSecondaryPages() {
    const auto& presentation = store_->tenantPresentation();
    // Points into the presentation the store holds, so it is used within this call and not kept.
    // It is null without a presentation or an active destination, and then neither section is
    // treated as being in the pane.
    const auto* destination = presentation && presentation->navigation().activeDestination
                                  ? &*presentation->navigation().activeDestination
                                  : nullptr;
    // A torn-down tenant reaches the section wherever the pane is.
    if (connectors_)
        connectors_->setTenantActive(store_->isTenantWorkActive());
    // Dropped before the destination is looked at: once the pane has left the connectors, no host
    // remains and a late selection from the section does nothing.
    connectorsHost_.reset();
    if (connectors_ && destination && destination->asConnectors()) {
        // Drawing the host records the route the section's events are checked against.
        connectorsHost_ = panel_.drawConnectors();
        // The team-access workspace the store was given, none while it has none.
        connectors_->setWorkspace(store_->teamAccessWorkspaceID());
        connectors_->setSelectedConnectorID(destination->asConnectors()->selectedConnectorID);
        connectors_->setTrackedConnectorID(
            presentation->connectorSelection().selection.trackedIdentity());
        connectors_->setSearchFocusRequest(panel_.connectorSearchFocusRequest());
    }
    if (pluginsSkills_ && destination && destination->asExtensions())
        pluginsSkills_->setActiveTab(destination->asExtensions()->destination.tab());
    else if (pluginsSkills_)
        // The page left the pane: its search text goes with it, so it comes back empty.
        pluginsSkills_->clearSearch();
}

// The sections are synced first, so whoever hears pageChanged reads them under the new context.
void WorkspaceCanvasViewModel::tenantContextChanged() {
    syncSecondaryPages();
    emit pageChanged();
}

// The presentation aspect covers more than settings, so the last known state is kept and only the
// step from presented to not presented counts. Any other change, including settings opening, just
// updates the flag.
void WorkspaceCanvasViewModel::noteSettingsPresentation() {
    const bool presented = store_->isOverlayPresented(WorkspaceOverlay::settings);
    const bool closed = settingsPresented_ && !presented;
    settingsPresented_ = presented;
    if (!closed)
        return;
    // The panel's view state and the section's count of search focus requests start over together,
    // so the sync that follows hands over a request from the reset panel.
    panel_.resetViewState();
    if (connectors_)
        connectors_->restartSearchFocusRequests();
}

void WorkspaceCanvasViewModel::connectorsHeadingFocused() {
    // A focus event that arrives when another page is in front is dropped, so it cannot record a
    // connectors anchor for that page.
    if (panel_.page() == SecondaryPanelViewModel::Page::connectors)
        panel_.onFocusedAnchorChanged(
            SecondaryFocusAnchor::heading(SecondaryFocusSurface::connectors()));
}

void WorkspaceCanvasViewModel::primaryFocusLeft() {
    // Cleared only while the recorded focus is the primary target. If it has already moved to
    // another anchor, a late report of leaving must not erase that.
    if (primaryFocusRequested())
        panel_.onFocusedAnchorChanged(std::nullopt);
}

void WorkspaceCanvasViewModel::escapeSecondaryPage() {
    if (panel_.page() == SecondaryPanelViewModel::Page::connectors) {
        // The connectors page handles Escape through a newly drawn host. The return holds even
        // when there is no host, so Escape on this page never reaches the plugins exit below.
        if (const auto host = panel_.drawConnectors())
            host->escape();
        return;
    }
    exitPanelPage();
}

WorkspaceCanvasViewModel::PanelPage WorkspaceCanvasViewModel::panelPageKind() const {
    switch (panel_.page()) {
        case SecondaryPanelViewModel::Page::pluginsAndSkills:
            return PanelPage::PluginsAndSkills;
        case SecondaryPanelViewModel::Page::connectors:
            return PanelPage::Connectors;
        case SecondaryPanelViewModel::Page::workspaceDetail:
            break;
    }
    return PanelPage::WorkspaceDetail;
}

QString WorkspaceCanvasViewModel::panelPage() const {
    switch (panel_.page()) {
        case SecondaryPanelViewModel::Page::pluginsAndSkills:
            return QStringLiteral("pluginsAndSkills");
        case SecondaryPanelViewModel::Page::connectors:
            return QStringLiteral("connectors");
        case SecondaryPanelViewModel::Page::workspaceDetail:
            break;
    }
    return QStringLiteral("workspaceDetail");
}

WorkspaceCanvasViewModel::DetailPage WorkspaceCanvasViewModel::detailPageKind() const {
    // The cast carries the number over unchanged, so DetailPage must number its pages exactly as
    // WorkspaceDetailPage does.
    return DetailPage(workspaceDetailPage(*store_));
}

QString WorkspaceCanvasViewModel::detailPage() const {
    return QString::fromUtf8(pageName(workspaceDetailPage(*store_)).name);
}

// A secondary page counts as built when its section was provided; a detail page follows its row in
// kPages.
bool WorkspaceCanvasViewModel::pageBuilt() const {
    switch (panel_.page()) {
        case SecondaryPanelViewModel::Page::pluginsAndSkills:
            return pluginsSkills_ != nullptr;
        case SecondaryPanelViewModel::Page::connectors:
            return connectors_ != nullptr;
        case SecondaryPanelViewModel::Page::workspaceDetail:
            break;
    }
    return pageName(workspaceDetailPage(*store_)).built;
}

QString WorkspaceCanvasViewModel::pageTitle() const {
    switch (panel_.page()) {
        case SecondaryPanelViewModel::Page::pluginsAndSkills:
            return tr("Plugins & Skills");
        case SecondaryPanelViewModel::Page::connectors:
            return QStringLiteral("Connectors");
        case SecondaryPanelViewModel::Page::workspaceDetail:
            break;
    }
    return QString::fromUtf8(pageName(workspaceDetailPage(*store_)).title);
}

// Joins the workspace and its mount generation, so the same workspace under another generation has
// a different identity: "acme/1" and "acme/2" are two pages to the view. Empty while there is no
// tenant presentation.
QString WorkspaceCanvasViewModel::pageIdentity() const {
    const auto& presentation = store_->tenantPresentation();
    if (!presentation)
        return {};
    const auto& tenant = presentation->tenant();
    return QStringLiteral("%1/%2")
        .arg(QString::fromStdString(tenant.workspaceID.description()))
        .arg(tenant.mountGeneration);
}

bool WorkspaceCanvasViewModel::newMessageActive() const {
    return store_->isNewMessageActive();
}

int WorkspaceCanvasViewModel::themeIndex() const {
    return static_cast<int>(store_->state().backgroundSwatchIndex);
}

QString WorkspaceCanvasViewModel::headerTitle() const {
    const auto* channel = store_->selectedChannel();
    return channel ? QString::fromStdString(channel->name) : QString();
}

bool WorkspaceCanvasViewModel::hasPrimaryFocusTarget() const {
    // The new-message surface has none.
    return !store_->isNewMessageActive() && panel_.primaryFocusAnchor().has_value();
}

bool WorkspaceCanvasViewModel::primaryFocusRequested() const {
    // Tested first because two empty optionals compare equal: without a target and without focus,
    // the comparison below would wrongly answer true.
    if (!hasPrimaryFocusTarget())
        return false;
    return panel_.focusedAnchor() == panel_.primaryFocusAnchor();
}

bool WorkspaceCanvasViewModel::twoColumnContent() const {
    return layout_.baseColumnLayout == SeamlessWorkspaceGeometry::ColumnLayout::twoColumn;
}

void WorkspaceCanvasViewModel::setLayoutDecision(
    const SeamlessWorkspaceGeometry::Decision& decision) {
    // An equal decision is not announced, so the view may report its geometry repeatedly without
    // causing new layout work.
    if (decision == layout_)
        return;
    layout_ = decision;
    emit layoutChanged();
}

void WorkspaceCanvasViewModel::exitPanelPage() {
    // Acts on the plugins page alone; on the connectors page or the workspace detail the call does
    // nothing.
    if (panel_.page() == SecondaryPanelViewModel::Page::pluginsAndSkills)
        panel_.exitExtensions();
}

void WorkspaceCanvasViewModel::panelAppeared() {
    panel_.onAppear();
}

bool WorkspaceCanvasViewModel::findKeyPressed(int modifiers) {
    // The keypad flag is removed so it does not end up in `other`. Ctrl+Shift gives command and
    // shift, with the rest false.
    const auto held = Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier;
    // Control is this platform's shortcut key, the command of the find key.
    const bool handled = panel_.onFindKey({
        .command = held.testFlag(Qt::ControlModifier),
        .shift = held.testFlag(Qt::ShiftModifier),
        .option = held.testFlag(Qt::AltModifier),
        .control = held.testFlag(Qt::MetaModifier),
        .other = bool(
            held & ~(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier)),
    });
    // The key may have raised a new search focus request without any store change, so it is handed
    // to the section at once instead of waiting for the next sync.
    if (connectors_)
        connectors_->setSearchFocusRequest(panel_.connectorSearchFocusRequest());
    return handled;
}

}  // namespace velnor
