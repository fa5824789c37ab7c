#pragma once

// The gradient orb a person's avatar style is drawn as, and what an agent's avatar or name says
// when it opens the agent's profile card.

#include <array>
#include <string>
#include <string_view>

#include "core/design/color.h"
#include "core/models/workspace_member.h"

namespace velnor {

enum class AgentOrbStyle { velnor, research, delivery, quality, risk };
constexpr auto enumNames(AgentOrbStyle) {
    using S = AgentOrbStyle;
    return std::array{std::pair{S::velnor, "velnor"}, std::pair{S::research, "research"},
                      std::pair{S::delivery, "delivery"}, std::pair{S::quality, "quality"},
                      std::pair{S::risk, "risk"}};
}

struct AgentOrbView {
    // Rim (darkest) first, highlight (lightest) last.
    static std::array<Color, 3> colors(AgentOrbStyle style);
    // The orb a person's avatar style is drawn as.
    static AgentOrbStyle style(WorkspaceMember::AvatarStyle avatarStyle);
    // Gradient stops: colour 2 at 0, colour 1 at 0.52, colour 0 at 1, centred at (0.32, 0.28)
    // of the frame, reaching 0.78 of the diameter.
    static constexpr double highlightX = 0.32;
    static constexpr double highlightY = 0.28;
    static constexpr double middleStop = 0.52;
    static constexpr double radiusScale = 0.78;
};

// The signed-in user's badge: a brown gradient under a white person symbol.
struct CurrentUserBadge {
    static constexpr Color top = Color::rgb(0.69, 0.41, 0.18);
    static constexpr Color bottom = Color::rgb(0.95, 0.72, 0.52);
    static constexpr double symbolScale = 0.42;
    static constexpr double symbolOpacity = 0.86;
    static constexpr double rimOpacity = 0.72;
};

// Content that opens an agent's profile: only agents are targets; people pass through.
struct AgentProfileTarget {
    static bool isTarget(bool isAgent) { return isAgent; }
    static std::string helpText(std::string_view name) {
        return "Open " + std::string(name) + "'s profile";
    }
    static std::string accessibleLabel(std::string_view name) {
        return std::string(name) + ", agent. Open profile";
    }
};

}  // namespace velnor
