/*
 * Gates the broker on five condition flags and publishes changes through one observable, tagged by
 * aspect. The condition setters only record a flag; enabled state, halt reason and status move
 * together in setEnabled and stop, with canStart as the sole test for starting.
 */
#include "local_execution/broker/local_broker_controller.h"

namespace velnor {

using A = LocalBrokerController::Aspect;

void LocalBrokerController::setSignedIn(bool value) {
    observable_.set(isSignedIn_, value, A::conditions);
}
void LocalBrokerController::setHasActiveWorkspace(bool value) {
    observable_.set(hasActiveWorkspace_, value, A::conditions);
}
void LocalBrokerController::setHasEnrolledDevice(bool value) {
    observable_.set(hasEnrolledDevice_, value, A::conditions);
}
void LocalBrokerController::setKillSwitch(bool value) {
    observable_.set(killSwitch_, value, A::conditions);
}

bool LocalBrokerController::canStart() const {
    return isSignedIn_ && hasActiveWorkspace_ && hasEnrolledDevice_ && !deviceRevoked_ &&
           !killSwitch_;
}

bool LocalBrokerController::setEnabled(bool enabled) {
    if (!enabled) {
        stop(BrokerHalt::disabled);
        return true;
    }
    if (canStart()) {
        observable_.set(isEnabled_, true, A::enabled);
        observable_.set(lastHalt_, std::optional<BrokerHalt>{}, A::halt);
        observable_.set(lastHeartbeat_, std::optional<Timestamp>(clock_.now()), A::heartbeat);
        observable_.set(safeStatus_, std::string("idle"), A::status);
        return true;
    }
    // The kill switch outranks a revoked device. A missing sign-in, workspace or enrolment has no
    // reason of its own and reads as disabled.
    const BrokerHalt reason = killSwitch_      ? BrokerHalt::killSwitch
                              : deviceRevoked_ ? BrokerHalt::grantRevoked
                                               : BrokerHalt::disabled;
    observable_.set(isEnabled_, false, A::enabled);
    observable_.set(lastHalt_, std::optional<BrokerHalt>(reason), A::halt);
    observable_.set(safeStatus_, std::string("blocked"), A::status);
    return false;
}

void LocalBrokerController::stop(BrokerHalt reason) {
    observable_.set(isEnabled_, false, A::enabled);
    observable_.set(lastHalt_, std::optional<BrokerHalt>(reason), A::halt);
    observable_.set(safeStatus_, std::string("stopped"), A::status);
}

void LocalBrokerController::handleDeviceRevoked() {
    // Conditions change before stop, so an observer told of the halt already sees canStart as
    // false. Nothing in this class clears deviceRevoked_, so enrolling again on the same
    // controller does not permit a start.
    observable_.set(deviceRevoked_, true, A::conditions);
    observable_.set(hasEnrolledDevice_, false, A::conditions);
    stop(BrokerHalt::grantRevoked);
}

}  // namespace velnor
