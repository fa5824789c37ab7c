#pragma once

// Model settings every agent definition carries.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace velnor {

struct KimiAgentConfig {
    std::string model = "kimi-k3";
    std::optional<std::string> fallbackModel = "kimi-k2.6";
    std::string reasoningEffort = "low";
    double temperature = 0.6;
    std::int64_t maxTokens = 16000;
    std::string baseURL = "https://api.moonshot.ai/v1";
    std::int64_t maxRetries = 2;
    bool operator==(const KimiAgentConfig&) const = default;

    using Environment = std::function<std::optional<std::string>(const std::string&)>;
    // The defaults with MOONSHOT_MODEL, MOONSHOT_REASONING_EFFORT, MOONSHOT_BASE_URL and
    // MOONSHOT_MAX_TOKENS applied; reads the environment at every call and never fails.
    static KimiAgentConfig resolve();
    static KimiAgentConfig resolve(const Environment& environment);
};

}  // namespace velnor
