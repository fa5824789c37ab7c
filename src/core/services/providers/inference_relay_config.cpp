#include "core/services/providers/inference_relay_config.h"

#include "core/services/providers/provider_text.h"
#include "core/services/providers/provider_url.h"

namespace velnor {

std::string InferenceRelayConfig::streamEndpoint() const {
    return providers::appendingPathComponent(baseURL, "inference/stream");
}

std::optional<InferenceRelayConfig> InferenceRelayConfig::resolve(
    const std::optional<TenantID<WorkspaceScope>>& workspaceID, const AccessTokenProvider& accessTokenProvider,
    const Environment& environment, const std::optional<InfoDictionary>& infoDictionary,
    const EnvironmentPolicy& policy) {
    auto candidate = [](std::string_view raw) -> std::optional<std::string> {
        auto trimmed = providers::trimWhitespace(raw);
        // A URL the token may not travel to counts as no URL at all.
        if (trimmed.empty() || !providers::isCredentialSafeUrl(trimmed)) return std::nullopt;
        return std::string(trimmed);
    };
    std::optional<std::string> base;
    if (policy.allowsDevelopmentOverrides()) {
        if (auto it = environment.find(std::string(environmentKey)); it != environment.end())
            base = candidate(it->second);
    }
    if (!base && infoDictionary) {
        if (const auto* text = infoDictionary->string(infoPlistKey)) base = candidate(*text);
    }
    if (!base || !workspaceID || !accessTokenProvider) return std::nullopt;
    return InferenceRelayConfig{*base, *workspaceID, accessTokenProvider};
}

namespace {
// Helpers of the bulk installer's form.
std::string trimmedAscii(const std::string& s) {
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    std::size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

std::string lowered(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}
}  // namespace

bool InferenceRelayConfig::isAcceptableOverrideURL(const std::string& url) {
    const auto lower = lowered(url);
    std::string rest;
    if (lower.rfind("https://", 0) == 0) {
        rest = lower.substr(8);
        return !rest.empty() && rest.front() != '/';
    }
    if (lower.rfind("http://", 0) != 0)
        return false;
    rest = lower.substr(7);
    const auto end = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, end);
    if (authority.find('@') != std::string::npos)
        return false;  // no credentials in the URL
    std::string host;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos)
            return false;
        host = authority.substr(0, close + 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    if (host == "localhost" || host == "[::1]")
        return true;
    // 127.0.0.0/8, written as a dotted quad.
    if (host.rfind("127.", 0) != 0)
        return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    return dots == 3;
}

std::optional<InferenceRelayConfig> InferenceRelayConfig::resolve(
    const std::optional<TenantID<WorkspaceScope>>& workspaceID,
    AccessTokenProvider accessTokenProvider, const std::map<std::string, std::string>& environment,
    const std::optional<std::string>& configuredRelayURL, bool developmentOrTestMode) {
    if (!workspaceID || !accessTokenProvider)
        return std::nullopt;
    std::optional<std::string> url;
    if (developmentOrTestMode) {
        if (auto it = environment.find(std::string(environmentKey)); it != environment.end()) {
            const auto value = trimmedAscii(it->second);
            if (!value.empty() && isAcceptableOverrideURL(value))
                url = value;
        }
    }
    if (!url && configuredRelayURL) {
        const auto value = trimmedAscii(*configuredRelayURL);
        if (!value.empty())
            url = value;
    }
    if (!url)
        return std::nullopt;
    return InferenceRelayConfig{*url, *workspaceID, std::move(accessTokenProvider)};
}

}  // namespace velnor
