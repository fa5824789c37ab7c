/*
 * Runs conversations against Anthropic's Messages endpoint, either as one complete reply or as a
 * stream. All three ways of asking build their request in makeRequest; completion sends it through
 * the retrying exchange, while the two streaming methods go through open, which tries once.
 * produceCompletionStream feeds one parser for the whole stream and emits its items, tool calls
 * included, whereas produceReply emits only text. Both count a stream as complete only after
 * message_stop and throw otherwise, so a receiver may already hold part of an answer when the
 * error arrives.
 */
#include "core/services/providers/anthropic/anthropic_provider.h"

#include "core/foundation/error.h"
#include "core/platform/text/ascii.h"
#include "core/services/providers/anthropic/anthropic_stream_parser.h"
#include "core/services/providers/kimi/kimi_service_error.h"

namespace velnor {

// Uses the same two key names as AgentProviderFactory; change them in both places, or the two will
// look for different keys.
std::optional<std::string> AnthropicProvider::resolveKey(const EnvironmentPolicy& policy) {
    return ProviderKeyLookup::ofProcess(policy).key("ANTHROPIC_API_KEY", "anthropic-api-key");
}

AnthropicProvider::AnthropicProvider(AnthropicSettings settings, DataTransport completionTransport,
                                     StreamTransport streamTransport, Sleeper& sleeper)
    : model(std::move(settings.model)),
      baseURL(std::move(settings.baseURL)),
      maxTokens(settings.maxTokens),
      version(std::move(settings.version)),
      maxRetries(settings.maxRetries),
      transport(std::move(completionTransport)),
      apiKey_(std::move(settings.apiKey)),
      streamTransport_(std::move(streamTransport)),
      sleeper_(sleeper) {}

// The stream flag affects only the body; address and headers are the same for both kinds of
// request. Anthropic expects the key in x-api-key and requires a version header.
ProviderRequest AnthropicProvider::makeRequest(bool stream,
                                               const std::vector<AgentMessage>& messages,
                                               const std::vector<ToolSpec>& tools) const {
    ProviderRequest request;
    request.url = AnthropicSettings::messagesURL(baseURL);
    request.headers = {{"x-api-key", apiKey_},
                       {"anthropic-version", version},
                       {"Content-Type", "application/json"}};
    // Serialisation fails (throws) on text that is not UTF-8, before anything is sent.
    request.body = AnthropicMessages::requestBody(model, maxTokens, stream, messages, tools).dump();
    return request;
}

CompletionResult AnthropicProvider::completion(const std::vector<AgentMessage>& messages,
                                               const std::vector<ToolSpec>& tools,
                                               const KimiAgentConfig&, std::stop_token stop) {
    // The request is passed as a function, which leaves building it to the exchange. Only this
    // path uses maxRetries.
    auto body = exchangeWithStatusRetry([&] { return makeRequest(false, messages, tools); },
                                        transport, maxRetries, sleeper_, stop);
    return AnthropicMessages::parseCompletion(body);
}

StreamExchange AnthropicProvider::open(const ProviderRequest& request, std::stop_token stop) const {
    auto exchange = streamTransport_(request, stop);
    const int status = exchange.response.status;
    // The error body is collected before throwing, while the exchange still exists, so the error
    // carries the service's own explanation next to the status.
    if (status < 200 || status > 299)
        throw KimiServiceError::http(status,
                                     collectErrorBody(*exchange.body, /*byLine=*/true, stop));
    return exchange;
}

void AnthropicProvider::produceCompletionStream(const std::vector<AgentMessage>& messages,
                                                const std::vector<ToolSpec>& tools,
                                                const KimiAgentConfig&, const StreamEmit& emit,
                                                std::stop_token stop) {
    // Must be declared before the line reader and outlive it, because the reader draws on the body
    // this object owns.
    auto exchange = open(makeRequest(true, messages, tools), stop);
    // Lives for the whole stream, since the checks after the loop ask it what the events added up
    // to.
    AnthropicStreamParser parser;
    ChunkLineReader lines(*exchange.body);
    while (auto data = lines.nextData(stop)) {
        // A view into data, valid for this pass of the loop only.
        std::string_view payload = *data;
        // Only an event that names "error" can be one; the text deltas skip the second reading.
        if (payload.find("\"error\"") != std::string_view::npos)
            if (auto error = AnthropicMessages::streamError(payload))
                throw KimiServiceError::http(200, *error);
        for (auto& item : parser.ingest(payload))
            emit(std::move(item));
    }
    // Checked first: a connection that simply closes also ends the loop, and only message_stop
    // tells a finished answer from a broken one.
    if (!parser.sawMessageStop())
        throw KimiServiceError::decode("Anthropic stream ended before message_stop");
    // A call cut by the output limit is never run and the turn never ends as if done.
    if (parser.endedInsideToolCall())
        throw KimiServiceError::decode("Anthropic stopped at max_tokens inside the " +
                                       parser.cutToolName().value_or("tool") +
                                       " call; the unfinished call was not run");
}

void AnthropicProvider::produceReply(const std::string& system,
                                     const std::vector<AgentTurn>& history, const TextEmit& emit,
                                     std::stop_token stop) {
    // The empty tool list keeps tools and tool_choice out of the body, so this path asks for plain
    // text.
    auto exchange = open(makeRequest(true, replyConversation(system, history), {}), stop);
    ChunkLineReader lines(*exchange.body);
    bool sawMessageStop = false;
    while (auto data = lines.nextData(stop)) {
        std::string_view payload = text::trimBlanks(*data);
        if (payload.empty())
            continue;
        // Text is tried first because most events carry it; continue then spares them the error
        // and stop checks.
        if (auto text = AnthropicMessages::textDelta(payload)) {
            emit(std::move(*text));
            continue;
        }
        if (auto error = AnthropicMessages::streamError(payload))
            throw KimiServiceError::http(200, *error);
        // The search is only a cheap filter. The parser decides, so a payload that merely mentions
        // message_stop does not count as the end.
        if (payload.find("\"message_stop\"") != std::string_view::npos) {
            // A new parser sees this one payload, which works as long as message_stop yields
            // OutputDone without the events before it.
            AnthropicStreamParser stopReader;
            for (const auto& item : stopReader.ingest(payload))
                if (std::holds_alternative<OutputDone>(item))
                    sawMessageStop = true;
        }
    }
    if (!sawMessageStop)
        throw KimiServiceError::decode("Anthropic stream ended before message_stop");
}

}  // namespace velnor
