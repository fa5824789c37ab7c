/*
 * Computes easing, spinner angles, dot opacities and shimmer positions from timestamps the caller
 * passes in, so nothing here reads the clock. MonotonicSpin alone carries state between calls:
 * begin records a start, angle derives from it, and settle folds the turn into the rest angle. For
 * the shimmer, phase turns time into eased progress through curve, and endpoints turns that
 * progress into gradient coordinates.
 */
#include "core/design/motion.h"

#include <algorithm>
#include <cmath>

#include "core/design/generated_avatar.h"

namespace velnor {

namespace motion_easing {

std::string_view rawValue(MotionEasing easing) {
    switch (easing) {
        case MotionEasing::smooth:
            return "smooth";
        case MotionEasing::gentle:
            return "gentle";
        case MotionEasing::snappy:
            return "snappy";
    }
    // Reached only by a value outside the enumerators; the other switches here fall back to smooth
    // too.
    return "smooth";
}

// The match is exact and case-sensitive: "smooth" is found, "Smooth" gives none.
std::optional<MotionEasing> fromRawValue(std::string_view raw) {
    for (const auto easing : allCases)
        if (rawValue(easing) == raw)
            return easing;
    return std::nullopt;
}

std::string_view displayName(MotionEasing easing) {
    switch (easing) {
        case MotionEasing::smooth:
            return "Smooth";
        case MotionEasing::gentle:
            return "Gentle";
        case MotionEasing::snappy:
            return "Snappy";
    }
    return "Smooth";
}

BezierControlPoints controlPoints(MotionEasing easing) {
    switch (easing) {
        case MotionEasing::smooth:
            return {0.45, 0, 0.55, 1};
        case MotionEasing::gentle:
            return {0.76, 0, 0.24, 1};
        case MotionEasing::snappy:
            return {0.30, 0, 0.20, 1};
    }
    return {0.45, 0, 0.55, 1};
}

double curve(MotionEasing easing, double t) {
    // NaN counts as the start rather than reaching the solver.
    t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
    // Returns the ends exactly, where the solver would only come within its tolerance.
    if (t == 0.0 || t == 1.0)
        return t;
    const auto [x1, y1, x2, y2] = controlPoints(easing);
    const auto bezier = [](double s, double p1, double p2) {
        const double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    // Bisection works because x rises with s while both control x values lie in 0...1. For snappy
    // at t = 0.5, s = 0.5 gives x = 0.3125, too low, so s becomes 0.75; that gives about 0.548,
    // too high, so s becomes 0.625.
    double s = t;
    double lower = 0;
    double upper = 1;
    for (int round = 0; round < 24; ++round) {
        const double x = bezier(s, x1, x2);
        if (std::abs(x - t) < 0.0001)
            return bezier(s, y1, y2);
        if (x < t)
            lower = s;
        else
            upper = s;
        s = (lower + upper) / 2;
    }
    // After 24 halvings the interval is about 6e-8 wide, so s is usable even without a tolerance
    // hit.
    return bezier(s, y1, y2);
}

}  // namespace motion_easing

double secondsSinceReferenceDate(Timestamp at) {
    constexpr std::int64_t referenceDateMillis = 978307200LL * 1000;
    return static_cast<double>(millisSinceEpoch(at) - referenceDateMillis) / 1000.0;
}

namespace {

double secondsBetween(Timestamp from, Timestamp to) {
    return static_cast<double>(millisSinceEpoch(to) - millisSinceEpoch(from)) / 1000.0;
}

}  // namespace

double MonotonicSpin::angle(Timestamp at) const {
    if (!startedAt)
        return restAngle;
    // A time before the start counts as zero elapsed.
    return restAngle + std::max(secondsBetween(*startedAt, at), 0.0) * degreesPerSecond;
}

void MonotonicSpin::begin(Timestamp at) {
    if (!startedAt)
        startedAt = at;
}

void MonotonicSpin::settle(Timestamp at) {
    if (!startedAt)
        return;
    // Must be read before the reset, since angle() returns the old restAngle once startedAt is
    // empty. At 450 degrees the spin settles at 720; exactly 720 stays 720.
    const double current = angle(at);
    startedAt.reset();
    restAngle = std::ceil(current / 360.0) * 360.0;
}

namespace waiting_dots {

double cyclePosition(Timestamp at) {
    constexpr double kReferenceDateSeconds = 978'307'200;  // 2001-01-01 00:00:00 UTC
    const double seconds =
        std::chrono::duration<double>(at.time_since_epoch()).count() - kReferenceDateSeconds;
    const double wrapped = std::fmod(seconds, cycleSeconds);
    // fmod keeps the sign of its input, so times before the reference date need one cycle added:
    // -0.4 becomes 1.2, position 0.75.
    return (wrapped < 0 ? wrapped + cycleSeconds : wrapped) / cycleSeconds;
}

double opacity(double position, int index) {
    constexpr double kPi = 3.14159265358979323846;
    // Dividing by 6.0 keeps the lag fractional. At position 0.25 dot 0 peaks at 0.78 and dot 1 is
    // at 0.655.
    return 0.28 + (1 + std::sin(2 * kPi * (position - index / 6.0))) / 4;
}

}  // namespace waiting_dots

namespace gradient_shimmer {

const std::array<Stop, 13>& sunriseStops() {
    static const std::array<Stop, 13> stops = [] {
        constexpr std::array<std::pair<std::string_view, double>, 11> colours{{
            {"#B6D3EF", 0.000},
            {"#CAD1D7", 0.153},
            {"#D7CFC8", 0.252},
            {"#E1CDB9", 0.341},
            {"#EAC6A5", 0.424},
            {"#EDB185", 0.505},
            {"#EF9B62", 0.586},
            {"#F18F60", 0.669},
            {"#F48D7A", 0.758},
            {"#F78A94", 0.857},
            {"#F888A0", 1.000},
        }};
        std::array<Stop, 13> result{};
        result[0] = {Color::clear(), 0};
        // Colours fill slots 1 to 11, so adding one means changing both array sizes and the last
        // index. Each literal must parse, as the result is dereferenced unchecked.
        for (std::size_t i = 0; i < colours.size(); ++i)
            result[i + 1] = {*Color::fromHex(colours[i].first), 0.08 + colours[i].second * 0.84};
        result[12] = {Color::clear(), 1};
        return result;
    }();
    return stops;
}

double phaseOffset(std::string_view seed) {
    if (seed.empty())
        return 0;
    return static_cast<double>(ZaviAvatarView::seedHash(seed) % 997) / 997.0;
}

double phase(MotionEasing easing, bool loops, std::string_view seed, Timestamp at,
             std::optional<Timestamp> sweepStartedAt) {
    if (loops) {
        const double shifted = secondsSinceReferenceDate(at) + phaseOffset(seed) * cycleSeconds;
        double c = std::fmod(shifted, cycleSeconds);
        if (c < 0)
            c += cycleSeconds;
        // Past 1.45 s the quotient exceeds 1 and curve clamps it, which makes the rest: c = 2.0
        // gives 1.38, held at 1.
        return motion_easing::curve(easing, c / motion_easing::sweepDuration);
    }
    if (!sweepStartedAt)
        return 1;
    const double elapsed = secondsBetween(*sweepStartedAt, at);
    // A start later than `at` gives a negative quotient, which curve clamps to 0.
    return motion_easing::curve(easing, std::min(elapsed / motion_easing::sweepDuration, 1.0));
}

Endpoints endpoints(double phase) {
    // Both ends move together, keeping the span at 2.4: x runs from -1.7 to 0.7 at phase 0 and
    // from 0.7 to 3.1 at phase 1.
    return {phase * 2.4 - 1.7, 0.38, phase * 2.4 + 0.7, 0.62};
}

}  // namespace gradient_shimmer

}  // namespace velnor
