/*
 * Turns the admission store's state into the texts and button visibility of the version gate, and
 * turns button presses into calls on the store or the update service. Nothing is cached: each
 * getter reads the current state when asked, so the bridges only have to forward change signals to
 * QML. The admission state decides what is visible, and the update service decides only the update
 * button's title and action. Both actions test the matching visibility getter first, so a press
 * that arrives after the state has moved on has no effect.
 */
#include "workspace/viewmodels/entry/minimum_version_gate_view_model.h"

#include <utility>

namespace velnor {

namespace {
using Kind = ClientVersionAdmissionState::Kind;
}  // namespace

// `admission` is shared and must not be null; `updates` is held by reference, so the service must
// outlive this object.
MinimumVersionGateViewModel::MinimumVersionGateViewModel(
    std::shared_ptr<ClientVersionAdmissionStore> admission, UpdateServicing& updates,
    QObject* parent)
    : QObject(parent), admission_(std::move(admission)), updates_(updates) {
    bridge_.on(ClientVersionAdmissionAspect::state, this,
               &MinimumVersionGateViewModel::stateChanged);
    bridge_.attach(*admission_);
    // A staged update has its own signal because it affects only the update button's title; the
    // other changing properties follow stateChanged.
    updateBridge_.on(UpdateServiceAspect::stagedUpdate, this,
                     &MinimumVersionGateViewModel::updateChanged);
    updateBridge_.attach(updates_);
}

MinimumVersionGateViewModel::~MinimumVersionGateViewModel() = default;

QString MinimumVersionGateViewModel::state() const {
    switch (admission_->state().kind) {
        case Kind::allowed:
            return QStringLiteral("allowed");
        case Kind::updateRequired:
            return QStringLiteral("updateRequired");
        case Kind::failed:
            return QStringLiteral("failed");
        case Kind::bypassed:
            return QStringLiteral("bypassed");
        case Kind::checking:
            return QStringLiteral("checking");
    }
    return {};
}

bool MinimumVersionGateViewModel::showsProgress() const {
    return admission_->state().kind == Kind::checking;
}

QString MinimumVersionGateViewModel::title() const {
    switch (admission_->state().kind) {
        case Kind::updateRequired:
            return tr("Update Velnor to continue");
        case Kind::failed:
            return tr("Velnor can't verify this version");
        // Covers `checking`, `allowed` and `bypassed`. While checking, message() supplies the only
        // line of text.
        default:
            return {};
    }
}

QString MinimumVersionGateViewModel::message() const {
    switch (admission_->state().kind) {
        case Kind::checking:
            return tr("Checking this version of Velnor\u2026");
        case Kind::updateRequired:
            return tr("Your workspace will remain safely stored while you update.");
        case Kind::failed:
            return tr(
                "Check your connection and try again. If this continues, contact support "
                "and mention the code below.");
        // `allowed` and `bypassed` have nothing to say, since the gate is not needed in those
        // states.
        default:
            return {};
    }
}

QString MinimumVersionGateViewModel::supportCodeLine() const {
    const auto& state = admission_->state();
    // The code is read only in the `failed` state; in the others the line is empty. A code of
    // "ABC" gives "Support code: ABC".
    if (state.kind != Kind::failed)
        return {};
    return tr("Support code: %1").arg(QString::fromStdString(state.supportCode));
}

bool MinimumVersionGateViewModel::showsUpdateButton() const {
    return admission_->state().kind == Kind::updateRequired;
}

QString MinimumVersionGateViewModel::updateButtonTitle() const {
    // Follows the same condition as the branch in update(), so the title matches what a press
    // does; change the two together.
    return updates_.stagedUpdateVersion() ? tr("Relaunch to update") : tr("Check for update");
}

bool MinimumVersionGateViewModel::showsRetryButton() const {
    const Kind kind = admission_->state().kind;
    // A refused build gets this button beside the update button, so the check can be repeated
    // without installing anything. A failed check gets this one alone.
    return kind == Kind::updateRequired || kind == Kind::failed;
}

QString MinimumVersionGateViewModel::retryButtonTitle() const {
    return tr("Try again");
}

std::vector<TextSurfacePair> MinimumVersionGateViewModel::textSurfacePairs() const {
    // Title and spinner in primary text, message, support code and "Try again" in secondary text,
    // all on the background; the update button's title on its white capsule.
    return appearance_.textSurfacePairs();
}

void MinimumVersionGateViewModel::update() {
    // QML can invoke this at any time, so the visibility rule is enforced here as well as in the
    // view.
    if (!showsUpdateButton())
        return;
    // With nothing staged, a press only starts a check and returns. Once an update is staged,
    // updateChanged renews the title and a further press takes the install path below.
    if (!updates_.stagedUpdateVersion()) {
        updates_.checkForUpdates();
        return;
    }
    // A staged update without an install action: the button does nothing.
    if (updates_.canInstallStagedUpdate())
        updates_.installStagedUpdate();
}

void MinimumVersionGateViewModel::retry() {
    // Ignores presses while a check is running or after the build was admitted, so neither case
    // starts another one.
    if (!showsRetryButton())
        return;
    admission_->retry();
}

}  // namespace velnor
