#include "core/models/kimi_agent_config.h"

#include <cstdlib>

#include "core/platform/http/url.h"
#include "core/platform/text/ascii.h"
#include "core/platform/text/decimal.h"

namespace velnor {

std::string KimiAgentConfig::chatEndpoint() const {
    return appendingPathComponent(baseURL, "chat/completions");
}

std::string KimiAgentConfig::modelsEndpoint() const {
    return appendingPathComponent(baseURL, "models");
}

KimiAgentConfig KimiAgentConfig::resolve() {
    return resolve([](const std::string& key) -> std::optional<std::string> {
        if (const char* v = std::getenv(key.c_str()))
            return std::string(v);
        return std::nullopt;
    });
}

KimiAgentConfig KimiAgentConfig::resolve(const std::map<std::string, std::string>& environment) {
    return resolve([&](const std::string& key) -> std::optional<std::string> {
        auto it = environment.find(key);
        if (it == environment.end())
            return std::nullopt;
        return it->second;
    });
}

KimiAgentConfig KimiAgentConfig::resolve(const Environment& environment) {
    // Trimming removes spaces and tabs only: a trailing line break stays part of the value.
    KimiAgentConfig config;
    if (auto v = environment("MOONSHOT_MODEL"); v && !text::trimBlanks(*v).empty())
        config.model = std::string(text::trimBlanks(*v));
    if (auto v = environment("MOONSHOT_REASONING_EFFORT"); v && !text::trimBlanks(*v).empty())
        config.reasoningEffort = std::string(text::trimBlanks(*v));
    if (auto v = environment("MOONSHOT_BASE_URL"); v && isValidEndpointUrl(text::trimBlanks(*v)))
        config.baseURL = std::string(text::trimBlanks(*v));
    if (auto v = environment("MOONSHOT_MAX_TOKENS"))
        if (auto parsed = text::parseStrictInteger(*v))
            config.maxTokens = *parsed;
    return config;
}

}  // namespace velnor
