// Throughput of the vendor stream parsers over recorded-shape streams: a long answer streamed as
// text deltas with a tool call and usage, fed one line-sized chunk at a time as the transports
// deliver it. Goal: at least 200 MB/s per parser in a release build.

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <string>
#include <vector>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/json/fast_json.h"
#include "core/services/providers/anthropic/anthropic_provider.h"
#include "core/services/providers/anthropic/anthropic_stream_parser.h"
#include "core/services/providers/common/stream_event_shapes.h"
#include "core/services/providers/kimi/kimi_event_stream_parser.h"
#include "core/services/providers/openai/openai_provider.h"
#include "core/services/providers/openai/openai_responses_stream_parser.h"
#include "core/services/providers/relay/inference_relay_stream_decoder.h"

namespace {

using namespace velnor;

// Each of the four body builders writes this many text events. The 20000 output tokens in their
// usage events are typed into the strings by hand, as is Kimi's total of 22500 (2500 + 20000), so
// a change here does not carry over to them.
constexpr int kDeltas = 20000;

// Cycles through the twelve pieces: word(13) gives "quarterly ". The index must not be negative,
// and the 12 below has to stay equal to the number of entries. Two entries hold characters outside
// ASCII, so the readers also meet multi-byte text.
const char* word(int i) {
    static const char* words[] = {"The ",      "quarterly ", "plan ",   "covers ",
                                  "hiring, ",  "budget ",    "and ",    "the ",
                                  "launch — ", "see ",       "notes. ", "Ölçüm "};
    return words[i % 12];
}

// Returns the text as a complete JSON string, quotes included: `The ` becomes `"The "`. That is
// why the builders put no quotes of their own around the result.
std::string escaped(const std::string& s) {
    return nlohmann::json(s).dump();
}

// Every event is an event line, a data line and a blank line. With the eight events around the
// deltas that makes 20008 events, which lineChunks cuts into 60024 chunks.
std::string anthropicStream() {
    std::string s =
        "event: message_start\ndata: "
        "{\"type\":\"message_start\",\"message\":{\"id\":\"msg_1\",\"type\":"
        "\"message\",\"role\":\"assistant\",\"usage\":{\"input_tokens\":2500,\"output_tokens\":1}}}"
        "\n\n"
        "event: content_block_start\ndata: {\"type\":\"content_block_start\",\"index\":0,"
        "\"content_block\":{\"type\":\"text\",\"text\":\"\"}}\n\n";
    // The deltas carry index 0, the text block opened just above, and have to come before that
    // block's stop event.
    for (int i = 0; i < kDeltas; ++i)
        s += "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,"
             "\"delta\":{\"type\":\"text_delta\",\"text\":" +
             escaped(word(i)) + "}}\n\n";
    // The tool call is a second block, index 1. Its partial_json is JSON inside a JSON string,
    // hence the double escaping: the body holds `\"query\"`, which becomes `"query"` once the
    // outer string is decoded.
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

// Holds text deltas and one closing event with the usage, and no tool call. The sequence number
// grows from 0 to 19999, so the position of the fields after it shifts with its one to five
// digits.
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

// This format has no event lines: each event is a data line and a blank line, and its kind is in
// the payload's type. The 20000 text events and three closing ones make 40006 chunks.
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

// Ends with a usage chunk whose choices array is empty and then with [DONE], which is not JSON.
// Neither contains a delta or a content field, so hotPayloads leaves both out.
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
    // Keeps a reference to the caller's list, whose views in turn point into the body, so both
    // must outlive the stream.
    explicit MemoryChunkStream(const std::vector<std::string_view>& chunks) : chunks_(chunks) {}
    // The stop token is ignored, as nothing here waits. Once the chunks are used up, every further
    // call returns nullopt again.
    std::optional<std::string> next(std::stop_token) override {
        if (next_ == chunks_.size())
            return std::nullopt;
        return std::string(chunks_[next_++]);
    }
    // As the HTTP transport does: each chunk copied into the reader's buffer.
    bool nextInto(std::string& chunk, std::stop_token) override {
        // At the end the buffer is emptied as well, so a caller that looks at it after a false
        // return does not find the previous chunk there.
        if (next_ == chunks_.size()) {
            chunk.clear();
            return false;
        }
        // Assigning into the caller's string reuses its capacity, where next() builds a new string
        // for each chunk.
        chunk.assign(chunks_[next_++]);
        return true;
    }

  private:
    const std::vector<std::string_view>& chunks_;
    // Shared by next() and nextInto() and never set back, so a stream serves one pass over the
    // body.
    std::size_t next_ = 0;
};

// The body cut the way the transports deliver it: one chunk per line, line feed included.
std::vector<std::string_view> lineChunks(const std::string& body) {
    // The views point into the body's own memory: the body must stay alive and unchanged for as
    // long as the chunks are used.
    std::vector<std::string_view> chunks;
    std::size_t start = 0;
    while (start < body.size()) {
        auto lf = body.find('\n', start);
        // A last line without a line feed runs to the end of the body. For example "a\n\nb" gives
        // "a\n", "\n" and "b"; an empty body gives no chunks. Since end is greater than start each
        // time round, the loop ends.
        auto end = lf == std::string::npos ? body.size() : lf + 1;
        chunks.emplace_back(body.data() + start, end - start);
        start = end;
    }
    return chunks;
}

void BM_AnthropicStreamParser(benchmark::State& state) {
    // The body and its chunks are built before the timed loop, so their cost stays out of the
    // result. The body is declared first because the chunks point into it.
    const std::string body = anthropicStream();
    const auto chunks = lineChunks(body);
    for (auto _ : state) {
        // A new parser for each pass, so that no state from the end of one stream reaches the
        // start of the next. Its construction is part of the measured time.
        AnthropicStreamParser parser;
        std::size_t items = 0;
        for (auto chunk : chunks) {
            // This parser is fed lines without their line feed, unlike the Responses and relay
            // ones below, which get the chunk as cut. A blank line becomes an empty view and is
            // still passed on. The loop variable is a copy, so the prepared chunks keep their line
            // feeds for the next pass.
            if (!chunk.empty() && chunk.back() == '\n')
                chunk.remove_suffix(1);
            items += parser.ingest(chunk).size();
        }
        // Marks the count as used, so that the compiler cannot drop the parsing that produced it.
        benchmark::DoNotOptimize(items);
    }
    // Counts the whole body for each pass, including the line feeds removed before ingest, so the
    // rate is in bytes of the stream as it was sent.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_AnthropicStreamParser)->Unit(benchmark::kMillisecond);

void BM_OpenAIResponsesStreamParser(benchmark::State& state) {
    const std::string body = responsesStream();
    const auto chunks = lineChunks(body);
    for (auto _ : state) {
        OpenAIResponsesStreamParser parser;
        std::size_t items = 0;
        // One output vector serves the whole pass: clear() keeps its capacity, and emptying it
        // before each chunk keeps the previous chunk's items out of the count.
        std::vector<StreamOutput> out;
        for (auto chunk : chunks) {
            out.clear();
            parser.ingest(chunk, out);
            items += out.size();
        }
        // Ending the stream is timed with the pass, and whatever finish() still returns is added
        // to the count.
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
            // As for Anthropic, the line feed is taken off first. This parser also needs finish()
            // after the last line, and its items are counted too.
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
        // A new stream for each pass: one that had been read to its end would give the second pass
        // nothing.
        MemoryChunkStream stream(chunks);
        // Adds up the bytes of the reply text, not the number of pieces.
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
    // One provider serves all passes. The function passed to it stands in for the network: it
    // ignores the request and answers from memory. It refers to the chunks above, which therefore
    // have to outlive the provider.
    AnthropicProvider provider(
        settings, nullptr,
        [&](const ProviderRequest&, std::stop_token) {
            StreamExchange exchange;
            exchange.response.status = 200;
            // Each request gets its own stream, starting at the first chunk and owned by the
            // exchange that is returned.
            exchange.body = std::make_unique<MemoryChunkStream>(chunks);
            return exchange;
        },
        sleeper);
    const std::vector<AgentTurn> history{{"user", "Summarise the plan."}};
    for (auto _ : state) {
        std::size_t pieces = 0;
        // The time covers the provider's whole call, from the prompt and history to the last piece
        // of text, and so more than the parsing of the stream.
        provider.produceReply("Be brief.", history,
                              [&](std::string piece) { pieces += piece.size(); }, {});
        benchmark::DoNotOptimize(pieces);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_AnthropicReplyStream)->Unit(benchmark::kMillisecond);

// The readers compared on the hot events alone: the payload of every text delta of each stream,
// read to the values the parsers take from it. Our own reader (the fixed-shape reader, and the
// tape reader it falls back to) against simdjson's on-demand reader, which needs its input copied
// into a padded buffer, and a walk of the whole text to be as strict. Debian's simdjson builds its
// on-demand reader for the compiler's target, so in a portable build it runs its scalar kernel.
enum Vendor { anthropic, responses, relay, kimi };

std::vector<std::string> hotPayloads(Vendor vendor) {
    const std::string body = vendor == anthropic   ? anthropicStream()
                             : vendor == responses ? responsesStream()
                             : vendor == relay     ? relayStream()
                                                   : kimiStream();
    // The payloads are copies, because the body they are cut from is gone when the function
    // returns.
    std::vector<std::string> payloads;
    for (auto line : lineChunks(body)) {
        // Searching backwards from position 0 can match only at the start of the line, so this
        // drops event lines and blank lines.
        if (line.rfind("data: ", 0) != 0)
            continue;
        // Takes off the six characters of `data: ` and the line feed. The second cut relies on
        // every data line ending in a line feed, which holds for all four bodies.
        line.remove_prefix(6);
        line.remove_suffix(1);
        // The test is on substrings, so Anthropic's text block start, tool input delta and
        // message_delta pass as well: 20003 payloads against 20000 for each of the others. The
        // tape and on-demand readers refuse these three by their type.
        if (line.find("delta") != std::string_view::npos ||
            line.find("\"type\":\"text\"") != std::string_view::npos ||
            line.find("\"content\":") != std::string_view::npos)
            payloads.emplace_back(line);
    }
    return payloads;
}

// The tape reader, as the parsers use it when a payload is laid out in another way.
bool readWithTape(FastJson& fast, Vendor vendor, std::string_view payload, std::string& text,
                  std::int64_t& index) {
    if (!fast.parse(payload))
        return false;
    const auto& root = fast.root();
    const FastJson::Node* value = nullptr;
    switch (vendor) {
        case anthropic: {
            const auto* delta = fast.member(root, "delta");
            // The null test on delta has to come before the comparison that dereferences it.
            if (!fast.textEquals(root, "type", "content_block_delta") || !delta ||
                !fast.textEquals(*delta, "type", "text_delta"))
                return false;
            // A missing index counts as 0 here, whereas the on-demand reader refuses the payload.
            index = fast.integer(root, "index").value_or(0);
            value = fast.text(*delta, "text");
            break;
        }
        case responses:
            if (!fast.textEquals(root, "type", "response.output_text.delta"))
                return false;
            index = fast.integer(root, "output_index").value_or(0);
            value = fast.text(root, "delta");
            break;
        case relay:
            if (!fast.textEquals(root, "type", "text"))
                return false;
            value = fast.text(root, "text");
            break;
        // Each step down is taken only if the one before it found something, so an empty choices
        // array ends in a refusal. A chunk with a usage member is refused too. The index is left
        // as it was, as it is for the relay.
        case kimi: {
            const auto* choices = fast.member(root, "choices");
            const auto* choice = choices ? fast.child(*choices, 0) : nullptr;
            const auto* delta = choice ? fast.member(*choice, "delta") : nullptr;
            if (!delta || fast.member(root, "usage"))
                return false;
            value = fast.text(*delta, "content");
            break;
        }
    }
    // Covers all four vendors: value is still null when the lookup of the text found nothing. On a
    // false return text is unchanged, though index may already have been overwritten.
    if (!value)
        return false;
    text = FastJson::decoded(*value);
    return true;
}

bool readWithShape(Vendor vendor, std::string_view payload, std::string& text,
                   std::int64_t& index) {
    // Filled by the vendor's reader and decoded only if that reader accepted the payload, so text
    // keeps its old content after a refusal.
    FastJson::Node value;
    const bool read = vendor == anthropic ? providers::readAnthropicTextDelta(payload, index, value)
                      : vendor == responses
                          ? providers::readResponsesTextDelta(payload, index, value)
                      : vendor == relay ? providers::readRelayText(payload, value)
                                        : providers::readChatContentChunk(payload, index, value);
    if (read)
        text = FastJson::decoded(value);
    return read;
}

namespace ondemand = simdjson::ondemand;

// On demand reads only what it is asked for: to refuse what the other readers refuse, every value
// has to be walked once and the end of the text checked.
bool walkWholly(ondemand::value value, int depth) {
    ondemand::json_type type;
    // In simdjson, get() returns an error code, so a true condition means failure here and below.
    // The outermost value has depth 0, so 17 nested levels are accepted and the next is refused,
    // which bounds the recursion.
    if (depth > 16 || value.type().get(type))
        return false;
    switch (type) {
        case ondemand::json_type::object: {
            ondemand::object object;
            if (value.get_object().get(object))
                return false;
            for (auto member : object) {
                ondemand::field field;
                std::string_view key;
                // The order matters: the key is unescaped before the value is walked, because
                // on-demand reading only moves forward. Asking for the unescaped key also checks
                // its escapes.
                if (std::move(member).get(field) || field.unescaped_key().get(key) ||
                    !walkWholly(field.value(), depth + 1))
                    return false;
            }
            return true;
        }
        case ondemand::json_type::array: {
            ondemand::array array;
            if (value.get_array().get(array))
                return false;
            // An error in the array's own syntax arrives as an element whose get() fails, so
            // broken separators are refused here too.
            for (auto element : array) {
                ondemand::value item;
                if (std::move(element).get(item) || !walkWholly(item, depth + 1))
                    return false;
            }
            return true;
        }
        // The text is thrown away: it is fetched because that is what makes simdjson check the
        // string. Numbers and booleans below are read for the same reason.
        case ondemand::json_type::string: {
            std::string_view text;
            return !value.get_string().get(text);
        }
        case ondemand::json_type::number: {
            ondemand::number number;
            return !value.get_number().get(number);
        }
        case ondemand::json_type::boolean: {
            bool flag;
            return !value.get_bool().get(flag);
        }
        case ondemand::json_type::null:
            return value.is_null();
    }
    return false;
}

bool readWithOnDemand(ondemand::parser& parser, std::string& padded, Vendor vendor,
                      std::string_view payload, std::string& text, std::int64_t& index,
                      bool strict) {
    // The padding must be reserved before the view is made, since reserve() may move the text. The
    // string is shared by all payloads, so once it has grown enough, neither call allocates.
    padded.assign(payload);
    padded.reserve(payload.size() + simdjson::SIMDJSON_PADDING);
    ondemand::document doc;
    if (parser
            .iterate(simdjson::padded_string_view(padded.data(), padded.size(), padded.capacity()))
            .get(doc))
        return false;
    // After the walk, current_location() reports OUT_OF_BOUNDS only if nothing follows the value.
    // For `{"a":1} x` the walk succeeds, but the location is that of the x, so the payload is
    // refused.
    if (strict) {
        ondemand::value whole;
        const char* end;
        if (doc.get_value().get(whole) || !walkWholly(whole, 0) ||
            doc.current_location().get(end) != simdjson::OUT_OF_BOUNDS)
            return false;
        // The walk has used up the document. Without going back to its start, the fields below
        // could not be read.
        doc.rewind();
    }
    ondemand::object root;
    if (doc.get_object().get(root))
        return false;
    std::string_view type, value;
    switch (vendor) {
        case anthropic: {
            ondemand::object delta;
            std::string_view deltaType;
            // The conditions run from left to right, so type is compared only after it has been
            // read. The fields are asked for in the order the stream writes them, which lets each
            // lookup go on from where the last one stopped.
            if (root["type"].get_string().get(type) || type != "content_block_delta" ||
                root["index"].get_int64().get(index) || root["delta"].get_object().get(delta) ||
                delta["type"].get_string().get(deltaType) || deltaType != "text_delta" ||
                delta["text"].get_string().get(value))
                return false;
            break;
        }
        case responses:
            if (root["type"].get_string().get(type) || type != "response.output_text.delta" ||
                root["output_index"].get_int64().get(index) ||
                root["delta"].get_string().get(value))
                return false;
            break;
        case relay:
            if (root["type"].get_string().get(type) || type != "text" ||
                root["text"].get_string().get(value))
                return false;
            break;
        case kimi: {
            ondemand::array choices;
            ondemand::object choice;
            // An error at any step of the chained lookups is carried along to the last get(), so
            // one test covers a missing delta and a missing content. An empty choices array
            // already fails at position 0.
            if (root["choices"].get_array().get(choices) ||
                choices.at(0).get_object().get(choice) ||
                choice["delta"]["content"].get_string().get(value))
                return false;
            break;
        }
    }
    // The value is a view into the parser's buffer, which the next payload overwrites, so the text
    // is copied out.
    text.assign(value);
    return true;
}

void BM_HotEventReader(benchmark::State& state) {
    // The first argument picks the vendor, the second the reader: 0 fixed shape, 1 tape, 2 on
    // demand, 3 on demand with the strict walk.
    const auto vendor = static_cast<Vendor>(state.range(0));
    const auto reader = state.range(1);
    const auto payloads = hotPayloads(vendor);
    // Counts the payloads alone, without `data: ` and line feeds, so the rate is not on the same
    // basis as that of the whole-stream benchmarks above.
    std::size_t bytes = 0;
    for (const auto& p : payloads)
        bytes += p.size();
    // The readers and buffers are kept across payloads and passes, so that the memory they hold on
    // to is reused and the result shows reading more than allocating.
    FastJson fast;
    ondemand::parser parser;
    std::string padded, text;
    for (auto _ : state) {
        std::size_t read = 0;
        std::int64_t index = 0;
        for (const auto& payload : payloads) {
            const bool ok = reader == 0   ? readWithShape(vendor, payload, text, index)
                            : reader == 1 ? readWithTape(fast, vendor, payload, text, index)
                                          : readWithOnDemand(parser, padded, vendor, payload, text,
                                                             index, reader == 3);
            // Adds the length of the decoded text; a refused payload adds nothing.
            read += ok ? text.size() : 0;
        }
        // A reader that refused everything would look very fast, so such a pass is reported as an
        // error. Single refusals go unnoticed.
        if (read == 0)
            state.SkipWithError("nothing read");
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * payloads.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    // Both lists are indexed by the arguments: the vendors follow the order of the enum, the
    // readers the numbers tested in the loop. A new vendor or reader needs an entry here and in
    // the registration below.
    static const char* vendors[] = {"anthropic", "responses", "relay", "kimi"};
    static const char* readers[] = {"fixed shape", "tape", "on-demand, asked fields only",
                                    "on-demand, whole text checked"};
    state.SetLabel(std::string(vendors[vendor]) + " / " + readers[reader]);
}
// Registers every vendor with every reader, 4 × 4 = 16 benchmarks.
BENCHMARK(BM_HotEventReader)
    ->ArgsProduct({{anthropic, responses, relay, kimi}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
