#include "workspace/viewmodels/entry/configuration_blocked_gate_view_model.h"

#include <utility>

namespace velnor {

ConfigurationBlockedGateViewModel::ConfigurationBlockedGateViewModel(
    std::shared_ptr<AuthStore> auth, UpdateServicing& updates, QObject* parent)
    : QObject(parent), auth_(std::move(auth)), updates_(updates) {
    bridge_.on(AuthStoreAspect::phase, this,
               &ConfigurationBlockedGateViewModel::supportCodeChanged);
    bridge_.attach(*auth_);
}

ConfigurationBlockedGateViewModel::~ConfigurationBlockedGateViewModel() = default;

bool ConfigurationBlockedGateViewModel::blocked() const {
    return auth_->blockedSupportCode().has_value();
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
    const auto code = auth_->blockedSupportCode();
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

void ConfigurationBlockedGateViewModel::retry() {
    auth_->retryConfigurationResolution();
}

void ConfigurationBlockedGateViewModel::checkForUpdates() {
    updates_.checkForUpdates();
}

}  // namespace velnor
