/*
 * Decides from environment variables which backends to try and whether fallback and the kimi rung
 * are switched. Each question normalizes one variable and compares it with fixed words or with
 * blank, so surrounding spaces and letter case do not matter.
 */
#include "core/services/providers/common/agent_provider_backend.h"

#include "core/platform/text/text.h"
#include "core/services/providers/common/provider_text.h"

namespace velnor {
namespace {

// An unset variable gives nothing, a blank one an empty string; providerNamed() checks for both.
std::optional<std::string> normalized(const Environment& environment, const char* key) {
    auto it = environment.find(key);
    if (it == environment.end())
        return std::nullopt;
    // Lower-cased in full Unicode: a value typed with a Kelvin sign still names kimi.
    return text::lowercased(providers::trimWhitespace(it->second));
}

// The options must be written in lower case, since the value arrives lower-cased.
bool isOneOf(const std::optional<std::string>& value,
             std::initializer_list<std::string_view> options) {
    if (!value)
        return false;
    for (auto option : options)
        if (*value == option)
            return true;
    return false;
}

}  // namespace

std::vector<AgentProviderBackend> AgentProviderChoice::order(const Environment& environment) {
    auto value = normalized(environment, "VELNOR_MODEL_PROVIDER");
    using B = AgentProviderBackend;
    if (isOneOf(value, {"anthropic", "claude"}))
        return {B::anthropic};
    if (isOneOf(value, {"openai", "gpt", "chatgpt"}))
        return {B::openai};
    if (isOneOf(value, {"kimi", "moonshot", "k3", "kimi-k3"}))
        return {B::kimi};
    if (isOneOf(value, {"selfhost", "self-host", "local", "vllm", "sglang"}))
        return {B::selfhost};
    // Reached when the variable is unset, blank or unknown, such as "foo". kimi is not in this
    // list, so it has to be named.
    return {B::selfhost, B::openai, B::anthropic};
}

bool AgentProviderChoice::fallbackSwitchedOff(const Environment& environment) {
    return isOneOf(normalized(environment, "VELNOR_AGENT_FALLBACK"), {"0", "false", "no", "off"});
}

bool AgentProviderChoice::kimiRungEnabled(const Environment& environment) {
    return isOneOf(normalized(environment, "VELNOR_ENABLE_KIMI_RUNG"), {"1", "true", "yes", "on"});
}

bool AgentProviderChoice::providerNamed(const Environment& environment) {
    auto value = normalized(environment, "VELNOR_MODEL_PROVIDER");
    // Text that is not blank counts even if no backend has that name: "foo" is true here, though
    // order() answers it with the default list.
    return value && !value->empty();
}

}  // namespace velnor
