/*
 * Sends chat requests to the Moonshot endpoint over injected transports and turns the answers into
 * a parsed completion, agent events or plain reply text. Completions run through send() and then
 * parseChatCompletion(); event streams run through openStream() and then, line by line, a
 * KimiEventStreamParser. Both paths build their requests with chatRequest(), retry 429 and 5xx
 * answers within waitBudget, and may switch once to the fallback model of the config passed to the
 * call. The reply stream takes its model, effort and URL from the public fields instead and
 * bypasses the retry loops.
 */
#include "core/services/providers/kimi/kimi_agent_provider.h"

#include "core/foundation/error.h"
#include "core/services/providers/common/chat_completion_reply.h"
#include "core/services/providers/common/provider_key_lookup.h"
#include "core/services/providers/common/provider_text.h"
#include "core/services/providers/kimi/kimi_event_stream_parser.h"
#include "core/services/providers/kimi/kimi_request_body.h"
#include "core/services/providers/kimi/kimi_service_error.h"
#include "core/services/providers/openai/openai_provider.h"
#include "core/services/providers/openai/openai_settings.h"

namespace velnor {

// The constructor is private, so a provider first comes into being here, with a non-empty key. A
// key of blanks alone is accepted, since trimming is left to resolveKey().
std::optional<KimiAgentProvider> KimiAgentProvider::make(const std::optional<std::string>& apiKey,
                                                         DataTransport dataTransport,
                                                         StreamTransport streamTransport,
                                                         Sleeper& sleeper) {
    if (!apiKey || apiKey->empty())
        return std::nullopt;
    return KimiAgentProvider(*apiKey, std::move(dataTransport), std::move(streamTransport),
                             sleeper);
}

std::optional<std::string> KimiAgentProvider::resolveKey() {
    return resolveKey(processEnvironment(), std::nullopt);
}

std::optional<std::string> KimiAgentProvider::resolveKey(
    const Environment& environment, const std::optional<std::filesystem::path>& folder) {
    // A variable that is set but holds only white space counts as unset, so the lookup goes on to
    // the key file.
    if (auto it = environment.find("MOONSHOT_API_KEY"); it != environment.end())
        if (auto key = providers::trimWhitespace(it->second); !key.empty())
            return std::string(key);
    // An explicit `folder` replaces the per-user directory entirely; that directory is looked up
    // only when no folder was given.
    const auto directory =
        folder ? folder : ProviderKeyLookup::userApplicationSupportDirectory(environment);
    if (!directory)
        return std::nullopt;
    return ProviderKeyLookup::readPrivateKeyFile(*directory / "moonshot-api-key");
}

// Only the address of `sleeper` is kept, so it must outlive the provider and every copy or move of
// it.
KimiAgentProvider::KimiAgentProvider(std::string key, DataTransport completionTransport,
                                     StreamTransport streamTransport, Sleeper& sleeper)
    : dataTransport(std::move(completionTransport)),
      apiKey_(std::move(key)),
      streamTransport_(std::move(streamTransport)),
      sleeper_(&sleeper) {}

// No timeout is set here, so these requests keep the default of ProviderRequest, unlike the one in
// produceReply(). The model is a parameter of its own because a fallback attempt differs from
// config.model.
ProviderRequest KimiAgentProvider::chatRequest(const KimiAgentConfig& config,
                                               const std::string& requestModel, bool stream,
                                               const std::vector<AgentMessage>& messages,
                                               const std::vector<ToolSpec>& tools) const {
    ProviderRequest request;
    request.url = config.chatEndpoint();
    request.headers = {{"Authorization", "Bearer " + apiKey_},
                       {"Content-Type", "application/json"}};
    request.body = kimiChatRequestBody(config, requestModel, stream, messages, tools).dump();
    return request;
}

// Returns the last exchange whatever its status; completion() turns a refusal into an exception.
// With maxRetries = 2 a model is called at most 3 times, and with a fallback at most 6 calls are
// made in all.
std::pair<std::string, ProviderResponse> KimiAgentProvider::send(
    const KimiAgentConfig& config, const std::string& firstModel,
    const std::vector<AgentMessage>& messages, const std::vector<ToolSpec>& tools,
    std::stop_token stop) const {
    std::string attemptModel = firstModel;
    std::int64_t retriesLeft = config.maxRetries;
    bool fellBack = false;
    std::chrono::milliseconds waited{0};
    while (true) {
        auto [body, response] =
            dataTransport(chatRequest(config, attemptModel, false, messages, tools), stop);
        const int status = response.status;
        // The retry is tried before the fallback, so a busy server is asked again with the same
        // model while retries and wait budget remain.
        if ((status == 429 || (status >= 500 && status <= 599)) && retriesLeft > 0) {
            const auto wait = secondsToMillis(
                KimiSupport::backoffSeconds(retriesLeft, retryAfterSeconds(response)));
            // The wait is checked before sleeping: with 100 s already waited and 30 s to come, 130
            // s exceeds the 120 s budget, so no sleep happens and this response is handled as
            // final even if retries are left.
            if (waited + wait <= waitBudget) {
                sleeper_->sleep(wait, stop);
                waited += wait;
                --retriesLeft;
                continue;
            }
        }
        // `fellBack` limits the switch to one, which keeps the loop finite. A fallback equal to
        // the model just tried is skipped, as it would only repeat the request.
        if (!fellBack && KimiSupport::isModelError(status, providers::utf8OrEmpty(body)) &&
            config.fallbackModel && *config.fallbackModel != attemptModel) {
            attemptModel = *config.fallbackModel;
            // The new model gets a full set of retries, but `waited` keeps its value, so both
            // models share one wait budget.
            retriesLeft = config.maxRetries;
            fellBack = true;
            continue;
        }
        return {std::move(body), std::move(response)};
    }
}

// Only a timeout from the transport is translated into a KimiServiceError; other transport errors
// and a cancellation reach the caller with their own types.
CompletionResult KimiAgentProvider::completion(const std::vector<AgentMessage>& messages,
                                               const std::vector<ToolSpec>& tools,
                                               const KimiAgentConfig& config,
                                               std::stop_token stop) {
    std::pair<std::string, ProviderResponse> exchanged;
    try {
        exchanged = send(config, config.model, messages, tools, stop);
    } catch (const HttpError& e) {
        if (e.kind() == HttpErrorKind::timedOut)
            throw KimiServiceError::timeout();
        throw;
    }
    auto& [body, response] = exchanged;
    // Anything outside 200 to 299 is a failure, redirects included, so parseChatCompletion() sees
    // the body of successful responses only.
    if (response.status < 200 || response.status > 299) {
        if (response.status == 429)
            throw KimiServiceError::rateLimited(std::nullopt);
        throw KimiServiceError::http(response.status, providers::utf8OrEmpty(body));
    }
    return parseChatCompletion(body);
}

// Returns only a 2xx exchange whose body is still unread. `waited` belongs to the caller and grows
// with each sleep, so the caller decides how far one wait budget stretches.
StreamExchange KimiAgentProvider::openStream(const ProviderRequest& request,
                                             std::int64_t retriesLeft,
                                             std::chrono::milliseconds& waited,
                                             std::stop_token stop) const {
    while (true) {
        auto exchange = streamTransport_(request, stop);
        const int status = exchange.response.status;
        // Read up front because it serves twice: it shapes the backoff, and it is passed on in the
        // rate-limit error once no retry is left.
        const auto retryAfter = retryAfterSeconds(exchange.response);
        if ((status == 429 || (status >= 500 && status <= 599)) && retriesLeft > 0) {
            const auto wait = secondsToMillis(KimiSupport::backoffSeconds(retriesLeft, retryAfter));
            if (waited + wait <= waitBudget) {
                exchange.body.reset();  // the refused response is dropped unread
                sleeper_->sleep(wait, stop);
                waited += wait;
                --retriesLeft;
                continue;
            }
        }
        if (status < 200 || status > 299) {
            // The error text has to be collected before the throw, since the body goes away with
            // `exchange`. It is also what produceEvents() examines to recognise a model error.
            auto text = collectErrorBody(*exchange.body, /*byLine=*/true, stop);
            if (status == 429)
                throw KimiServiceError::rateLimited(retryAfter);
            throw KimiServiceError::http(status, std::move(text));
        }
        return exchange;
    }
}

// Works in two phases. Opening the stream may retry or change the model, because nothing has been
// emitted yet; once lines are being read, a failure ends the call and the events already emitted
// stand.
void KimiAgentProvider::produceEvents(const std::vector<AgentMessage>& messages,
                                      const std::vector<ToolSpec>& tools,
                                      const KimiAgentConfig& config, const EventEmit& emit,
                                      std::stop_token stop) {
    StreamExchange exchange;
    try {
        std::chrono::milliseconds waited{0};
        try {
            exchange = openStream(chatRequest(config, config.model, true, messages, tools),
                                  config.maxRetries, waited, stop);
        } catch (const KimiServiceError& e) {
            // Only an `http` error can lead to the fallback; a rate limit that outlasted its
            // retries has another kind and goes straight to the caller.
            if (e.kind() != KimiServiceError::Kind::http ||
                !KimiSupport::isModelError(e.status(), e.text()) || !config.fallbackModel)
                throw;
            // Unlike in send(), the fallback starts with a fresh wait budget.
            waited = std::chrono::milliseconds(0);
            exchange = openStream(chatRequest(config, *config.fallbackModel, true, messages, tools),
                                  config.maxRetries, waited, stop);
        }
    } catch (const KimiServiceError&) {
        throw;
    } catch (const HttpError& e) {
        if (e.kind() == HttpErrorKind::timedOut)
            throw KimiServiceError::timeout();
        throw KimiServiceError::transport(e.what());
    } catch (const CancelledError&) {
        throw KimiServiceError::cancelled();
    } catch (const std::exception& e) {
        throw KimiServiceError::transport(e.what());
    }
    KimiEventStreamParser parser;
    ChunkLineReader lines(*exchange.body);
    // Tested before each read, so the connection is not read again once "[DONE]" or an error
    // payload has arrived.
    while (!parser.sawDone()) {
        if (stop.stop_requested())
            throw KimiServiceError::cancelled();
        auto line = lines.next(stop);
        if (!line)
            break;
        // `emit` may throw, as the one in streamEvents() does when the consumer has gone; that
        // leaves the loop and releases the body with `exchange`.
        for (auto& event : parser.ingest(*line))
            emit(std::move(event));
    }
    // Must be checked before sawDone() is relied on: an error payload sets that flag too, and
    // finish() would then report a failed stream as finished.
    if (const auto& error = parser.streamError()) {
        if (parser.streamErrorIsRateLimit())
            throw KimiServiceError::rateLimited(std::nullopt);
        throw KimiServiceError::decode("the model provider reported an error in its stream: " +
                                       *error);
    }
    // A body that ends without "[DONE]" was cut: its tool calls are unfinished, so none runs.
    if (!parser.sawDone())
        throw KimiServiceError::decode("Kimi stream ended before [DONE]");
    // Tool calls are emitted only here, after the whole stream proved complete.
    for (auto& event : parser.finish())
        emit(std::move(event));
}

// The system text becomes the first message and the turns follow in their given order. A 429 is
// reported here as an `http` error with its body, not as `rateLimited`.
void KimiAgentProvider::produceReply(const std::string& system,
                                     const std::vector<AgentTurn>& history, const TextEmit& emit,
                                     std::stop_token stop) {
    nlohmann::json messages = nlohmann::json::array();
    messages.push_back({{"role", "system"}, {"content", system}});
    for (const auto& turn : history)
        messages.push_back({{"role", turn.role}, {"content", turn.content}});
    ProviderRequest request;
    request.url = endpoint;
    request.timeout = std::chrono::seconds(60);
    request.headers = {{"Authorization", "Bearer " + apiKey_},
                       {"Content-Type", "application/json"}};
    request.body = nlohmann::json{
        {"model", model},
        {"messages", std::move(messages)},
        {"reasoning_effort", reasoningEffort},
        {"stream",
         true}}.dump();
    auto exchange = streamTransport_(request, stop);
    const int status = exchange.response.status;
    if (status < 200 || status > 299)
        throw KimiServiceError::http(status,
                                     collectErrorBody(*exchange.body, /*byLine=*/true, stop));
    readChatReplyStream(*exchange.body, emit, stop, "Kimi");
}

}  // namespace velnor
