/*
 * Maps a person's avatar style to one of five orb styles, and an orb style to the three colours of
 * its gradient. The two lookups are separate and keep no state; chained, pink gives delivery,
 * whose rim is (0.72, 0.16, 0.55).
 */
#include "core/design/agent_orb.h"

namespace velnor {

std::array<Color, 3> AgentOrbView::colors(AgentOrbStyle style) {
    switch (style) {
        case AgentOrbStyle::velnor:
            return {Color::rgb(1.00, 0.42, 0.12), Color::rgb(1.00, 0.63, 0.23),
                    Color::rgb(1.00, 0.80, 0.43)};
        case AgentOrbStyle::research:
            return {Color::rgb(0.22, 0.49, 0.92), Color::rgb(0.35, 0.66, 1.00),
                    Color::rgb(0.62, 0.82, 1.00)};
        case AgentOrbStyle::delivery:
            return {Color::rgb(0.72, 0.16, 0.55), Color::rgb(0.88, 0.35, 0.70),
                    Color::rgb(0.96, 0.63, 0.84)};
        case AgentOrbStyle::quality:
            return {Color::rgb(0.96, 0.52, 0.12), Color::rgb(1.00, 0.68, 0.23),
                    Color::rgb(1.00, 0.83, 0.47)};
        case AgentOrbStyle::risk:
            return {Color::rgb(0.92, 0.25, 0.18), Color::rgb(1.00, 0.44, 0.31),
                    Color::rgb(1.00, 0.68, 0.55)};
    }
    // Reached only when the value matches no case, such as an integer cast to the enum. Research
    // has its own case, so the call goes one level deep.
    return colors(AgentOrbStyle::research);
}

AgentOrbStyle AgentOrbView::style(WorkspaceMember::AvatarStyle avatarStyle) {
    using A = WorkspaceMember::AvatarStyle;
    switch (avatarStyle) {
        case A::orange:
            return AgentOrbStyle::velnor;
        case A::pink:
            return AgentOrbStyle::delivery;
        case A::yellow:
            return AgentOrbStyle::quality;
        case A::coral:
            return AgentOrbStyle::risk;
        // Four styles share the research orb, so the orb alone does not tell them apart.
        case A::blue:
        case A::teku:
        case A::currentUser:
        case A::neutral:
            return AgentOrbStyle::research;
    }
    return AgentOrbStyle::research;
}

}  // namespace velnor
