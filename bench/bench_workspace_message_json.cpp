// JSON encoding and decoding of a channel's worth of messages, as the persisted workspace state
// and channel snapshots do it: 10,000 messages, some with mentions, reactions, attachments and
// authorisation cards.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

// The decode against that floor in pairs: each iteration decodes (and frees) the list, then
// parses the same bytes with simdjson, each timed on its own. Load on a shared machine falls on
// both halves of a pair alike, where the two benchmarks above, run at different moments, drift
// apart; the median of the pairs' ratios is the figure to compare with the goal.
void BM_DecodeAgainstSimdjsonDom(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::string text = encodeWorkspaceMessages(makeMessages(kCount));
    simdjson::dom::parser parser;
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto start = Clock::now();
        {
            auto decoded = decodeWorkspaceMessages(text);
            benchmark::DoNotOptimize(decoded);
        }
        const auto decodedAt = Clock::now();
        simdjson::dom::element root;
        if (parser.parse(text).get(root))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
        const auto parsedAt = Clock::now();
        ratios.push_back(std::chrono::duration<double>(decodedAt - start).count() /
                         std::chrono::duration<double>(parsedAt - decodedAt).count());
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_median"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    state.counters["ratio_p90"] = ratios.empty() ? 0 : ratios[ratios.size() * 9 / 10];
}
BENCHMARK(BM_DecodeAgainstSimdjsonDom)->Unit(benchmark::kMillisecond);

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
