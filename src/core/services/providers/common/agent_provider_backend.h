#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/services/providers/common/agent_messaging.h"

namespace velnor {

// The vendor backends the provider factory can build, in declaration order.
enum class AgentProviderBackend { selfhost, kimi, anthropic, openai };

constexpr auto enumNames(AgentProviderBackend) {
    return std::array{std::pair{AgentProviderBackend::selfhost, "selfhost"},
                      std::pair{AgentProviderBackend::kimi, "kimi"},
                      std::pair{AgentProviderBackend::anthropic, "anthropic"},
                      std::pair{AgentProviderBackend::openai, "openai"}};
}

struct AgentProviderChoice {
    // The backends to try for "VELNOR_MODEL_PROVIDER": one named backend, or the default order
    // selfhost, openai, anthropic.
    static std::vector<AgentProviderBackend> order(const Environment& environment);
    // "VELNOR_AGENT_FALLBACK" holds 0, false, no or off.
    static bool fallbackSwitchedOff(const Environment& environment);
    // "VELNOR_ENABLE_KIMI_RUNG" holds 1, true, yes or on.
    static bool kimiRungEnabled(const Environment& environment);
    // "VELNOR_MODEL_PROVIDER" is present and not blank.
    static bool providerNamed(const Environment& environment);
};

}  // namespace velnor
