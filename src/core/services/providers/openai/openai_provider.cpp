/*
 * Sends conversations to OpenAI over HTTP and turns the replies into a completion result, stream
 * items or plain text chunks. The model and the reasoning effort choose between two endpoints,
 * whose request builders share one JSON POST helper. Whole completions go through an exchange with
 * retries, while streamed requests check the status here and then hand the body to a reader. The
 * stream entry point falls back to a whole completion when the Responses API is not in use.
 */
#include "core/services/providers/openai/openai_provider.h"

#include "core/foundation/error.h"
#include "core/platform/text/ascii.h"
#include "core/services/providers/common/chat_completion_reply.h"
#include "core/services/providers/common/provider_json.h"
#include "core/services/providers/kimi/kimi_service_error.h"
#include "core/services/providers/openai/openai_responses_api.h"
#include "core/services/providers/openai/openai_responses_stream_parser.h"

namespace velnor {

std::optional<std::string> OpenAIProvider::resolveKey(const EnvironmentPolicy& policy) {
    return ProviderKeyLookup::ofProcess(policy).key("OPENAI_API_KEY", "openai-api-key");
}

// The settings and transports are moved in, but the sleeper is kept by reference and must outlive
// the provider.
OpenAIProvider::OpenAIProvider(OpenAISettings settings, DataTransport completionTransport,
                               StreamTransport streamingTransport, Sleeper& sleeper)
    : baseURL(std::move(settings.baseURL)),
      maxTokens(settings.maxTokens),
      temperature(settings.temperature),
      maxRetries(settings.maxRetries),
      transport(std::move(completionTransport)),
      streamTransport(std::move(streamingTransport)),
      reasoningEffort(std::move(settings.reasoningEffort)),
      apiKey_(std::move(settings.apiKey)),
      model_(std::move(settings.model)),
      sleeper_(sleeper) {}

// Worked out anew from the current reasoningEffort, so a change to that field can move later calls
// to the other endpoint.
bool OpenAIProvider::usesResponsesAPI() const {
    return OpenAIResponsesAPI::handles(model_, reasoningEffort);
}

namespace {

// dump() throws on a string that is not valid UTF-8, so such a message fails here, before the
// request is sent.
ProviderRequest postJson(std::string url, const std::string& bearer, const nlohmann::json& body) {
    ProviderRequest request;
    request.url = std::move(url);
    request.headers = {{"Authorization", "Bearer " + bearer}, {"Content-Type", "application/json"}};
    request.body = body.dump();
    return request;
}

}  // namespace

ProviderRequest OpenAIProvider::makeChatRequest(bool stream,
                                                const std::vector<AgentMessage>& messages,
                                                const std::vector<ToolSpec>& tools) const {
    return postJson(OpenAISettings::chatURL(baseURL), apiKey_,
                    OpenAISettings::chatRequestBody(model_, maxTokens, temperature, stream,
                                                    messages, tools, reasoningEffort));
}

ProviderRequest OpenAIProvider::makeResponsesRequest(bool stream,
                                                     const std::vector<AgentMessage>& messages,
                                                     const std::vector<ToolSpec>& tools) const {
    return postJson(OpenAISettings::responsesURL(baseURL), apiKey_,
                    OpenAIResponsesAPI::requestBody(model_, maxTokens, temperature, messages, tools,
                                                    reasoningEffort, stream));
}

CompletionResult OpenAIProvider::completion(const std::vector<AgentMessage>& messages,
                                            const std::vector<ToolSpec>& tools,
                                            const KimiAgentConfig&, std::stop_token stop) {
    // Decided once, so that the request and the parsing of its reply agree on the endpoint.
    const bool responses = usesResponsesAPI();
    // The exchange takes a callback that builds the request, not a finished request. The callback
    // captures the arguments by reference and must not outlive this call.
    auto body = exchangeWithStatusRetry(
        [&] {
            return responses ? makeResponsesRequest(false, messages, tools)
                             : makeChatRequest(false, messages, tools);
        },
        transport, maxRetries, sleeper_, stop);
    return responses ? OpenAIResponsesAPI::parseCompletion(body) : parseChatCompletion(body);
}

void OpenAIProvider::produceCompletionStream(const std::vector<AgentMessage>& messages,
                                             const std::vector<ToolSpec>& tools,
                                             const KimiAgentConfig& config, const StreamEmit& emit,
                                             std::stop_token stop) {
    // Without the Responses API the caller gets nothing until the whole reply has arrived. The
    // items then come as text, tool calls, usage and done; empty text and missing usage are left
    // out, but done is still sent.
    if (!usesResponsesAPI()) {
        // Replay of one ordinary completion as stream items.
        auto [message, usage] = completion(messages, tools, config, stop);
        if (message.content && !message.content->empty())
            emit(OutputText{*message.content});
        if (message.toolCalls)
            for (const auto& call : *message.toolCalls)
                emit(OutputToolCallCompleted{call});
        if (usage)
            emit(OutputUsage{*usage});
        emit(OutputDone{});
        return;
    }
    // This request does not go through exchangeWithStatusRetry, so maxRetries is not applied here.
    auto exchange = streamTransport(makeResponsesRequest(true, messages, tools), stop);
    const int status = exchange.response.status;
    if (status < 200 || status > 299)
        throw KimiServiceError::http(status,
                                     collectErrorBody(*exchange.body, /*byLine=*/false, stop));
    OpenAIResponsesStreamParser parser;
    readStreamBody(*exchange.body, parser, emit, stop);
    // A body that closes after a few text deltas has no terminal event. Text already emitted
    // cannot be taken back, so this error is what tells the caller that the answer is partial.
    if (!parser.sawTerminalEvent())
        throw KimiServiceError::decode(
            "OpenAI /v1/responses stream ended before a terminal response event");
}

void readChatReplyStream(ByteChunkStream& body, const TextEmit& emit, std::stop_token stop,
                         const std::string& vendor) {
    ChunkLineReader lines(body);
    while (auto data = lines.nextData(stop)) {
        std::string_view payload = text::trimBlanks(*data);
        if (payload.empty())
            continue;
        if (payload == "[DONE]")
            return;
        // Text is looked for before an error, so a payload that yields text is emitted without a
        // check for an "error" member. A payload with neither is passed over and reading goes on.
        if (auto text = KimiSupport::contentDelta(payload)) {
            emit(std::move(*text));
            continue;
        }
        // An error object in place of a chunk ends the reply; it is not an answer.
        if (auto object = providers::parseJsonObject(payload);
            object && providers::objectMember(*object, "error"))
            throw KimiServiceError::http(
                200, OpenAIResponsesStreamParser::failureReasonFromErrorEvent(*object));
    }
    // Reached when the lines run out before the end marker; chunks emitted until then have already
    // gone to the caller.
    throw KimiServiceError::decode(vendor + " stream ended before [DONE]");
}

// Uses Chat Completions whatever usesResponsesAPI() says, and passes an empty tool list because
// the result is text alone.
void OpenAIProvider::produceReply(const std::string& system, const std::vector<AgentTurn>& history,
                                  const TextEmit& emit, std::stop_token stop) {
    auto exchange =
        streamTransport(makeChatRequest(true, replyConversation(system, history), {}), stop);
    const int status = exchange.response.status;
    if (status < 200 || status > 299)
        throw KimiServiceError::http(status,
                                     collectErrorBody(*exchange.body, /*byLine=*/true, stop));
    readChatReplyStream(*exchange.body, emit, stop, "OpenAI chat");
}

}  // namespace velnor
