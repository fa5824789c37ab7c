/*
 * Turns the support code held by the sign-in store into the texts of the blocked screen and passes
 * its two buttons on. The store comes through the constructor or later through attach, and both
 * take the same path. Nothing is cached: the blocked flag and the code line ask the store on each
 * read, and a phase change tells QML to read them again.
 */
#include "workspace/viewmodels/entry/configuration_blocked_gate_view_model.h"

#include <utility>

namespace velnor {

// `updates` is kept as a reference, so it must outlive this object.
ConfigurationBlockedGateViewModel::ConfigurationBlockedGateViewModel(
    std::shared_ptr<AuthStore> auth, UpdateServicing& updates, QObject* parent)
    : QObject(parent), updates_(updates) {
    bridge_.on(AuthStoreAspect::phase, this,
               &ConfigurationBlockedGateViewModel::supportCodeChanged);
    attach(std::move(auth));
}

ConfigurationBlockedGateViewModel::~ConfigurationBlockedGateViewModel() = default;

void ConfigurationBlockedGateViewModel::attach(std::shared_ptr<AuthStore> auth) {
    // The first store stays: a later one is ignored, and a null one changes nothing, so the
    // constructor can pass its argument on unchecked.
    if (auth_ || !auth)
        return;
    auth_ = std::move(auth);
    bridge_.attach(*auth_);
    // Bindings read before the store came saw "not blocked" and must read again.
    emit supportCodeChanged();
}

bool ConfigurationBlockedGateViewModel::blocked() const {
    return auth_ && auth_->blockedSupportCode().has_value();
}

QString ConfigurationBlockedGateViewModel::title() const {
    return tr("Velnor can't start securely");
}

QString ConfigurationBlockedGateViewModel::message() const {
    return tr(
        "This copy of Velnor is missing a valid configuration. Update the app, or contact "
        "support and mention the code below.");
}

QString ConfigurationBlockedGateViewModel::supportCodeLine() const {
    // No store and no code both end as an empty optional, and so as an empty line.
    const auto code = auth_ ? auth_->blockedSupportCode() : std::nullopt;
    if (!code)
        return {};
    return tr("Support code: %1").arg(QString::fromStdString(*code));
}

QString ConfigurationBlockedGateViewModel::retryButtonTitle() const {
    return tr("Retry");
}

QString ConfigurationBlockedGateViewModel::checkForUpdatesButtonTitle() const {
    return tr("Check for Updates");
}

std::vector<TextSurfacePair> ConfigurationBlockedGateViewModel::textSurfacePairs() const {
    // Title in primary text, message and support code in secondary text, both buttons' titles on
    // their white capsules.
    return appearance_.textSurfacePairs();
}

// The resolution runs at once: its answer replaces the screen, or leaves it up.
void ConfigurationBlockedGateViewModel::retry() {
    if (auth_)
        auth_->retryConfigurationResolution();
}

void ConfigurationBlockedGateViewModel::checkForUpdates() {
    updates_.checkForUpdates();
}

}  // namespace velnor
