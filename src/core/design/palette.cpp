/*
 * Builds light and dark colour pairs from one opacity, which the light side uses exactly as given.
 */
#include "core/design/palette.h"

#include <algorithm>

namespace velnor::velnor_derived {

// In dark, 0.1 becomes 0.19, and from 0.5 up the cap holds.
AdaptiveColor hairline(double o) {
    return {Color::black().withOpacity(o), Color::white().withOpacity(std::min(o * 1.9, 0.95))};
}

AdaptiveColor shadowInk(double o) {
    return {Color::black().withOpacity(o), Color::black().withOpacity(std::min(o * 4.0, 0.8))};
}

AdaptiveColor wash(double o) {
    return {Color::black().withOpacity(o), Color::white().withOpacity(std::min(o * 1.6, 0.95))};
}

AdaptiveColor scrim(double o) {
    return {Color::black().withOpacity(o), Color::black().withOpacity(std::min(o * 2.6, 0.85))};
}

AdaptiveColor frost(double o) {
    return {Color::white().withOpacity(o), velnor_palette::detailPanelFill.dark.withOpacity(o)};
}

// Dark is dimmed, not boosted, so it needs no cap: 0.5 becomes 0.14.
AdaptiveColor frostRim(double o) {
    return {Color::white().withOpacity(o), Color::white().withOpacity(o * 0.28)};
}

}  // namespace velnor::velnor_derived
