// Throughput of the vendor stream parsers over recorded-shape streams: a long answer streamed as
// text deltas with a tool call and usage, fed one line-sized chunk at a time as the transports
// deliver it. Goal: at least 200 MB/s per parser in a release build.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/platform/concurrency/manual_clock.h"
#include "core/services/providers/anthropic/anthropic_provider.h"
#include "core/services/providers/anthropic/anthropic_stream_parser.h"
#include "core/services/providers/kimi/kimi_event_stream_parser.h"
#include "core/services/providers/openai/openai_provider.h"
#include "core/services/providers/openai/openai_responses_stream_parser.h"
#include "core/services/providers/relay/inference_relay_stream_decoder.h"

namespace {

using namespace velnor;

constexpr int kDeltas = 20000;

const char* word(int i) {
    static const char* words[] = {"The ",      "quarterly ", "plan ",   "covers ",
                                  "hiring, ",  "budget ",    "and ",    "the ",
                                  "launch — ", "see ",       "notes. ", "Ölçüm "};
    return words[i % 12];
}

std::string escaped(const std::string& s) {
    return nlohmann::json(s).dump();
}

std::string anthropicStream() {
    std::string s =
        "event: message_start\ndata: "
        "{\"type\":\"message_start\",\"message\":{\"id\":\"msg_1\",\"type\":"
        "\"message\",\"role\":\"assistant\",\"usage\":{\"input_tokens\":2500,\"output_tokens\":1}}}"
        "\n\n"
        "event: content_block_start\ndata: {\"type\":\"content_block_start\",\"index\":0,"
        "\"content_block\":{\"type\":\"text\",\"text\":\"\"}}\n\n";
    for (int i = 0; i < kDeltas; ++i)
        s += "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,"
             "\"delta\":{\"type\":\"text_delta\",\"text\":" +
             escaped(word(i)) + "}}\n\n";
    s +=
        "event: content_block_stop\ndata: {\"type\":\"content_block_stop\",\"index\":0}\n\n"
        "event: content_block_start\ndata: {\"type\":\"content_block_start\",\"index\":1,"
        "\"content_block\":{\"type\":\"tool_use\",\"id\":\"toolu_1\",\"name\":\"web_search\"}}\n\n"
        "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":1,\"delta\":"
        "{\"type\":\"input_json_delta\",\"partial_json\":\"{\\\"query\\\": \\\"plan\\\"}\"}}\n\n"
        "event: content_block_stop\ndata: {\"type\":\"content_block_stop\",\"index\":1}\n\n"
        "event: message_delta\ndata: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":"
        "\"tool_use\"},\"usage\":{\"output_tokens\":20000}}\n\n"
        "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n";
    return s;
}

std::string responsesStream() {
    std::string s;
    for (int i = 0; i < kDeltas; ++i)
        s += "event: response.output_text.delta\ndata: {\"type\":\"response.output_text.delta\","
             "\"sequence_number\":" +
             std::to_string(i) +
             ",\"item_id\":\"msg_1\",\"output_index\":0,"
             "\"content_index\":0,\"delta\":" +
             escaped(word(i)) + "}\n\n";
    s += "event: response.completed\ndata: "
         "{\"type\":\"response.completed\",\"response\":{\"status\":"
         "\"completed\",\"usage\":{\"input_tokens\":2500,\"output_tokens\":20000}}}\n\n";
    return s;
}

std::string relayStream() {
    std::string s;
    for (int i = 0; i < kDeltas; ++i)
        s += "data: {\"type\":\"text\",\"text\":" + escaped(word(i)) + "}\n\n";
    s += "data: {\"type\":\"tool_call\",\"tool_call\":{\"id\":\"call_1\",\"function\":{\"name\":"
         "\"web_search\",\"arguments\":\"{\\\"q\\\":\\\"plan\\\"}\"}}}\n\n"
         "data: "
         "{\"type\":\"usage\",\"usage\":{\"promptTokens\":2500,\"completionTokens\":20000}}\n\n"
         "data: {\"type\":\"done\"}\n\n";
    return s;
}

std::string kimiStream() {
    std::string s;
    for (int i = 0; i < kDeltas; ++i)
        s += "data: {\"id\":\"chatcmpl-1\",\"object\":\"chat.completion.chunk\",\"created\":1,"
             "\"model\":\"kimi-k3\",\"choices\":[{\"index\":0,\"delta\":{\"content\":" +
             escaped(word(i)) + "},\"finish_reason\":null}]}\n\n";
    s += "data: {\"choices\":[],\"usage\":{\"prompt_tokens\":2500,\"completion_tokens\":20000,"
         "\"total_tokens\":22500}}\n\ndata: [DONE]\n\n";
    return s;
}

// A recorded body served from memory, one prepared chunk at a time.
class MemoryChunkStream final : public ByteChunkStream {
  public:
    explicit MemoryChunkStream(const std::vector<std::string_view>& chunks) : chunks_(chunks) {}
    std::optional<std::string> next(std::stop_token) override {
        if (next_ == chunks_.size())
            return std::nullopt;
        return std::string(chunks_[next_++]);
    }
    // As the HTTP transport does: each chunk copied into the reader's buffer.
    bool nextInto(std::string& chunk, std::stop_token) override {
        if (next_ == chunks_.size()) {
            chunk.clear();
            return false;
        }
        chunk.assign(chunks_[next_++]);
        return true;
    }

