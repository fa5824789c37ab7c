// JSON encoding and decoding of a channel's worth of messages, as the persisted workspace state
// and channel snapshots do it: 10,000 messages, some with mentions, reactions, attachments and
// authorisation cards.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <simdjson.h>

#include "channel_messages_fixture.h"
#include "core/models/workspace_message.h"

namespace velnor {
namespace {

using bench::makeMessages;

constexpr std::size_t kCount = 10'000;

// The stored form: records straight to JSON text and back.
void BM_EncodeMessagesToText(benchmark::State& state) {
    const auto messages = makeMessages(kCount);
    for (auto _ : state) {
        std::string text = encodeWorkspaceMessages(messages);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}
BENCHMARK(BM_EncodeMessagesToText)->Unit(benchmark::kMillisecond);

void BM_DecodeMessagesFromText(benchmark::State& state) {
    const std::string text = encodeWorkspaceMessages(makeMessages(kCount));
    state.counters["bytes"] = static_cast<double>(text.size());
    for (auto _ : state) {
        auto decoded = decodeWorkspaceMessages(text);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}
BENCHMARK(BM_DecodeMessagesFromText)->Unit(benchmark::kMillisecond);

// The floor under the decode: simdjson's parse alone, records not read.
void BM_ParseMessagesWithSimdjsonDom(benchmark::State& state) {
    const std::string text = encodeWorkspaceMessages(makeMessages(kCount));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(text).get(root))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}
BENCHMARK(BM_ParseMessagesWithSimdjsonDom)->Unit(benchmark::kMillisecond);

// For comparison: the same through a general JSON document, the path of records embedded in
// larger documents.
void BM_EncodeMessagesThroughDocument(benchmark::State& state) {
    const auto messages = makeMessages(kCount);
    for (auto _ : state) {
        std::string text = Json(messages).dump();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_EncodeMessagesThroughDocument)->Unit(benchmark::kMillisecond);

void BM_DecodeMessagesThroughDocument(benchmark::State& state) {
    const std::string text = encodeWorkspaceMessages(makeMessages(kCount));
    for (auto _ : state) {
        auto decoded = parseJson(text).get<std::vector<WorkspaceMessage>>();
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_DecodeMessagesThroughDocument)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velnor
