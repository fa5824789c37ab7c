// Before any Qt header: the log has `emit`, a Qt keyword macro.
#include "core/foundation/log.h"

#include "workspace/viewmodels/shell/main_frame_view_model.h"

#include <utility>

#include "workspace/viewmodels/shell/chrome_anchor_names.h"

namespace velnor {

// The design size is stated in two places, and the build stops if they drift apart.
static_assert(FrameScaling::designWidth == SeamlessWorkspaceGeometry::referenceCanvas.width &&
              FrameScaling::designHeight == SeamlessWorkspaceGeometry::referenceCanvas.height);

// An invalid viewport gives a default FrameScaling, and the decision's own numbers are not used.
FrameScaling FrameScaling::of(const SeamlessWorkspaceGeometry::Decision& decision) {
    if (!decision.isValidViewport)
        return {};
    return {decision.referenceScale, decision.logicalCanvasSize.width,
            decision.logicalCanvasSize.height};
}

FrameScaling FrameScaling::forViewport(double width, double height) {
    // The sidebar does not change the scale.
    return of(SeamlessWorkspaceGeometry::decision(
        {width, height}, std::nullopt, SeamlessWorkspaceGeometry::SidebarState::expanded));
}

MainFrameViewModel::MainFrameViewModel(std::shared_ptr<WorkspacePresentationStore> store,
                                       QObject* parent)
    : QObject(parent), store_(std::move(store)) {
    using K = WorkspaceStoreAspect::Kind;
    using Self = MainFrameViewModel;
    // Whether the sidebar moves is settled before its width is announced.
    bridge_.on(WorkspaceStoreAspect::of(K::presentation), this, &Self::noteSidebarChange,
               &Self::presentationChanged, &Self::geometryChanged);
    bridge_.on(WorkspaceStoreAspect::of(K::selection), this, &Self::selectionChanged,
               &Self::noteSelectedChannel);
    // A renamed or removed channel changes the selected channel's name too. A channel's news (a
    // message, its activity time) leaves the selection as it was.
    bridge_.on(WorkspaceStoreAspect::of(K::channels), this, &Self::channelsChanged,
               &Self::selectionChanged, &Self::noteSelectedChannel);
    bridge_.on(WorkspaceStoreAspect::of(K::settings), this, &Self::settingsChanged);
    bridge_.attach(*store_);
    // Seeds the remembered values from the store, so that the first change is compared with the
    // state at construction and is not mistaken for a new selection or a sidebar move.
    selectedChannelId_ = selectedChannelId();
    sidebarCollapsed_ = sidebarCollapsed();
}

// Presentation changes arrive for other reasons too, so only a real flip of the collapsed state
// goes further. If a toggle was pending, that flip counts as animated; the next flip without one
// sets the flag back to false. The signal is sent only when the flag changes, so two animated
// flips in a row send it once.
void MainFrameViewModel::noteSidebarChange() {
    const bool collapsed = sidebarCollapsed();
    if (collapsed == sidebarCollapsed_)
        return;
    sidebarCollapsed_ = collapsed;
    // Reading the flag also clears it, so one toggle animates one flip. This stands after the
    // early return so that an unrelated presentation change does not use it up.
    const bool animated = std::exchange(sidebarTogglePending_, false);
    if (animated == sidebarAnimated_)
        return;
    sidebarAnimated_ = animated;
    emit sidebarAnimatedChanged();
}

MainFrameViewModel::~MainFrameViewModel() = default;

void MainFrameViewModel::noteSelectedChannel() {
    auto id = selectedChannelId();
    if (id == selectedChannelId_)
        return;
    // Stored before the signal, so a handler that leads back here finds the ids equal and stops.
    selectedChannelId_ = std::move(id);
    emit selectedChannelIdChanged();
}

// Width and height are set separately, so a resize of both lays out twice, the first time with one
// new and one old dimension.
void MainFrameViewModel::setViewportWidth(double width) {
    if (width == viewportWidth_)
        return;
    viewportWidth_ = width;
    relayout();
}

void MainFrameViewModel::setViewportHeight(double height) {
    if (height == viewportHeight_)
        return;
    viewportHeight_ = height;
    relayout();
}

// The scale is stored before the signal because underlayWidth() reads it when QML asks again. A
// sidebar change emits geometryChanged from the bridge without coming here, which holds only while
// the scale does not depend on the sidebar.
void MainFrameViewModel::relayout() {
    scaling_ = FrameScaling::of(decision());
    Q_EMIT geometryChanged();
}

SeamlessWorkspaceGeometry::Decision MainFrameViewModel::decision() const {
    using G = SeamlessWorkspaceGeometry;
    return G::decision({viewportWidth_, viewportHeight_}, std::nullopt,
                       sidebarCollapsed() ? G::SidebarState::collapsed : G::SidebarState::expanded);
}

bool MainFrameViewModel::sidebarCollapsed() const {
    return store_->state().isSidebarCollapsed;
}

// The sidebar constants are multiplied by the current scale: at 0.5 the underlay is half the
// constant's width.
double MainFrameViewModel::underlayWidth() const {
    using G = SeamlessWorkspaceGeometry;
    return (sidebarCollapsed() ? G::collapsedSidebarWidth : G::expandedSidebarWidth) *
           scaling_.scale;
}

bool MainFrameViewModel::underlayFilled() const {
    return store_->state().activeSurface == WorkspaceSurface::newMessage;
}

QString MainFrameViewModel::selectedChannelName() const {
    const WorkspaceChannel* channel = store_->selectedChannel();
    return channel ? QString::fromStdString(channel->name) : QString();
}

// Read from the selection itself and not through selectedChannel(), so it does not depend on the
// channel being found; empty when nothing is selected.
QString MainFrameViewModel::selectedChannelId() const {
    const auto& id = store_->state().selectedChannelID;
    return id ? QString::fromStdString(id->uuidString()) : QString();
}

int MainFrameViewModel::channelCount() const {
    return static_cast<int>(store_->channels().size());
}

int MainFrameViewModel::backgroundIndex() const {
    return static_cast<int>(store_->state().backgroundSwatchIndex);
}

// Views may call this repeatedly; the exchange lets only the first call on this object write the
// log line.
void MainFrameViewModel::canvasShown() {
    if (std::exchange(announcedShown_, true))
        return;
    log::info("shell", "workspace canvas shown: {} channels, fixture content {}, saved state {}",
              store_->channels().size(), store_->allowsFixtureContent() ? "on" : "off",
              store_->state().didRestorePersistedState ? "restored" : "none");
}

// Call this after the store has changed, since it reads the new collapsed state. An unknown zone
// leaves `from` empty.
QString MainFrameViewModel::focusAfterSidebarChange(const QString& zone) const {
    using Anchor = WorkspaceNavigationFocusAnchor;
    std::optional<Anchor> from;
    if (zone == QLatin1String("toggle"))
        from = Anchor::sidebarToggle();
    else if (zone == QLatin1String("rail"))
        from = Anchor::railDestination(WorkspaceRailDestination::channels);
    else if (zone == QLatin1String("sidebar"))
        from = Anchor::newChannel();
    const auto to =
        WorkspaceNavigationTraversal::focusAfterCollapseChange(from, !sidebarCollapsed());
    // "toggle" means that focus must move there. An empty result means leave it alone, which
    // covers focus already on the toggle: for zone "toggle", `from` equals any such target.
    return to && *to == Anchor::sidebarToggle() && from != to ? QStringLiteral("toggle")
                                                              : QString();
}

QString MainFrameViewModel::chromeFocusAnchor() const {
    return chromeFocus_ ? chromeAnchorName(*chromeFocus_) : QString();
}

void MainFrameViewModel::setChromeFocusAnchor(const QString& anchor) {
    // Compared after parsing, so two names for the same anchor raise no signal.
    auto named = chromeAnchorNamed(anchor);
    if (named == chromeFocus_)
        return;
    chromeFocus_ = std::move(named);
    emit chromeFocusAnchorChanged();
}

// An anchor that `previous` was handed and never took wins over its own focus. If frame A hands
// its focus to B, and B is replaced by C before its chrome shows, C still gets A's anchor, passed
// through the tenant-change rule once more. `previous` is only read.
void MainFrameViewModel::carryChromeFocusFrom(const MainFrameViewModel& previous) {
    // A frame whose chrome never showed (the entry screens stood in for it while the next
    // workspace was mounted) still holds what it was handed.
    const auto& from =
        previous.carriedChromeFocus_ ? previous.carriedChromeFocus_ : previous.chromeFocus_;
    carriedChromeFocus_ = WorkspaceNavigationTraversal::focusAfterTenantChange(from);
}

// Hands the anchor out once; a second call returns an empty string. Clearing it also lets the next
// carryChromeFocusFrom() use this frame's live focus.
QString MainFrameViewModel::takeCarriedChromeFocus() {
    const auto carried = std::exchange(carriedChromeFocus_, std::nullopt);
    return carried ? chromeAnchorName(*carried) : QString();
}

}  // namespace velnor
