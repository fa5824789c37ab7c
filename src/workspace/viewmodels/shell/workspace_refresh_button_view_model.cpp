/*
 * Turns the store's refreshing flag into button state and a spinner angle. Indicator notices pass
 * through followStore, which acts only when the flag flips and hands the spinner the motion
 * permission and clock time of that moment. Texts and colour are worked out from the store on each
 * read, so the signals just tell QML to read again.
 */
#include "workspace/viewmodels/shell/workspace_refresh_button_view_model.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace velnor {

using K = WorkspaceStoreAspect::Kind;

WorkspaceRefreshButtonViewModel::WorkspaceRefreshButtonViewModel(
    std::shared_ptr<WorkspacePresentationStore> store, const Clock& clock, QObject* parent)
    : QObject(parent), store_(std::move(store)), clock_(clock) {
    // Seeded from the store so that the first notice counts as a change only if the flag has
    // really flipped.
    lastRefreshing_ = store_->isRefreshing();
    bridge_.on(WorkspaceStoreAspect::of(K::indicators), [this] { followStore(); });
    // Settings notices make QML read usesAccentColor again but leave the spinner as it is.
    bridge_.on(WorkspaceStoreAspect::of(K::settings), this,
               &WorkspaceRefreshButtonViewModel::stateChanged);
    bridge_.attach(*store_);
}

WorkspaceRefreshButtonViewModel::~WorkspaceRefreshButtonViewModel() = default;

void WorkspaceRefreshButtonViewModel::setReduceMotion(bool reduce) {
    if (reduce == reduceMotion_)
        return;
    reduceMotion_ = reduce;
    emit stateChanged();
}

bool WorkspaceRefreshButtonViewModel::isRefreshing() const {
    return store_->isRefreshing();
}

QString WorkspaceRefreshButtonViewModel::toolTip() const {
    return isRefreshing() ? tr("Refreshing…") : tr("Refresh workspace");
}

QString WorkspaceRefreshButtonViewModel::accessibleName() const {
    return tr("Refresh workspace");
}

QString WorkspaceRefreshButtonViewModel::accessibleValue() const {
    return isRefreshing() ? QStringLiteral("Refreshing") : QString();
}

bool WorkspaceRefreshButtonViewModel::motionAllowed() const {
    return !reduceMotion_ && store_->motionEffectsActive();
}

bool WorkspaceRefreshButtonViewModel::usesAccentColor() const {
    return isRefreshing() && !motionAllowed();
}

double WorkspaceRefreshButtonViewModel::angle() const {
    // Computed from the clock rather than summed per tick, so late or skipped frames do not slow
    // the turn.
    return spinner_.spin.angle(clock_.now());
}

void WorkspaceRefreshButtonViewModel::refresh() {
    // Refused while a refresh runs (the button is disabled then too); the result is the store's.
    store_->refreshWorkspace();
}

void WorkspaceRefreshButtonViewModel::tick() {
    if (spinning())
        emit angleChanged();
}

void WorkspaceRefreshButtonViewModel::followStore() {
    const bool refreshing = store_->isRefreshing();
    // Without this, a repeated notice during a refresh would begin the spin again.
    if (refreshing == lastRefreshing_)
        return;
    lastRefreshing_ = refreshing;
    // Must be read before refreshingChanged, which alters the state that spinning() reports.
    const bool wasSpinning = spinning();
    spinner_.refreshingChanged(refreshing, motionAllowed(), clock_.now());
    emit stateChanged();
    if (wasSpinning != spinning())
        emit spinChanged();
    emit angleChanged();
}

}  // namespace velnor
