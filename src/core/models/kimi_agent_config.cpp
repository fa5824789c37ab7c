#include "core/models/kimi_agent_config.h"

#include <cstdlib>

#include "core/services/providers/common/provider_text.h"
#include "core/services/providers/common/provider_url.h"

namespace velnor {

std::string KimiAgentConfig::chatEndpoint() const {
    return providers::appendingPathComponent(baseURL, "chat/completions");
}

std::string KimiAgentConfig::modelsEndpoint() const {
    return providers::appendingPathComponent(baseURL, "models");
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
    if (auto v = environment("MOONSHOT_MODEL"); v && !providers::trimBlanks(*v).empty())
        config.model = std::string(providers::trimBlanks(*v));
    if (auto v = environment("MOONSHOT_REASONING_EFFORT"); v && !providers::trimBlanks(*v).empty())
        config.reasoningEffort = std::string(providers::trimBlanks(*v));
    if (auto v = environment("MOONSHOT_BASE_URL");
        v && providers::isValidUrl(providers::trimBlanks(*v)))
        config.baseURL = std::string(providers::trimBlanks(*v));
    if (auto v = environment("MOONSHOT_MAX_TOKENS"))
        if (auto parsed = providers::parseStrictInteger(*v))
            config.maxTokens = *parsed;
    return config;
}

}  // namespace velnor
