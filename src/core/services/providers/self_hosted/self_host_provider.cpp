#include "core/services/providers/self_hosted/self_host_provider.h"

#include "core/foundation/error.h"
#include "core/platform/http/http_transport.h"
#include "core/platform/http/loopback_listener.h"
#include "core/services/providers/common/chat_completion_reply.h"
#include "core/services/providers/common/provider_text.h"
#include "core/services/providers/kimi/kimi_event_stream_parser.h"
#include "core/services/providers/kimi/kimi_service_error.h"

namespace velnor {

SelfHostProvider::SelfHostProvider(SelfHostSettings settings, DataTransport transport,
                                   StreamTransport streamTransport,
                                   CredentialRouteCheck credentialRouteCheck)
    : settings_(std::move(settings)),
      transport_(std::move(transport)),
      streamTransport_(std::move(streamTransport)),
      credentialRouteCheck_(credentialRouteCheck ? std::move(credentialRouteCheck)
                                                 : [](std::string_view url) {
                                                       return loopbackCredentialRefusal(url);
                                                   }) {}

ProviderRequest SelfHostProvider::request(const std::vector<AgentMessage>& messages,
                                          const std::vector<ToolSpec>& tools, bool stream) const {
    ProviderRequest request;
    request.url = settings_.chatURL();
    if (settings_.token) {
        // Checked before every request: the server may have gone and its port been taken since.
        if (auto refusal = credentialRouteCheck_(request.url))
            throw KimiServiceError::transport(std::move(*refusal));
        request.headers.emplace_back("Authorization", "Bearer " + *settings_.token);
    }
    request.headers.emplace_back("Content-Type", "application/json");
    if (stream)
        request.headers.emplace_back("Accept", "text/event-stream");
    request.body =
        SelfHostSettings::requestBody(settings_.model, settings_.maxTokens, stream, messages, tools)
            .dump();
    return request;
}

CompletionResult SelfHostProvider::completion(const std::vector<AgentMessage>& messages,
                                              const std::vector<ToolSpec>& tools,
                                              const KimiAgentConfig&, std::stop_token stop) {
    auto [body, response] = transport_(request(messages, tools, false), stop);
    if (response.status < 200 || response.status > 299)
        throw KimiServiceError::http(response.status, providers::utf8OrEmpty(body));
    return parseChatCompletion(body);
}

void SelfHostProvider::produceCompletionStream(const std::vector<AgentMessage>& messages,
                                               const std::vector<ToolSpec>& tools,
                                               const KimiAgentConfig& config,
                                               const StreamEmit& emit, std::stop_token stop) {
    if (!streamTransport_) {
        // No stream at hand: the whole completion as one piece.
        auto [message, usage] = completion(messages, tools, config, stop);
        if (message.content && !message.content->empty())
            emit(OutputText{*message.content});
        for (const auto& call : message.toolCalls.value_or(std::vector<AgentToolCall>{}))
            emit(OutputToolCallCompleted{call});
        if (usage)
            emit(OutputUsage{*usage});
        emit(OutputDone{});
        return;
    }
    StreamExchange exchange;
    try {
        exchange = streamTransport_(request(messages, tools, true), stop);
    } catch (const HttpError& e) {
        if (e.kind() == HttpErrorKind::timedOut)
            throw KimiServiceError::timeout();
        throw KimiServiceError::transport(e.what());
    }
    const int status = exchange.response.status;
    if (status < 200 || status > 299)
        throw KimiServiceError::http(status,
                                     collectErrorBody(*exchange.body, /*byLine=*/true, stop));
    KimiEventStreamParser parser;
    ChunkLineReader lines(*exchange.body);
    try {
        while (!parser.sawDone()) {
            if (stop.stop_requested())
                throw CancelledError();
            auto line = lines.next(stop);
            if (!line)
                break;
            for (auto& event : parser.ingest(*line)) {
                if (auto* text = std::get_if<AgentEventText>(&event))
                    emit(OutputText{std::move(text->text)});
                else if (auto* usage = std::get_if<AgentEventUsage>(&event))
                    emit(OutputUsage{usage->usage});
            }
        }
    } catch (const HttpError& e) {
        if (e.kind() == HttpErrorKind::timedOut)
            throw KimiServiceError::timeout();
        throw KimiServiceError::transport(e.what());
    }
    if (const auto& error = parser.streamError()) {
        if (parser.streamErrorIsRateLimit())
            throw KimiServiceError::rateLimited(std::nullopt);
        throw KimiServiceError::decode("the model provider reported an error in its stream: " +
                                       *error);
    }
    if (!parser.sawDone())
        throw KimiServiceError::decode("self-hosted stream ended before [DONE]");
    for (auto& event : parser.finish()) {
        if (auto* call = std::get_if<AgentEventToolCall>(&event))
            emit(OutputToolCallCompleted{std::move(call->call)});
        else if (std::holds_alternative<AgentEventFinished>(event))
            emit(OutputDone{});
    }
}

void SelfHostProvider::produceReply(const std::string& system,
                                    const std::vector<AgentTurn>& history, const TextEmit& emit,
                                    std::stop_token stop) {
    produceCompletionStream(
        replyConversation(system, history), {}, KimiAgentConfig{},
        [&](StreamOutput item) {
            if (auto* text = std::get_if<OutputText>(&item); text && !text->text.empty())
                emit(std::move(text->text));
        },
        stop);
}

}  // namespace velnor
