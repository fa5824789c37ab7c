#pragma once

// The design system's motion: the user's easing curve, the fixed animation values of the views,
// a spinner angle that only moves forward, the text shimmer that marks running work, the glow
// behind an active agent and the press feedback of plain buttons.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "core/design/color.h"
#include "core/design/motion_easing.h"
#include "core/foundation/timestamp.h"

namespace velnor {

struct BezierControlPoints {
    double x1, y1, x2, y2;
};

namespace motion_easing {

inline constexpr std::array<MotionEasing, 3> allCases{MotionEasing::smooth, MotionEasing::gentle,
                                                      MotionEasing::snappy};
inline constexpr double sweepDuration = 1.45;  // seconds, every curve

std::string_view rawValue(MotionEasing easing);
std::optional<MotionEasing> fromRawValue(std::string_view raw);
std::string_view displayName(MotionEasing easing);
BezierControlPoints controlPoints(MotionEasing easing);
// The eased progress for a linear progress `t` (clamped to 0...1), solved by bisection.
double curve(MotionEasing easing, double t);

}  // namespace motion_easing

// Seconds since 1 January 2001 00:00:00 UTC, the epoch the clock-driven animations count from.
double secondsSinceReferenceDate(Timestamp at);

// Fixed animations of the desktop views, in seconds.
namespace velnor_design {
inline constexpr double sidebarSpringResponse = 0.32;
inline constexpr double sidebarSpringDamping = 1.0;
inline constexpr double stateCrossfade = 0.18;      // ease in-out; also the status line's
inline constexpr double threadFollowScroll = 0.22;  // ease out
inline constexpr double runTerminalSettle = 0.22;   // ease out
struct GradientStop {
    Color color;
    double location;
};
// From the top-leading to the bottom-trailing corner.
inline constexpr std::array<GradientStop, 3> workspaceMonogramGradient{
    GradientStop{Color::rgb(0.43, 0.45, 0.10), 0}, GradientStop{Color::rgb(0.16, 0.37, 0.22), 0.52},
    GradientStop{Color::rgb(0.02, 0.23, 0.22), 1.0}};
}  // namespace velnor_design

// A spinner angle that never decreases: settling carries it forward to the next upright turn.
struct MonotonicSpin {
    double degreesPerSecond = 360;
    double restAngle = 0;
    std::optional<Timestamp> startedAt;

    bool isResting() const { return !startedAt; }
    double angle(Timestamp at) const;
    // Starts spinning at `at`; a spin already under way keeps its start.
    void begin(Timestamp at);
    // Stops at the next whole turn at or after the angle at `at`.
    void settle(Timestamp at);

    bool operator==(const MonotonicSpin&) const = default;
};

// The three dots of an agent run that has written nothing yet: each swings between 0.28 and 0.78
// over a 1.6 s cycle of the wall clock, a sixth of a cycle behind the one before; at rest they
// all stay at 0.45.
namespace waiting_dots {

inline constexpr double cycleSeconds = 1.6;
inline constexpr double restingOpacity = 0.45;
inline constexpr double maximumFramesPerSecond = 30;

// The cycle position 0...1 at `at`, counted from the reference date 2001-01-01.
double cyclePosition(Timestamp at);
// Dot `index` (0, 1, 2 from the leading side) at cycle position `position`.
double opacity(double position, int index);

}  // namespace waiting_dots

// The sunrise sweep over a label's text while its work runs.
namespace gradient_shimmer {

inline constexpr double cycleSeconds = 2.45;  // a 1.45 s sweep, then 1 s resting off the end
inline constexpr double maximumFramesPerSecond = 30;

struct Stop {
    Color color;
    double location;
};
// A clear stop at each end around eleven colour stops placed between 0.08 and 0.92.
const std::array<Stop, 13>& sunriseStops();

// Shifts a looping sweep by the seed: djb2 over its UTF-8 bytes, mod 997, as a fraction.
double phaseOffset(std::string_view seed);
// The sweep's progress 0...1 at `at`. A looping label cycles with the wall clock; a single sweep
// runs from `sweepStartedAt` and rests at 1, as it does when no sweep was recorded.
double phase(MotionEasing easing, bool loops, std::string_view seed, Timestamp at,
             std::optional<Timestamp> sweepStartedAt);

// The gradient's ends, in unit points of the label, for a phase.
struct Endpoints {
    double startX, startY, endX, endY;
};
Endpoints endpoints(double phase);

}  // namespace gradient_shimmer

// The glow behind an active agent's avatar.
namespace agent_glow_aura {
inline constexpr std::array<Color, 5> gradient{
    Color::rgb(1.0, 0.72, 0.45), Color::rgb(0.95, 0.55, 0.75), Color::rgb(0.65, 0.72, 0.98),
    Color::rgb(0.45, 0.85, 0.72), Color::rgb(1.0, 0.72, 0.45)};
inline constexpr double frameScale = 1.28;  // of the avatar's size
inline constexpr double blurScale = 0.18;
inline constexpr double opacity = 0.55;
inline constexpr double ringScale = 1.12;  // the working ring laid over the glow
}  // namespace agent_glow_aura

// Press feedback of plain buttons: pointer hover alone changes nothing.
namespace hover_scale_button {
inline constexpr double pressedScale = 0.96;
inline constexpr double pressedOpacity = 0.82;
inline constexpr double animationSeconds = 0.12;  // ease out
}  // namespace hover_scale_button

}  // namespace velnor
