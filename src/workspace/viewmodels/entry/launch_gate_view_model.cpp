// Before any Qt header: the log has `emit`, a Qt keyword macro.
#include "core/foundation/log.h"

#include "workspace/viewmodels/entry/launch_gate_view_model.h"

#include <utility>

namespace velnor {

// `admission` must not be null, since it is dereferenced here and in later calls; `auth` may be
// null until attachAuth supplies it. The first screen is computed directly rather than through
// update(), so it is neither logged nor signalled.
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
    if (auth_)
        authBridge_.attach(*auth_);
    // Seeds the memory that update() maintains, so a store that already admits at construction
    // counts as the first admission. The raw state is enough for the first choice, because there
    // is no earlier admission to fall back on.
    wasAdmitted_ = admission_->state().admitsClient();
    screen_ = choose(admission_->state(), auth_ ? &auth_->phase() : nullptr,
                     auth_ && auth_->configuration().has_value(), isGateEligible_);
}

void LaunchGateViewModel::attachAuth(std::shared_ptr<AuthStore> auth) {
    // The first store attached stays for the life of this object; a null or second one is ignored.
    if (auth_ || !auth)
        return;
    auth_ = std::move(auth);
    authBridge_.attach(*auth_);
    // Re-evaluates at once, so the screen can leave `bootstrap` without waiting for the next phase
    // change.
    update();
}

ClientVersionAdmissionState LaunchGateViewModel::effectiveAdmission(
    const ClientVersionAdmissionState& state, bool wasAdmitted) {
    using K = ClientVersionAdmissionState::Kind;
    // Only the two undecided kinds are replaced. After an admission, `failed` becomes `bypassed`
    // and the window stays; without one, `failed` passes through and choose() returns
    // `minimumVersion`. `updateRequired` passes through in both cases.
    if (wasAdmitted && (state.kind == K::checking || state.kind == K::failed))
        return ClientVersionAdmissionState::bypassed();
    return state;
}

void LaunchGateViewModel::applicationInactive() {
    // Keeps the earliest time, so repeated inactive reports do not restart the count.
    if (!inactiveSince_)
        inactiveSince_ = now_();
}

void LaunchGateViewModel::applicationActive() {
    // Copied and cleared first, so one absence is measured once; an active report with no inactive
    // one before it does nothing.
    const auto since = inactiveSince_;
    inactiveSince_.reset();
    // The limit is inclusive: back after 9 minutes nothing happens, back after exactly 10 the
    // check runs again, provided the store requires one.
    if (since && now_() - *since >= recheckAfterInactivity && admission_->requiresCheck())
        admission_->recheck();
}

LaunchGateViewModel::~LaunchGateViewModel() = default;

// The order of the tests is the rule: each one assumes that those above it did not apply, so
// moving one changes which screen wins.
LaunchScreen LaunchGateViewModel::choose(const ClientVersionAdmissionState& admission,
                                         const AuthPhase* phase, bool hasConfiguration,
                                         bool isGateEligible) {
    if (!admission.admitsClient())
        return LaunchScreen::minimumVersion;
    // Admitted, and the admission is making the sign-in store.
    if (!phase)
        return LaunchScreen::bootstrap;
    // Tested before eligibility, so a blocked configuration also stops a launch that the sign-in
    // gate does not apply to.
    if (phase->kind == AuthPhase::Kind::blocked)
        return LaunchScreen::configurationBlocked;
    // Signing in needs a backend; without one (or after choosing the local demo, which sets the
    // backend aside) the workspace opens on this device's own data.
    if (isGateEligible && hasConfiguration && !phase->identity)
        return LaunchScreen::signIn;
    return LaunchScreen::workspace;
}

QString LaunchGateViewModel::screenName() const {
    switch (screen_) {
        case LaunchScreen::minimumVersion:
            return QStringLiteral("minimumVersion");
        case LaunchScreen::bootstrap:
            return QStringLiteral("bootstrap");
        case LaunchScreen::configurationBlocked:
            return QStringLiteral("configurationBlocked");
        case LaunchScreen::signIn:
            return QStringLiteral("signIn");
        case LaunchScreen::workspace:
            return QStringLiteral("workspace");
    }
    // Without a default case the compiler can warn when a new LaunchScreen value is left out of
    // the switch.
    return {};
}

QString LaunchGateViewModel::progressLabel() const {
    return tr("Checking this version of Velnor\u2026");
}

void LaunchGateViewModel::activate() {
    admission_->recheck();
}

// wasAdmitted_ has to be settled before effectiveAdmission() reads it. `checking` and `failed`
// leave it alone, while a refusal clears it: after allowed, updateRequired, checking, the gate
// stays up until the build is admitted again.
void LaunchGateViewModel::update() {
    const auto& state = admission_->state();
    if (state.kind == ClientVersionAdmissionState::Kind::updateRequired)
        wasAdmitted_ = false;
    else if (state.admitsClient())
        wasAdmitted_ = true;
    const LaunchScreen next =
        choose(effectiveAdmission(state, wasAdmitted_), auth_ ? &auth_->phase() : nullptr,
               auth_ && auth_->configuration().has_value(), isGateEligible_);
    // screen_ is assigned before the signal, so listeners that read the properties back get the
    // new screen. Store changes that lead to the same screen are silent.
    if (next != screen_) {
        screen_ = next;
        // Followed from outside the process by the launch tests.
        log::info("shell", "launch screen: {}", screenName().toStdString());
        emit screenChanged();
    }
}

}  // namespace velnor