  private:
    const std::vector<std::string_view>& chunks_;
    std::size_t next_ = 0;
};

// The body cut the way the transports deliver it: one chunk per line, line feed included.
std::vector<std::string_view> lineChunks(const std::string& body) {
    std::vector<std::string_view> chunks;
    std::size_t start = 0;
    while (start < body.size()) {
        auto lf = body.find('\n', start);
        auto end = lf == std::string::npos ? body.size() : lf + 1;
        chunks.emplace_back(body.data() + start, end - start);
        start = end;
    }
    return chunks;
}

void BM_AnthropicStreamParser(benchmark::State& state) {
    const std::string body = anthropicStream();
    const auto chunks = lineChunks(body);
    for (auto _ : state) {
        AnthropicStreamParser parser;
        std::size_t items = 0;
        for (auto chunk : chunks) {
            if (!chunk.empty() && chunk.back() == '\n')
                chunk.remove_suffix(1);
            items += parser.ingest(chunk).size();
        }
        benchmark::DoNotOptimize(items);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_AnthropicStreamParser)->Unit(benchmark::kMillisecond);

void BM_OpenAIResponsesStreamParser(benchmark::State& state) {
    const std::string body = responsesStream();
    const auto chunks = lineChunks(body);
    for (auto _ : state) {
        OpenAIResponsesStreamParser parser;
        std::size_t items = 0;
        std::vector<StreamOutput> out;
        for (auto chunk : chunks) {
            out.clear();
            parser.ingest(chunk, out);
            items += out.size();
        }
        items += parser.finish().size();
        benchmark::DoNotOptimize(items);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_OpenAIResponsesStreamParser)->Unit(benchmark::kMillisecond);

void BM_InferenceRelayStreamDecoder(benchmark::State& state) {
    const std::string body = relayStream();
    const auto chunks = lineChunks(body);
    for (auto _ : state) {
        InferenceRelayStreamDecoder decoder;
        std::size_t items = 0;
        std::vector<StreamOutput> out;
        for (auto chunk : chunks) {
            out.clear();
            decoder.ingest(chunk, out);
            items += out.size();
        }
        items += decoder.finish().size();
        benchmark::DoNotOptimize(items);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_InferenceRelayStreamDecoder)->Unit(benchmark::kMillisecond);

void BM_KimiEventStreamParser(benchmark::State& state) {
    const std::string body = kimiStream();
    const auto chunks = lineChunks(body);
    for (auto _ : state) {
        KimiEventStreamParser parser;
        std::size_t events = 0;
        for (auto chunk : chunks) {
            if (!chunk.empty() && chunk.back() == '\n')
                chunk.remove_suffix(1);
            events += parser.ingest(chunk).size();
        }
        events += parser.finish().size();
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_KimiEventStreamParser)->Unit(benchmark::kMillisecond);

// The plain reply streams: the Chat Completions chunks of the OpenAI and Moonshot replies, and
// Anthropic's text deltas, each read line by line from the body as the providers read it.
void BM_ChatCompletionsReplyStream(benchmark::State& state) {
    const std::string body = kimiStream();
    const auto chunks = lineChunks(body);
    for (auto _ : state) {
        MemoryChunkStream stream(chunks);
        std::size_t pieces = 0;
        readChatReplyStream(
            stream, [&](std::string piece) { pieces += piece.size(); }, {}, "bench");
        benchmark::DoNotOptimize(pieces);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_ChatCompletionsReplyStream)->Unit(benchmark::kMillisecond);

void BM_AnthropicReplyStream(benchmark::State& state) {
    const std::string body = anthropicStream();
    const auto chunks = lineChunks(body);
    SystemSleeper sleeper;  // never used: the reply makes one attempt
    AnthropicSettings settings;
    settings.apiKey = "key";
    AnthropicProvider provider(
        settings, nullptr,
        [&](const ProviderRequest&, std::stop_token) {
            StreamExchange exchange;
            exchange.response.status = 200;
            exchange.body = std::make_unique<MemoryChunkStream>(chunks);
            return exchange;
        },
        sleeper);
    const std::vector<AgentTurn> history{{"user", "Summarise the plan."}};
    for (auto _ : state) {
        std::size_t pieces = 0;
        provider.produceReply("Be brief.", history,
                              [&](std::string piece) { pieces += piece.size(); }, {});
        benchmark::DoNotOptimize(pieces);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_AnthropicReplyStream)->Unit(benchmark::kMillisecond);

}  // namespace
