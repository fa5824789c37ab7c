#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/providers/common/agent_messaging.h"

namespace velnor {

// The OpenAI client's settings and its Chat Completions request body. Reasoning calls of the
// "gpt-5" family go to the Responses API instead.
struct OpenAISettings {
    static constexpr std::string_view defaultModel = "gpt-5.6-luna";
    static constexpr std::string_view defaultEffort = "high";
    static constexpr std::string_view defaultBaseURL = "https://api.openai.com/v1";

    std::string apiKey;
    std::string model = std::string(defaultModel);
    std::string baseURL = std::string(defaultBaseURL);
    std::int64_t maxTokens = 4096;
    std::optional<double> temperature;
    std::int64_t maxRetries = 2;
    std::optional<std::string> reasoningEffort = std::string(defaultEffort);

    static std::optional<OpenAISettings> fromEnvironment(const std::optional<std::string>& apiKey,
                                                         const Environment& environment);

    bool usesResponsesAPI() const;
    std::string chatURL() const { return chatURL(baseURL); }
    std::string responsesURL() const { return responsesURL(baseURL); }
    static std::string chatURL(std::string_view baseURL);
    static std::string responsesURL(std::string_view baseURL);

    static nlohmann::json chatRequestBody(const std::string& model, std::int64_t maxTokens,
                                          std::optional<double> temperature, bool stream,
                                          const std::vector<AgentMessage>& messages,
                                          const std::vector<ToolSpec>& tools,
                                          const std::optional<std::string>& reasoningEffort);
};

// The self-hosted chat-completions server (vLLM, SGLang and the like).
struct SelfHostSettings {
    static constexpr std::string_view defaultModel = "moonshotai/Kimi-K2-Instruct";

    std::string baseURL;
    std::string model = std::string(defaultModel);
    std::optional<std::string> token;
    std::int64_t maxTokens = 16000;

    // Nothing without a usable "VELNOR_SELFHOST_ENDPOINT". A bearer token may travel only over
    // https or to a loopback host; an endpoint that would send it elsewhere in clear gives no
    // provider.
    static std::optional<SelfHostSettings> fromEnvironment(const Environment& environment);

    std::string chatURL() const { return chatURL(baseURL); }
    static std::string chatURL(std::string_view baseURL);

    // True unless `url` is https, or plain http to a loopback host: a bearer token sent there
    // could be read by anyone on the way.
    static bool tokenWouldTravelInClear(std::string_view url);

    static nlohmann::json requestBody(const std::string& model, std::int64_t maxTokens, bool stream,
                                      const std::vector<AgentMessage>& messages,
                                      const std::vector<ToolSpec>& tools);
};

// Moonshot helpers shared by the completion client and its streams.
struct KimiSupport {
    // Status 400 or 404 whose body, lower-cased, names a model.
    static bool isModelError(int status, std::string_view body);
    // The first choice's non-empty delta content of a streamed chunk, or nothing.
    static std::optional<std::string> contentDelta(std::string_view payload);
    // The wait before a retry: "Retry-After" when given, else 2^max(3 - retriesLeft, 0) capped
    // at 8.
    static double backoffSeconds(std::int64_t retriesLeft, std::optional<double> retryAfter);
};

}  // namespace velnor
