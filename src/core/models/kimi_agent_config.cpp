/*
 * Builds the model settings by laying environment variables over the defaults of the struct. The
 * process environment and a map are both adapted to one lookup function, and a single resolve
 * overload applies the values, so both sources follow the same rules.
 */
#include "core/models/kimi_agent_config.h"

#include <cstdlib>

#include "core/platform/http/url.h"
#include "core/platform/text/decimal.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace {

// Without leading and trailing horizontal white space (spaces, tabs, no-break and ideographic
// spaces and the like); a line break stays part of the value.
std::string trimmedHorizontally(std::string_view value) {
    const auto horizontal = [](char32_t c) { return text::isWhitespace(c) && !text::isNewline(c); };
    // Working on code points lets a space of several UTF-8 bytes be recognized and removed whole.
    const std::u32string points = text::toCodePoints(value);
    std::size_t begin = 0;
    std::size_t end = points.size();
    while (begin < end && horizontal(points[begin]))
        ++begin;
    while (end > begin && horizontal(points[end - 1]))
        --end;
    // For a blank value both ends meet and the result is empty.
    return text::fromCodePoints(std::u32string_view(points).substr(begin, end - begin));
}

}  // namespace

std::string KimiAgentConfig::chatEndpoint() const {
    return appendingPathComponent(baseURL, "chat/completions");
}

std::string KimiAgentConfig::modelsEndpoint() const {
    return appendingPathComponent(baseURL, "models");
}

KimiAgentConfig KimiAgentConfig::resolve() {
    // A variable that is set but empty yields an empty string, not nullopt; the checks in the
    // shared overload deal with it.
    return resolve([](const std::string& key) -> std::optional<std::string> {
        if (const char* v = std::getenv(key.c_str()))
            return std::string(v);
        return std::nullopt;
    });
}

KimiAgentConfig KimiAgentConfig::resolve(const std::map<std::string, std::string>& environment) {
    // Capturing the map by reference is enough, since the lookup is used only during this call.
    return resolve([&](const std::string& key) -> std::optional<std::string> {
        auto it = environment.find(key);
        if (it == environment.end())
            return std::nullopt;
        return it->second;
    });
}

// Each variable is judged alone, so one unusable value does not stop the others. A MOONSHOT_MODEL
// of two spaces trims to nothing and leaves "kimi-k3".
KimiAgentConfig KimiAgentConfig::resolve(const Environment& environment) {
    KimiAgentConfig config;
    if (auto v = environment("MOONSHOT_MODEL"))
        if (auto model = trimmedHorizontally(*v); !model.empty())
            config.model = std::move(model);
    if (auto v = environment("MOONSHOT_REASONING_EFFORT"))
        if (auto effort = trimmedHorizontally(*v); !effort.empty())
            config.reasoningEffort = std::move(effort);
    // Any text that parses as a URL is taken; the transport decides what it can reach.
    if (auto v = environment("MOONSHOT_BASE_URL"))
        if (auto url = trimmedHorizontally(*v); Url::parse(url))
            config.baseURL = std::move(url);
    // This value goes to the parser untrimmed; text it rejects leaves the default of 16000.
    if (auto v = environment("MOONSHOT_MAX_TOKENS"))
        if (auto parsed = text::parseStrictInteger(*v))
            config.maxTokens = *parsed;
    return config;
}

}  // namespace velnor
