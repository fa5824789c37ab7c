#pragma once

// The coordinator's texting persona: its name, the system-prompt overlay that sets its voice
// outside the workspace window, and its first greeting.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velnor {

struct ChiefOfStaffPersona {
    static constexpr std::string_view defaultName = "Soline";
    static constexpr std::string_view environmentKey = "VELNOR_COS_NAME";

    std::string name;
    bool operator==(const ChiefOfStaffPersona&) const = default;

    // The name comes from VELNOR_COS_NAME when it is a valid display name (the same rules as a
    // renamed coordinator: white space collapsed, at most 64 characters, no control or format
    // characters); otherwise the default. The name ends up in a system prompt, so it is checked.
    static ChiefOfStaffPersona resolve(const std::map<std::string, std::string>& environment);

    std::string systemOverlay(const std::optional<std::string>& userName) const;
    std::string systemOverlay(const std::optional<std::string>& userName,
                              std::string_view memoryBlock) const;
    std::string greeting(const std::optional<std::string>& userName) const;
};

}  // namespace velnor
