/*
 * Builds client settings from environment variables, writes chat-completions request bodies, and
 * reads text, model errors and retry waits out of the replies. Both settings readers start from
 * the struct defaults and overwrite a field only with a usable value, giving no settings at all
 * when the key or endpoint is missing. A streamed chunk is tried first with a quick reader and
 * parsed in full only when that reader can't judge it. Nothing here performs I/O, and the one
 * state kept between calls is a parser per thread.
 */
#include "core/services/providers/openai/openai_settings.h"

#include <algorithm>
#include <cmath>

#include "core/platform/http/url.h"
#include "core/platform/json/fast_json.h"
#include "core/platform/text/ascii.h"
#include "core/platform/text/decimal.h"
#include "core/services/providers/common/provider_json.h"
#include "core/services/providers/common/provider_text.h"
#include "core/services/providers/common/stream_event_shapes.h"
#include "core/services/providers/kimi/kimi_request_body.h"
#include "core/services/providers/openai/openai_responses_api.h"

namespace velnor {

using namespace providers;

namespace {
// Points into the map, so the result is good only while the environment lives unchanged. A
// variable set to an empty text still gives a non-null pointer, which is why callers test the
// trimmed value as well.
const std::string* lookup(const Environment& environment, const char* key) {
    auto it = environment.find(key);
    return it == environment.end() ? nullptr : &it->second;
}
}  // namespace

// Only a missing or empty API key stops the settings from being made. A bad value in another
// variable is dropped without an error, so a blank OPENAI_REASONING_EFFORT leaves the default
// "high" rather than switching the effort off.
std::optional<OpenAISettings> OpenAISettings::fromEnvironment(
    const std::optional<std::string>& apiKey, const Environment& environment) {
    if (!apiKey || apiKey->empty())
        return std::nullopt;
    OpenAISettings s;
    s.apiKey = *apiKey;
    if (const auto* v = lookup(environment, "OPENAI_MODEL"); v && !trimWhitespace(*v).empty())
        s.model = std::string(trimWhitespace(*v));
    if (const auto* v = lookup(environment, "OPENAI_BASE_URL");
        v && !trimWhitespace(*v).empty() && Url::parse(trimWhitespace(*v)))
        s.baseURL = std::string(trimWhitespace(*v));
    if (const auto* v = lookup(environment, "OPENAI_MAX_TOKENS"))
        if (auto parsed = text::parseStrictInteger(*v))
            s.maxTokens = *parsed;
    // Assigned without a check because a failed parse yields nothing, the same as the field's
    // default; the request body then carries no "temperature".
    if (const auto* v = lookup(environment, "OPENAI_TEMPERATURE"))
        s.temperature = text::parseStrictDouble(*v);
    if (const auto* v = lookup(environment, "OPENAI_REASONING_EFFORT");
        v && !trimWhitespace(*v).empty())
        s.reasoningEffort = std::string(trimWhitespace(*v));
    return s;
}

bool OpenAISettings::usesResponsesAPI() const {
    return OpenAIResponsesAPI::handles(model, reasoningEffort);
}

std::string OpenAISettings::chatURL(std::string_view baseURL) {
    return appendingPathComponent(baseURL, "chat/completions");
}
std::string OpenAISettings::responsesURL(std::string_view baseURL) {
    return appendingPathComponent(baseURL, "responses");
}

nlohmann::json OpenAISettings::chatRequestBody(const std::string& model, std::int64_t maxTokens,
                                               std::optional<double> temperature, bool stream,
                                               const std::vector<AgentMessage>& messages,
                                               const std::vector<ToolSpec>& tools,
                                               const std::optional<std::string>& reasoningEffort) {
    nlohmann::json body = nlohmann::json::object();
    body["model"] = model;
    body["max_completion_tokens"] = maxTokens;
    if (temperature)
        body["temperature"] = *temperature;
    // Works on a copy because tools change the effort: a "gpt-5" model offered tools is sent
    // "none" in place of, say, "high". Without tools, or for another model family, the caller's
    // effort goes out as given, and an absent one leaves the member out.
    std::optional<std::string> effort = reasoningEffort;
    if (!tools.empty() && effort && *effort != "none" && model.starts_with("gpt-5"))
        effort = "none";
    if (effort && !effort->empty())
        body["reasoning_effort"] = *effort;
    setChatCompletionMembers(body, stream, messages, tools);
    return body;
}

std::optional<SelfHostSettings> SelfHostSettings::fromEnvironment(const Environment& environment) {
    const auto* endpoint = lookup(environment, "VELNOR_SELFHOST_ENDPOINT");
    if (!endpoint)
        return std::nullopt;
    auto trimmed = trimWhitespace(*endpoint);
    if (trimmed.empty() || !Url::parse(trimmed))
        return std::nullopt;
    SelfHostSettings s;
    s.baseURL = std::string(trimmed);
    if (const auto* v = lookup(environment, "VELNOR_SELFHOST_MODEL");
        v && !trimWhitespace(*v).empty())
        s.model = std::string(trimWhitespace(*v));
    if (const auto* v = lookup(environment, "VELNOR_SELFHOST_TOKEN");
        v && !trimWhitespace(*v).empty())
        s.token = std::string(trimWhitespace(*v));
    // Checked last because it needs both values: plain http to a remote host is accepted without a
    // token, but the same endpoint with one gives no settings.
    if (s.token && tokenWouldTravelInClear(s.baseURL))
        return std::nullopt;
    return s;
}

bool SelfHostSettings::tokenWouldTravelInClear(std::string_view url) {
    const auto parsed = Url::parse(url);
    // A URL that can't be parsed counts as clear, so doubt withholds the token instead of sending
    // it. The same holds below for a scheme other than http or https and for a missing host.
    if (!parsed)
        return true;
    if (parsed->scheme == "https")
        return false;
    if (parsed->scheme != "http" || !parsed->host)
        return true;
    std::string_view host = *parsed->host;
    // An IPv6 host may come in brackets while the loopback test compares bare addresses: "[::1]"
    // becomes "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return !isLoopbackHost(text::asciiLowercased(host));
}

std::string SelfHostSettings::chatURL(std::string_view baseURL) {
    return appendingPathComponent(baseURL, "chat/completions");
}

nlohmann::json SelfHostSettings::requestBody(const std::string& model, std::int64_t maxTokens,
                                             bool stream, const std::vector<AgentMessage>& messages,
                                             const std::vector<ToolSpec>& tools) {
    KimiAgentConfig config;
    config.maxTokens = maxTokens;
    // Takes the last non-empty part of the slash-separated model name.
    // "moonshotai/Kimi-K2-Instruct" has its slash at 10, so the part from 11 on,
    // "Kimi-K2-Instruct", is used. For "a/b/" the first pass finds an empty part after the final
    // slash, moves end to 3 and then takes "b". A name that is empty or only slashes stays whole.
    std::string shortName = model;
    std::size_t end = model.size();
    while (end > 0) {
        // The loop condition keeps end above zero, so end - 1 can't wrap round and make rfind
        // search the whole name again.
        auto slash = model.rfind('/', end - 1);
        std::size_t start = slash == std::string::npos ? 0 : slash + 1;
        if (start < end) {
            shortName = model.substr(start, end - start);
            break;
        }
        if (slash == std::string::npos)
            break;
        end = slash;
    }
    auto body = kimiChatRequestBody(config, shortName, stream, messages, tools);
    // The short name serves only to build the body; the server must be asked for the model under
    // its full name, so this overwrite has to come after the call.
    body["model"] = model;
    return body;
}

bool KimiSupport::isModelError(int status, std::string_view body) {
    return (status == 400 || status == 404) &&
           text::asciiLowercased(body).find("model") != std::string::npos;
}

namespace {

// Content chunks are nearly every line of a reply: read them without building a JSON document.
// Nothing when the fast reader does not handle the payload; the full reader then decides.
std::optional<std::optional<std::string>> fastContentDelta(std::string_view payload) {
    // The return value has two levels: an empty outer optional means "undecided, use the full
    // reader", while an empty inner one is a final "no text in this chunk". Returning std::nullopt
    // in place of std::optional<std::string>() would therefore change the meaning.
    FastJson::Node shapeContent;
    std::int64_t choiceIndex = 0;  // the chunk's one choice is its first, whatever its index
    if (readChatContentChunk(payload, choiceIndex, shapeContent))
        return shapeContent.raw.empty()
                   ? std::optional<std::string>()
                   : std::optional<std::string>(FastJson::decoded(shapeContent));
    // One parser serves all calls on a thread. The answer is decoded into its own string before
    // returning, so it doesn't depend on the parser, which the next call fills anew.
    thread_local FastJson fast;
    if (payload.empty() || payload.front() != '{' || !fast.parse(payload))
        return std::nullopt;
    const auto* choices = fast.member(fast.root(), "choices");
    if (!choices || choices->kind != FastJson::Kind::array)
        return std::optional<std::string>();
    // Checks all the choices although only the first is read: one malformed choice makes the whole
    // chunk yield no text. The check also ensures that the "delta" dereferenced after the loop
    // exists.
    for (std::size_t i = 0, n = fast.childCount(*choices); i < n; ++i) {
        const auto* choice = fast.child(*choices, i);
        const auto* delta =
            choice->kind == FastJson::Kind::object ? fast.member(*choice, "delta") : nullptr;
        if (!delta || delta->kind != FastJson::Kind::object)
            return std::optional<std::string>();
        const auto* content = fast.member(*delta, "content");
        if (content && content->kind != FastJson::Kind::string &&
            content->kind != FastJson::Kind::null)
            return std::optional<std::string>();
    }
    if (fast.childCount(*choices) == 0)
        return std::optional<std::string>();
    const auto& delta = *fast.member(*fast.child(*choices, 0), "delta");
    const auto* content = fast.text(delta, "content");
    // A model that declines says so in "refusal" instead: that is its answer, not an empty one.
    if (!content || content->raw.empty())
        content = fast.text(delta, "refusal");
    return !content || content->raw.empty()
               ? std::optional<std::string>()
               : std::optional<std::string>(FastJson::decoded(*content));
}

}  // namespace

// The slow path applies the same rules as the quick one, so a change to either must be made in
// both or the result will depend on which reader took the chunk. Malformed JSON, an empty
// "choices" and a chunk without text all look alike to the caller: nothing.
std::optional<std::string> KimiSupport::contentDelta(std::string_view payload) {
    if (auto fast = fastContentDelta(payload))
        return *fast;
    auto object = parseJsonObject(payload);
    if (!object)
        return std::nullopt;
    const Json* choices = arrayMember(*object, "choices");
    if (!choices)
        return std::nullopt;
    // Every element must have a "delta" object whose "content", when present, is text or null.
    for (const auto& choice : *choices) {
        const Json* delta = objectMember(choice, "delta");
        if (!delta)
            return std::nullopt;
        const Json* content = member(*delta, "content");
        if (content && !content->is_string() && !content->is_null())
            return std::nullopt;
    }
    if (choices->empty())
        return std::nullopt;
    const Json& delta = *objectMember(choices->front(), "delta");
    if (const auto* content = nonEmptyTextMember(delta, "content"))
        return *content;
    if (const auto* refusal = nonEmptyTextMember(delta, "refusal"))
        return *refusal;
    return std::nullopt;
}

// A given wait is returned as it is, without the cap. Otherwise 3, 2, 1 and 0 retries left give 1,
// 2, 4 and 8 seconds; the inner max keeps a larger count at 1 second, and the outer min holds a
// negative one at 8.
double KimiSupport::backoffSeconds(std::int64_t retriesLeft, std::optional<double> retryAfter) {
    if (retryAfter)
        return *retryAfter;
    return std::min(std::pow(2.0, static_cast<double>(std::max<std::int64_t>(3 - retriesLeft, 0))),
                    8.0);
}

}  // namespace velnor
