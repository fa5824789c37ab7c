#pragma once

// The two colours of each calendar event tint: `fill`, the pale background of a chip, card or
// row, and `dot`, the saturated marker of the same tint. Both are the same in light and dark.

#include "core/design/color.h"
#include "core/models/workspace_event.h"

namespace velnor {

struct EventTintColors {
    Color fill;
    Color dot;
};

constexpr EventTintColors eventTintColors(WorkspaceEvent::Tint tint) {
    using T = WorkspaceEvent::Tint;
    switch (tint) {
        case T::peach:
            return {Color::rgb(0.99, 0.93, 0.86), Color::rgb(0.95, 0.60, 0.32)};
        case T::lavender:
            return {Color::rgb(0.93, 0.90, 0.98), Color::rgb(0.63, 0.51, 0.88)};
        case T::mint:
            return {Color::rgb(0.88, 0.96, 0.90), Color::rgb(0.35, 0.74, 0.53)};
        case T::sky:
            return {Color::rgb(0.88, 0.93, 0.98), Color::rgb(0.40, 0.62, 0.90)};
    }
    return {Color::rgb(0.88, 0.93, 0.98), Color::rgb(0.40, 0.62, 0.90)};
}

}  // namespace velnor
