/*
 * Sends conversations to the inference relay and turns its event stream into output items for the
 * caller. The streaming, collecting and measured entry points all run through
 * produceCompletionStream, which fetches one token, retries refused requests, then decodes the
 * accepted body. Usage reaches callers in two ways: as an item in the stream itself, and through a
 * mutex-guarded recorder that keeps the value of the most recently started stream to have ended.
 * Failures leave as exceptions, and the usage is recorded even then.
 */
#include "core/services/providers/relay/inference_relay_provider.h"

#include <cmath>

#include "core/foundation/error.h"
#include "core/platform/text/decimal.h"
#include "core/services/auth/access_token_provider.h"
#include "core/services/providers/common/provider_json.h"
#include "core/services/providers/common/provider_text.h"
#include "core/services/providers/kimi/kimi_service_error.h"
#include "core/services/providers/relay/inference_relay_stream_decoder.h"

namespace velnor {

namespace {

// The signed-in user's token for one stream, fetched once and trimmed of white space and newlines;
// nothing when there is no session. A fetch that fails other than by cancellation is no session.
std::optional<SecretString> streamToken(AccessTokenProviding& tokens, std::stop_token stop) {
    std::optional<SecretString> fetched;
    try {
        fetched = tokens.validAccessToken(AccessTokenProviding::minimumTTL, stop);
    } catch (const CancelledError&) {
        // Passed on so that a cancelled fetch isn't mistaken for a missing session, which the
        // caller would report as status 401.
        throw;
    } catch (...) {
        return std::nullopt;
    }
    const std::string_view trimmed = providers::trimWhitespace(fetched->reveal());
    if (trimmed.empty())
        return std::nullopt;
    return SecretString(std::string(trimmed));
}

}  // namespace

// Numbers follow the order in which streams start, which lets publish tell old from new whatever
// order they end in.
std::uint64_t RelayUsageRecorder::beginRun() {
    std::lock_guard lock(mutex_);
    return ++nextRun_;
}

void RelayUsageRecorder::publish(std::uint64_t run, const std::optional<ChatUsage>& usage) {
    std::lock_guard lock(mutex_);
    // If run 2 ends first, publishedRun_ is 2 and the later result of run 1 is dropped. An empty
    // usage from a newer run does replace an older value, so latest never shows figures that
    // belong to an earlier stream.
    if (run < publishedRun_)
        return;  // an older stream ended after a newer one
    publishedRun_ = run;
    value_ = usage;
}

std::optional<ChatUsage> RelayUsageRecorder::latest() const {
    std::lock_guard lock(mutex_);
    return value_;
}

InferenceRelayProvider::InferenceRelayProvider(InferenceRelayConfig config,
                                               StreamTransport relayTransport, Sleeper& waits)
    : streamTransport(std::move(relayTransport)), sleeper(waits), config_(std::move(config)) {}

// Absent content is sent as an empty text, so "content" is present in every message, even one that
// only calls tools. The call arguments stay the text they are and aren't parsed into JSON.
nlohmann::json InferenceRelayProvider::relayWire(const AgentMessage& message) {
    nlohmann::json out{{"role", std::string(rawValue(message.role))},
                       {"content", message.content.value_or("")}};
    if (message.toolCalls && !message.toolCalls->empty()) {
        nlohmann::json calls = nlohmann::json::array();
        for (const auto& call : *message.toolCalls)
            calls.push_back({{"id", call.id},
                             {"type", "function"},
                             {"function", {{"name", call.name}, {"arguments", call.arguments}}}});
        out["tool_calls"] = std::move(calls);
    }
    if (message.toolCallID)
        out["tool_call_id"] = *message.toolCallID;
    return out;
}

ProviderRequest InferenceRelayProvider::makeRequest(const std::vector<AgentMessage>& messages,
                                                    const std::vector<ToolSpec>& tools,
                                                    const KimiAgentConfig& modelConfig,
                                                    const SecretString& token) const {
    // The same text goes into the body and the header, so the two can't name different workspaces.
    const std::string workspace = config_.workspaceID.description();
    nlohmann::json body{{"workspaceId", workspace},
                        {"reasoningEffort", modelConfig.reasoningEffort}};
    nlohmann::json wires = nlohmann::json::array();
    for (const auto& message : messages)
        wires.push_back(relayWire(message));
    body["messages"] = std::move(wires);
    if (!tools.empty()) {
        nlohmann::json toolWires = nlohmann::json::array();
        for (const auto& tool : tools)
            toolWires.push_back(tool.wire());
        body["tools"] = std::move(toolWires);
    }
    ProviderRequest request;
    request.url = config_.streamEndpoint();
    request.timeout = requestTimeout;
    request.headers = {{"Authorization", "Bearer " + token.reveal()},
                       {std::string(InferenceRelayConfig::workspaceHeaderField), workspace},
                       {"Content-Type", "application/json"},
                       {"Accept", "text/event-stream"}};
    // The dump throws on text that isn't valid UTF-8, so messages and tools must hold valid text
    // by this point.
    request.body = body.dump();
    return request;
}

std::optional<double> InferenceRelayProvider::serverRequestedWait(
    const std::optional<std::string>& header, const std::string& body) {
    // Zero is usable and means retry at once; negative, infinite and NaN values count as no
    // answer.
    auto usable = [](std::optional<double> v) {
        return v && std::isfinite(*v) && *v >= 0 ? v : std::nullopt;
    };
    // A header that isn't a plain number, such as an HTTP date, falls through to the body instead
    // of ending the search.
    if (header)
        if (auto v = usable(text::parseStrictDouble(*header)))
            return v;
    auto object = providers::parseJsonObject(body);
    if (!object)
        return std::nullopt;
    // When "error" is an object, only that object is searched: {"error":{"retryAfterSeconds":3}}
    // gives 3, but a value beside an "error" object is ignored.
    const nlohmann::json* holder = &*object;
    if (const auto* error = providers::objectMember(*object, "error"))
        holder = error;
    const auto* value = providers::member(*holder, "retryAfterSeconds");
    if (!value || !value->is_number())
        return std::nullopt;
    return usable(value->get<double>());
}

void InferenceRelayProvider::produceCompletionStream(const std::vector<AgentMessage>& messages,
                                                     const std::vector<ToolSpec>& tools,
                                                     const KimiAgentConfig& modelConfig,
                                                     const StreamEmit& emit, std::stop_token stop) {
    const std::uint64_t run = usage_->beginRun();
    // Must be declared before the guard below, which refers to it: locals are destroyed in reverse
    // order, so the guard publishes while this value still exists. A stream that fails before
    // reporting usage publishes an empty one.
    std::optional<ChatUsage> streamUsage;
    // The usage this stream saw is published however the stream ends.
    struct Publish {
        RelayUsageRecorder& recorder;
        std::uint64_t run;
        std::optional<ChatUsage>& usage;
        ~Publish() { recorder.publish(run, usage); }
    } publish{*usage_, run, streamUsage};

    const auto token = config_.accessTokenProvider ? streamToken(*config_.accessTokenProvider, stop)
                                                   : std::nullopt;
    // Without a session no request is made; the caller sees the same kind of error as for a 401
    // from the relay.
    if (!token)
        throw KimiServiceError::http(401, std::string(noSessionMessage));
    if (stop.stop_requested())
        throw CancelledError();

    // Only refusals the relay may lift by itself are sent again, all with this one token.
    int attempt = 0;
    // Adds up the waits only, not the time the requests take.
    std::chrono::milliseconds waited{0};
    StreamExchange exchange;
    while (true) {
        exchange = streamTransport(makeRequest(messages, tools, modelConfig, *token), stop);
        const int status = exchange.response.status;
        // Retrying ends with the first 2xx answer. From there on items may already have reached
        // the caller, and sending again would repeat them.
        if (status >= 200 && status <= 299)
            break;
        // Read before the retry decision because the body may hold the requested wait, and because
        // the final error carries it.
        std::string body = collectErrorBody(*exchange.body, /*byLine=*/false, stop);
        if ((status == 429 || (status >= 500 && status <= 599)) && attempt < maxRetries) {
            // Without a usable wait from the relay the delays are 2, 4 and then 8 seconds for
            // attempts 0, 1 and 2, staying at 8 after that.
            const double seconds =
                serverRequestedWait(exchange.response.header("Retry-After"), body)
                    .value_or(std::min(std::pow(2.0, attempt + 1), 8.0));
            const auto wait = secondsToMillis(seconds);
            // A wait that would take the total past the request timeout isn't shortened; the loop
            // falls through and throws the refusal at once.
            if (waited + wait <= requestTimeout) {
                sleeper.get().sleep(wait, stop);
                // Keeps a cancellation during the wait from leading to another request.
                if (stop.stop_requested())
                    throw CancelledError();
                ++attempt;
                waited += wait;
                continue;
            }
        }
        throw KimiServiceError::http(status, std::move(body));
    }

    InferenceRelayStreamDecoder decoder;
    readStreamBody(
        *exchange.body, decoder,
        [&](StreamOutput&& item) {
            // Copied before the item is moved into emit, which may empty it. When several usage
            // items arrive, the last one counts.
            if (const auto* u = std::get_if<OutputUsage>(&item))
                streamUsage = u->usage;
            emit(std::move(item));
        },
        stop);
    // A body that merely ends could be a cut connection, so without a terminal event the reply is
    // an error, even though its items have already been emitted.
    if (!decoder.sawTerminalEvent())
        throw KimiServiceError::decode("inference relay stream ended before a terminal event");
}

CompletionResult InferenceRelayProvider::completion(const std::vector<AgentMessage>& messages,
                                                    const std::vector<ToolSpec>& tools,
                                                    const KimiAgentConfig& modelConfig,
                                                    std::stop_token stop) {
    // Text pieces are joined in order of arrival and only completed tool calls are kept; other
    // kinds of item are ignored. If the stream throws, what was gathered is lost with it.
    std::string text;
    std::vector<AgentToolCall> calls;
    std::optional<ChatUsage> usage;
    produceCompletionStream(
        messages, tools, modelConfig,
        [&](StreamOutput item) {
            if (auto* t = std::get_if<OutputText>(&item))
                text += t->text;
            else if (auto* c = std::get_if<OutputToolCallCompleted>(&item))
                calls.push_back(std::move(c->call));
            else if (auto* u = std::get_if<OutputUsage>(&item))
                usage = u->usage;
        },
        stop);
    return {AgentMessage::assistantReply(std::move(text), std::move(calls)), usage};
}

void InferenceRelayProvider::produceReply(const std::string& system,
                                          const std::vector<AgentTurn>& history,
                                          const TextEmit& emit, std::stop_token stop) {
    // Runs without tools and with the default model settings. Usage items are ignored here but
    // still reach the recorder, where reportedUsage can find them.
    produceCompletionStream(
        replyConversation(system, history), {}, KimiAgentConfig{},
        [&](StreamOutput item) {
            if (auto* t = std::get_if<OutputText>(&item); t && !t->text.empty())
                emit(std::move(t->text));
        },
        stop);
}

std::optional<AgentReplyUsage> InferenceRelayProvider::produceMeasuredReply(
    const std::string& system, const std::vector<AgentTurn>& history, const TextEmit& emit,
    std::stop_token stop) {
    // This stream's own usage, whatever other streams end meanwhile.
    std::optional<ChatUsage> usage;
    produceCompletionStream(
        replyConversation(system, history), {}, KimiAgentConfig{},
        [&](StreamOutput item) {
            if (auto* t = std::get_if<OutputText>(&item); t && !t->text.empty())
                emit(std::move(t->text));
            else if (const auto* u = std::get_if<OutputUsage>(&item))
                usage = u->usage;
        },
        stop);
    if (!usage)
        return std::nullopt;
    // Negative counts are raised to zero, so a reported -1 becomes 0.
    return AgentReplyUsage{std::max<std::int64_t>(0, usage->promptTokens),
                           std::max<std::int64_t>(0, usage->completionTokens)};
}

std::optional<AgentReplyUsage> InferenceRelayProvider::reportedUsage() {
    // Reads the recorder shared by all of this provider's streams, so with overlapping replies the
    // figures may belong to another one; produceMeasuredReply ties them to its own stream.
    auto usage = usage_->latest();
    if (!usage)
        return std::nullopt;
    return AgentReplyUsage{std::max<std::int64_t>(0, usage->promptTokens),
                           std::max<std::int64_t>(0, usage->completionTokens)};
}

}  // namespace velnor
