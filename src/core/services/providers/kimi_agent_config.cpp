/*
 * Builds the configuration from MOONSHOT_* variables on top of the defaults of KimiAgentConfig; a
 * value that is missing or unusable leaves its default in place without an error.
 */
#include "core/services/providers/kimi_agent_config.h"

#include <charconv>
#include <cstdlib>

namespace velnor {

namespace {
// Strips spaces and tabs only, not line breaks: " k2\t" gives b = 1 and e = 3, hence "k2". Input
// of blanks alone gives an empty string.
std::string trimmedHorizontal(const std::string& s) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}
}  // namespace

KimiAgentConfig KimiAgentConfig::resolve() {
    return resolve([](const std::string& key) -> std::optional<std::string> {
        if (const char* v = std::getenv(key.c_str()))
            return std::string(v);
        return std::nullopt;
    });
}

KimiAgentConfig KimiAgentConfig::resolve(const Environment& environment) {
    KimiAgentConfig config;
    if (auto v = environment("MOONSHOT_MODEL"); v && !trimmedHorizontal(*v).empty())
        config.model = trimmedHorizontal(*v);
    if (auto v = environment("MOONSHOT_REASONING_EFFORT"); v && !trimmedHorizontal(*v).empty())
        config.reasoningEffort = trimmedHorizontal(*v);
    if (auto v = environment("MOONSHOT_BASE_URL")) {
        const auto url = trimmedHorizontal(*v);
        if (url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0)
            config.baseURL = url;
    }
    if (auto v = environment("MOONSHOT_MAX_TOKENS"); v && !v->empty()) {
        // std::from_chars does not accept a leading plus, so it is skipped: "+4096" gives 4096.
        const char* begin = v->data() + (v->front() == '+' ? 1 : 0);
        std::int64_t parsed = 0;
        const auto [end, ec] = std::from_chars(begin, v->data() + v->size(), parsed);
        // The whole value must be a number that fits, so "4096 " and "4k" keep the default, as
        // does an overflow.
        if (ec == std::errc() && end == v->data() + v->size() && begin != end)
            config.maxTokens = parsed;
    }
    return config;
}

}  // namespace velnor
