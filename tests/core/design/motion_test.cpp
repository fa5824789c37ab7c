/*
 * Checks the timing maths behind the animations: easing curves, a spin that settles upright, a
 * gradient shimmer and waiting dots. Dates are passed in as arguments, so referenceDate can feed
 * exact instants and no test has to wait. The shimmer and the dots work out their phase afresh
 * from the date given, whereas MonotonicSpin carries its start and rest angle from one begin or
 * settle to the next.
 */
#include "core/design/motion.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace velnor {
namespace {

// 2001-01-01T00:00:00Z, where the clock-driven animations count from.
Timestamp referenceDate(double plusSeconds = 0) {
    // Rounding, not truncation, keeps a fraction stored slightly below its decimal value from
    // losing a millisecond.
    return timestampFromMillis(978307200LL * 1000 + std::llround(plusSeconds * 1000));
}

TEST(MotionEasing, CurveClampsAndFollowsItsShape) {
    using motion_easing::curve;
    for (const auto easing : motion_easing::allCases) {
        // Progress outside 0..1 clamps to the nearer end, and NaN counts as 0 instead of being
        // passed on.
        EXPECT_EQ(curve(easing, -0.5), 0);
        EXPECT_EQ(curve(easing, 1.7), 1);
        EXPECT_EQ(curve(easing, std::nan("")), 0);
        double previous = 0;
        for (int i = 1; i <= 100; ++i) {
            const double value = curve(easing, i / 100.0);
            // A dip of up to 1e-4 between steps is tolerated, so this is not strict monotonicity.
            EXPECT_GE(value, previous - 1e-4) << "monotonic";
            previous = value;
        }
    }
    EXPECT_NEAR(curve(MotionEasing::smooth, 0.5), 0.5, 1e-3);
    EXPECT_LT(curve(MotionEasing::gentle, 0.25), 0.1);
    EXPECT_GT(curve(MotionEasing::snappy, 0.25), 0.3);
}

TEST(MotionEasing, RawValuesAndNames) {
    EXPECT_EQ(motion_easing::fromRawValue("gentle"), MotionEasing::gentle);
    EXPECT_EQ(motion_easing::fromRawValue("Gentle"), std::nullopt);
    EXPECT_EQ(motion_easing::displayName(MotionEasing::snappy), "Snappy");
    EXPECT_EQ(motion_easing::sweepDuration, 1.45);
}

TEST(MonotonicSpin, SettlesForwardToTheNextWholeTurnAndNeverGoesBack) {
    MonotonicSpin spin{.degreesPerSecond = 360};
    EXPECT_TRUE(spin.isResting());
    spin.begin(referenceDate(0));
    spin.begin(referenceDate(0.5));  // already spinning: keeps the first start
    EXPECT_EQ(spin.startedAt, referenceDate(0));
    EXPECT_EQ(spin.angle(referenceDate(-3)), 0) << "a date before the start counts as no time";
    // 1.25 s * 360 = 450 degrees. Settling then goes up to the next whole turn, 720, because 360
    // would mean turning back.
    EXPECT_DOUBLE_EQ(spin.angle(referenceDate(1.25)), 450);
    spin.settle(referenceDate(1.25));
    EXPECT_TRUE(spin.isResting());
    EXPECT_EQ(spin.restAngle, 720);
    // Settling while at rest changes nothing, however late the date.
    spin.settle(referenceDate(9));
    EXPECT_EQ(spin.restAngle, 720);
    spin.begin(referenceDate(10));
    // The new spin starts from the rest angle: 720 + 0.5 * 360 = 900.
    EXPECT_DOUBLE_EQ(spin.angle(referenceDate(10.5)), 900);
    spin.settle(referenceDate(10));  // settled exactly upright stays there
    EXPECT_EQ(spin.restAngle, 720);
}

TEST(GradientShimmer, PhaseOffsetComesFromTheSeed) {
    // The empty seed is a special case: the formula below would start from 5381 % 997 = 396, not
    // 0.
    EXPECT_EQ(gradient_shimmer::phaseOffset(""), 0);
    EXPECT_EQ(gradient_shimmer::phaseOffset("a"), (5381 * 33 + 'a') % 997 / 997.0);
    EXPECT_NE(gradient_shimmer::phaseOffset("Planner"), gradient_shimmer::phaseOffset("Scout"));
}

TEST(GradientShimmer, LoopingSweepsThenRestsAtTheEndForOneSecond) {
    using gradient_shimmer::phase;
    const std::string seed = "a";  // offset: 177670 mod 997 = 204 -> 0.2046 of a cycle
    const double shift = gradient_shimmer::phaseOffset(seed) * gradient_shimmer::cycleSeconds;
    // A cycle is 1.45 s of sweep and 1 s of rest. The offset moves the phase ahead, so this seed's
    // cycle begins 0.2046 * 2.45 = 0.50 s before a multiple of 2.45 s. The extra 0.01 s below
    // keeps millisecond rounding from landing in the previous cycle's rest, where the phase is 1.
    const double cycleStart = 2.45 * 1000 - shift;
    EXPECT_NEAR(phase(MotionEasing::smooth, true, seed, referenceDate(cycleStart + 0.01), {}), 0,
                0.01);
    EXPECT_NEAR(phase(MotionEasing::smooth, true, seed, referenceDate(cycleStart + 0.725), {}), 0.5,
                0.01);
    for (double rest : {1.46, 1.9, 2.4})
        EXPECT_EQ(phase(MotionEasing::smooth, true, seed, referenceDate(cycleStart + rest), {}), 1)
            << rest;
}

TEST(GradientShimmer, SingleSweepRunsOnceFromItsStart) {
    using gradient_shimmer::phase;
    const auto start = referenceDate(100);
    // Without looping the seed's offset plays no part: "x" reads 0 exactly on the start date. With
    // no start date the sweep counts as finished, which is 1.
    EXPECT_EQ(phase(MotionEasing::gentle, false, "x", referenceDate(100), start), 0);
    EXPECT_GT(phase(MotionEasing::gentle, false, "x", referenceDate(101), start), 0.5);
    EXPECT_EQ(phase(MotionEasing::gentle, false, "x", referenceDate(101.45), start), 1);
    EXPECT_EQ(phase(MotionEasing::gentle, false, "x", referenceDate(500), start), 1);
    EXPECT_EQ(phase(MotionEasing::gentle, false, "x", referenceDate(100), std::nullopt), 1);
}

TEST(GradientShimmer, SunriseStopsAndEndpoints) {
    const auto& stops = gradient_shimmer::sunriseStops();
    EXPECT_EQ(stops.front().color, Color::clear());
    EXPECT_EQ(stops.back().location, 1);
    EXPECT_NEAR(stops[1].location, 0.08, 1e-12);
    EXPECT_NEAR(stops[4].location, 0.3664, 1e-4);
    EXPECT_NEAR(stops[11].location, 0.92, 1e-12);
    EXPECT_EQ(stops[6].color, *Color::fromHex("#EDB185"));
    const auto ends = gradient_shimmer::endpoints(0.5);
    EXPECT_DOUBLE_EQ(ends.startX, -0.5);
    EXPECT_DOUBLE_EQ(ends.endX, 1.9);
}

TEST(WaitingDots, EachDotFollowsTheSineCycleASixthBehindTheOneBefore) {
    struct Case {
        double position;
        std::array<double, 3> opacities;
    };
    // The values follow 0.53 + 0.25 * sin(2 * pi * (position - i / 6)). At position 0.25 dot 1 is
    // at 30 degrees: 0.53 + 0.125 = 0.655.
    for (const auto& c : std::vector<Case>{{0, {0.53, 0.3134, 0.3134}},
                                           {0.25, {0.78, 0.655, 0.405}},
                                           {0.5, {0.53, 0.7466, 0.7466}}}) {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(waiting_dots::opacity(c.position, i), c.opacities[i], 0.001)
                << c.position << " dot " << i;
    }
    // The swing stays within 0.28...0.78.
    for (double p = 0; p < 1; p += 0.01) {
        EXPECT_GE(waiting_dots::opacity(p, 1), 0.28 - 1e-9);
        EXPECT_LE(waiting_dots::opacity(p, 1), 0.78 + 1e-9);
    }
    // 1.6 s from the reference date, repeating.
    EXPECT_NEAR(waiting_dots::cyclePosition(referenceDate(0.4)), 0.25, 1e-6);
    EXPECT_NEAR(waiting_dots::cyclePosition(referenceDate(1.6 * 1000 + 0.8)), 0.5, 1e-6);
    // Before the reference date the position wraps: -0.4 / 1.6 = -0.25 becomes 0.75.
    EXPECT_NEAR(waiting_dots::cyclePosition(referenceDate(-0.4)), 0.75, 1e-6);
}

}  // namespace
}  // namespace velnor
