// Before any Qt header: the log has `emit`, a Qt keyword macro.
#include "core/foundation/log.h"

#include "workspace/viewmodels/entry/launch_gate_view_model.h"

#include <utility>

namespace velnor {

LaunchGateViewModel::LaunchGateViewModel(std::shared_ptr<ClientVersionAdmissionStore> admission,
                                         std::shared_ptr<AuthStore> auth, bool isGateEligible,
                                         QObject* parent)
    : QObject(parent),
      admission_(std::move(admission)),
      auth_(std::move(auth)),
      isGateEligible_(isGateEligible) {
    admissionBridge_.on(ClientVersionAdmissionAspect::state, [this] { update(); });
    admissionBridge_.attach(*admission_);
    authBridge_.on(AuthStoreAspect::phase, [this] { update(); });
    authBridge_.attach(*auth_);
    wasAdmitted_ = admission_->state().admitsClient();
    screen_ = choose(admission_->state(), auth_->phase(), auth_->configuration().has_value(),
                     isGateEligible_);
}

ClientVersionAdmissionState LaunchGateViewModel::effectiveAdmission(
    const ClientVersionAdmissionState& state, bool wasAdmitted) {
    using K = ClientVersionAdmissionState::Kind;
    if (wasAdmitted && (state.kind == K::checking || state.kind == K::failed))
        return ClientVersionAdmissionState::bypassed();
    return state;
}

void LaunchGateViewModel::applicationInactive() {
    if (!inactiveSince_)
        inactiveSince_ = now_();
}

void LaunchGateViewModel::applicationActive() {
    const auto since = inactiveSince_;
    inactiveSince_.reset();
    if (since && now_() - *since >= recheckAfterInactivity &&
        auth_->phase().kind != AuthPhase::Kind::blocked)
        admission_->recheck();
}

LaunchGateViewModel::~LaunchGateViewModel() = default;

LaunchScreen LaunchGateViewModel::choose(const ClientVersionAdmissionState& admission,
                                         const AuthPhase& phase, bool hasConfiguration,
                                         bool isGateEligible) {
    // A blocked configuration leaves no backend to ask for the version policy: the version gate
    // could only ever say "CLIENT-POLICY-001", while this screen names the actual cause.
    if (phase.kind == AuthPhase::Kind::blocked)
        return LaunchScreen::configurationBlocked;
    if (!admission.admitsClient())
        return LaunchScreen::minimumVersion;
    // Signing in needs a backend; without one (or after choosing the local demo, which sets the
    // backend aside) the workspace opens on this device's own data.
    if (isGateEligible && hasConfiguration && !phase.identity)
        return LaunchScreen::signIn;
    return LaunchScreen::workspace;
}

QString LaunchGateViewModel::screenName() const {
    switch (screen_) {
        case LaunchScreen::minimumVersion:
            return QStringLiteral("minimumVersion");
        case LaunchScreen::configurationBlocked:
            return QStringLiteral("configurationBlocked");
        case LaunchScreen::signIn:
            return QStringLiteral("signIn");
        case LaunchScreen::workspace:
            return QStringLiteral("workspace");
    }
    return {};
}

void LaunchGateViewModel::activate() {
    if (auth_->phase().kind == AuthPhase::Kind::blocked) {
        checkAwaitsConfiguration_ = true;
        return;
    }
    admission_->recheck();
}

void LaunchGateViewModel::update() {
    const auto& state = admission_->state();
    if (state.kind == ClientVersionAdmissionState::Kind::updateRequired)
        wasAdmitted_ = false;
    else if (state.admitsClient())
        wasAdmitted_ = true;
    const LaunchScreen next = choose(effectiveAdmission(state, wasAdmitted_), auth_->phase(),
                                     auth_->configuration().has_value(), isGateEligible_);
    if (next != screen_) {
        screen_ = next;
        // Followed from outside the process by the launch tests.
        log::info("shell", "launch screen: {}", screenName().toStdString());
        emit screenChanged();
    }
    if (checkAwaitsConfiguration_ && auth_->phase().kind != AuthPhase::Kind::blocked) {
        checkAwaitsConfiguration_ = false;
        admission_->recheck();
    }
}

}  // namespace velnor
