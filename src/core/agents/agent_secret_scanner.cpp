#include "core/agents/agent_secret_scanner.h"

namespace velnor {

const std::vector<AgentSecretScanner::PatternSource>& AgentSecretScanner::patternSources() {
    static const std::vector<PatternSource> sources{
        {"supabase secret key", R"(\bsb_secret_[A-Za-z0-9_-]{20,})"},
        {"supabase publishable key", R"(\bsb_publishable_[A-Za-z0-9_-]{20,})"},
        // Anthropic keys share the "sk-" prefix; they are left to their own entry.
        {"openai-style key", R"(\bsk-(?!ant-)(?:proj-|svcacct-|admin-)?[A-Za-z0-9_-]{20,})"},
        {"anthropic key", R"(\bsk-ant-[A-Za-z0-9_-]{20,})"},
        {"bearer token", R"((?i)\bbearer\s+[A-Za-z0-9._~+/=-]{20,})"},
        {"pem private key", R"(-----BEGIN (?:[A-Z0-9]+ )*PRIVATE KEY-----)"},
        // A JSON object's base64url encoding starts with "eyJ".
        {"json web token", R"(\beyJ[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,})"},
        {"credential assignment",
         R"((?i)\b(?:api[_ -]?key|access[_ -]?token|client[_ -]?secret|password|secret[_ -]?key)\b["']?\s*[:=]\s*\S+)"},
    };
    return sources;
}

std::vector<AgentSecretScanner::Entry> AgentSecretScanner::compile(
    const std::vector<PatternSource>& sources) {
    std::vector<Entry> out;
    out.reserve(sources.size());
    for (const auto& source : sources)
        out.push_back({std::string(source.label), text::Regex::compileOrDie(source.pattern)});
    return out;
}

const std::vector<AgentSecretScanner::Entry>& AgentSecretScanner::patterns() {
    static const std::vector<Entry> table = compile(patternSources());
    return table;
}

std::optional<std::string> AgentSecretScanner::firstMatch(const std::vector<Entry>& table,
                                                          std::string_view text) {
    if (text.empty())
        return std::nullopt;
    for (const auto& entry : table) {
        try {
            if (entry.regex.search(text))
                return entry.label;
        } catch (const text::RegexLimitError&) {
            // A text the engine could not search is never passed as clean.
            return entry.label;
        }
    }
    return std::nullopt;
}

std::string AgentSecretScanner::redacted(const std::vector<Entry>& table, std::string_view text) {
    std::string out(text);
    for (const auto& entry : table) {
        try {
            out = entry.regex.replaceAll(out, "[redacted]");
        } catch (const text::RegexLimitError&) {
            // What could not be searched cannot be shown.
            return "[redacted]";
        }
    }
    return out;
}

}  // namespace velnor
