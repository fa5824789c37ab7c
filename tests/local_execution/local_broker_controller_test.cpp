/*
 * Drives the broker's on/off controller through its start conditions, its stops and a device
 * revocation, checking the halt reason, the status text and the announcements to observers. The
 * clock is a manual one that the tests never advance, so heartbeat times can be compared for
 * equality.
 */
#include "local_execution/broker/local_broker_controller.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/platform/concurrency/manual_clock.h"

namespace velnor {
namespace {

using A = LocalBrokerController::Aspect;

TEST(LocalBrokerController, StartsStoppedAndStartsOnlyWhenEveryConditionHolds) {
    ManualClock clock;
    LocalBrokerController controller(clock);
    EXPECT_FALSE(controller.isEnabled());
    EXPECT_EQ(controller.lastHalt(), BrokerHalt::disabled);
    EXPECT_EQ(controller.safeStatus(), "stopped");
    EXPECT_FALSE(controller.lastHeartbeat());

    // A refused start returns false and shows "blocked", unlike the "stopped" of a controller
    // nobody has tried to start.
    EXPECT_FALSE(controller.setEnabled(true));
    EXPECT_EQ(controller.safeStatus(), "blocked");
    controller.setSignedIn(true);
    controller.setHasActiveWorkspace(true);
    controller.setHasEnrolledDevice(true);
    // The other conditions now hold, so the kill switch alone must be what refuses the start.
    controller.setKillSwitch(true);
    EXPECT_FALSE(controller.setEnabled(true));
    EXPECT_EQ(controller.lastHalt(), BrokerHalt::killSwitch);
    controller.setKillSwitch(false);

    std::vector<A> heard;
    // Attached only after the setup, so heard holds just what the start announces, in order.
    auto token = controller.observe([&](A aspect) { heard.push_back(aspect); });
    EXPECT_TRUE(controller.setEnabled(true));
    EXPECT_EQ(controller.lastHalt(), std::nullopt);
    EXPECT_EQ(controller.lastHeartbeat(), clock.now());
    EXPECT_EQ(controller.safeStatus(), "idle");
    EXPECT_EQ(heard, (std::vector{A::enabled, A::halt, A::heartbeat, A::status}));

    heard.clear();
    controller.stop(BrokerHalt::preflightFailed);
    controller.stop(BrokerHalt::preflightFailed);  // no change, no announcement
    // Three entries for two stops: the repeat is silent. No heartbeat is announced either, and the
    // last one keeps its time.
    EXPECT_EQ(heard, (std::vector{A::enabled, A::halt, A::status}));
    EXPECT_EQ(controller.lastHeartbeat(), clock.now());
}

TEST(LocalBrokerController, DeviceRevocationStopsAndBlocksTheNextStart) {
    ManualClock clock;
    LocalBrokerController controller(clock);
    controller.setSignedIn(true);
    controller.setHasActiveWorkspace(true);
    controller.setHasEnrolledDevice(true);
    ASSERT_TRUE(controller.setEnabled(true));
    controller.handleDeviceRevoked();
    EXPECT_FALSE(controller.isEnabled());
    EXPECT_EQ(controller.lastHalt(), BrokerHalt::grantRevoked);
    EXPECT_EQ(controller.safeStatus(), "stopped");
    EXPECT_FALSE(controller.hasEnrolledDevice());
    // Enrolling again is not enough after a revocation: the start is still refused with
    // grantRevoked.
    controller.setHasEnrolledDevice(true);
    EXPECT_FALSE(controller.setEnabled(true));
    EXPECT_EQ(controller.lastHalt(), BrokerHalt::grantRevoked);
    // Switching off succeeds and replaces the revocation with disabled as the halt reason.
    EXPECT_TRUE(controller.setEnabled(false));
    EXPECT_EQ(controller.lastHalt(), BrokerHalt::disabled);
}

}  // namespace
}  // namespace velnor
