#pragma once

// Model settings every agent definition carries and every provider call takes (despite the name,
// used with every vendor).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velnor {

struct KimiAgentConfig {
    static constexpr std::string_view defaultBaseURL = "https://api.moonshot.ai/v1";

    std::string model = "kimi-k3";
    std::optional<std::string> fallbackModel = "kimi-k2.6";
    std::string reasoningEffort = "low";
    double temperature = 0.6;
    std::int64_t maxTokens = 16000;
    std::string baseURL = std::string(defaultBaseURL);
    std::int64_t maxRetries = 2;
    bool operator==(const KimiAgentConfig&) const = default;

    // baseURL + "chat/completions" and baseURL + "models".
    std::string chatEndpoint() const;
    std::string modelsEndpoint() const;

    using Environment = std::function<std::optional<std::string>(const std::string&)>;
    // The defaults with MOONSHOT_MODEL, MOONSHOT_REASONING_EFFORT, MOONSHOT_BASE_URL and
    // MOONSHOT_MAX_TOKENS applied; reads the environment at every call and never fails.
    static KimiAgentConfig resolve();
    static KimiAgentConfig resolve(const Environment& environment);
    static KimiAgentConfig resolve(const std::map<std::string, std::string>& environment);
};

}  // namespace velnor
