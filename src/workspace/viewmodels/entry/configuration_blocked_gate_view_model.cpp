#include "workspace/viewmodels/entry/configuration_blocked_gate_view_model.h"

#include <utility>

namespace velnor {

ConfigurationBlockedGateViewModel::ConfigurationBlockedGateViewModel(
    std::shared_ptr<AuthStore> auth, UpdateServicing& updates, QObject* parent)
    : QObject(parent), updates_(updates) {
    bridge_.on(AuthStoreAspect::phase, this,
               &ConfigurationBlockedGateViewModel::supportCodeChanged);
    attach(std::move(auth));
    updateObservation_ = updates_.observe([this](UpdateServiceAspect aspect) {
        if (aspect == UpdateServiceAspect::checkStatus && awaitsUpdateCheck_)
            followUpdateCheck();
    });
}

ConfigurationBlockedGateViewModel::~ConfigurationBlockedGateViewModel() = default;

void ConfigurationBlockedGateViewModel::attach(std::shared_ptr<AuthStore> auth) {
    if (auth_ || !auth)
        return;
    auth_ = std::move(auth);
    bridge_.attach(*auth_);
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

void ConfigurationBlockedGateViewModel::setStatus(QString text, bool busy) {
    if (text == statusText_ && busy == busy_)
        return;
    statusText_ = std::move(text);
    busy_ = busy;
    emit statusChanged();
}

// The resolution runs at once: the answer replaces the screen, or says it is still blocked.
void ConfigurationBlockedGateViewModel::retry() {
    if (!auth_)
        return;
    awaitsUpdateCheck_ = false;
    setStatus(tr("Checking the configuration…"), true);
    auth_->retryConfigurationResolution();
    if (const auto code = auth_->blockedSupportCode())
        setStatus(tr("Still blocked: the configuration is missing or invalid (%1).")
                      .arg(QString::fromStdString(*code)),
                  false);
    else
        setStatus({}, false);
}

void ConfigurationBlockedGateViewModel::checkForUpdates() {
    awaitsUpdateCheck_ = true;
    setStatus(tr("Checking for updates…"), true);
    updates_.checkForUpdates();
    followUpdateCheck();
}

void ConfigurationBlockedGateViewModel::followUpdateCheck() {
    using K = UpdateCheckStatus::Kind;
    const auto status = updates_.checkStatus();
    const auto detail = QString::fromStdString(status.detail);
    switch (status.kind) {
        case K::idle:  // a service that reports no checks
            setStatus({}, false);
            break;
        case K::checking:
            setStatus(tr("Checking for updates…"), true);
            return;
        case K::upToDate:
            setStatus(tr("No update is available: this is the latest version."), false);
            break;
        case K::staged:
            setStatus(tr("Velnor %1 is ready and installs when Velnor quits.").arg(detail), false);
            break;
        case K::unavailable:
            setStatus(detail.isEmpty() ? tr("Updates aren't available for this build.")
                                       : detail + QStringLiteral("."),
                      false);
            break;
        case K::failed:
            setStatus(tr("Couldn't check for updates: %1.").arg(detail), false);
            break;
    }
    awaitsUpdateCheck_ = false;
}

}  // namespace velnor
