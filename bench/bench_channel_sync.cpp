// Channel sync's hot paths: merging one page of 500 server messages into a channel of 10,000
// (aim under 5 ms), through the pure merge and through the store's merge of remote messages; and
// decoding a channel snapshot of 10,000 messages, within twice simdjson's parse of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <simdjson.h>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/services/auth/auth_configuration.h"
#include "core/services/channel_sync/storage_snapshot_sync.h"
#include "core/stores/workspace/workspace_store.h"

namespace {

using namespace velnor;

const Timestamp kWhen = timestampFromMillis(1'780'000'000'000);

// Numbers the messages from `offset` and spaces them one millisecond apart, so a higher number is
// also a later time: offset 10,000 starts at "Message 10000", ten seconds after kWhen. Ids are
// random, so calling this twice with the same offset gives different messages; an overlap has to
// be made by copying.
std::vector<WorkspaceMessage> messages(const Uuid& channel, int count, int offset) {
    std::vector<WorkspaceMessage> list;
    list.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        WorkspaceMessage m;
        m.id = Uuid::random();
        m.channelID = channel;
        m.author = WorkspaceMember{Uuid::random(), "Ada", "Member"};
        m.text = "Message " + std::to_string(offset + i) +
                 ": the release checklist is done, the build is green and the notes are written.";
        m.timestamp = kWhen + std::chrono::milliseconds(offset + i);
        list.push_back(std::move(m));
    }
    return list;
}

void BM_MergePage(benchmark::State& state) {
    const auto channel = Uuid::random();
    const auto local = messages(channel, 10'000, 0);
    // Half the page is new, half overlaps the newest messages held.
    auto page = messages(channel, 250, 10'000);
    // Copies numbers 9,750 to 9,999 with their ids, which is what makes them duplicates. They
    // follow the new messages 10,000 to 10,249, so the page of 500 is not in time order.
    for (int i = 0; i < 250; ++i)
        page.push_back(local[static_cast<std::size_t>(9'750 + i)]);
    // The merged list is thrown away, so each pass starts from the same 10,000 messages.
    for (auto _ : state)
        benchmark::DoNotOptimize(ChannelSyncMerge::merge(local, page));
}
BENCHMARK(BM_MergePage)->Unit(benchmark::kMillisecond);

void BM_StoreMergeRemoteMessages(benchmark::State& state) {
    // The executor and the date provider are declared ahead of the store that is given them, so
    // they are destroyed after it.
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates(kWhen);
    static const EnvironmentPolicy policy = EnvironmentPolicy::resolve(
        AuthBuildFlavor::internalQA, {{"VELNOR_QA_RUN_ID", "bench"}}, true);
    const auto store = WorkspaceStore::create(
        {.stateRepository = std::make_shared<InMemoryWorkspaceStateRepository>(std::nullopt),
         .executor = executor,
         .dateProvider = dates,
         .environmentPolicy = policy,
         .initialSurface = WorkspaceSurface::workspace,
         .toastDuration = WorkspaceStore::kToastDuration,
         .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
         .clock = executor.clock()});
    const auto channel = store->addChannel("benchmarks").id;
    store->mergeRemoteMessages(messages(channel, 10'000, 0), channel);
    // Each page starts where the last one ended, 10,000 to 10,499 and then 10,500 to 10,999, so
    // its messages are all new and later than those sent before.
    int offset = 10'000;
    for (auto _ : state) {
        // Making 500 ids and texts is kept off the clock; only the merge is timed.
        state.PauseTiming();
        auto page = messages(channel, 500, offset);
        offset += 500;
        state.ResumeTiming();
        store->mergeRemoteMessages(std::move(page), channel);
    }
    state.counters["held_after"] = static_cast<double>(store->messages(channel).size());
}
// The passes share one channel, so the count is fixed: 20 pages of 500 send 10,000 more messages.
// A count chosen by the library would make the channel's size depend on the machine's speed.
BENCHMARK(BM_StoreMergeRemoteMessages)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_DecodeSnapshot(benchmark::State& state) {
    const auto text = encodeWorkspaceMessages(messages(Uuid::random(), 10'000, 0));
    for (auto _ : state) {
        const auto decoded = decodeChannelSnapshot(text);
        // A wrong count stops the run, since a decode that lost records would give a time for less
        // work.
        if (decoded.size() != 10'000)
            std::abort();
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_DecodeSnapshot)->Unit(benchmark::kMillisecond);

// The floor under the snapshot decode: simdjson's parse of the same bytes, records not read.
void BM_ParseSnapshotWithSimdjsonDom(benchmark::State& state) {
    const auto text = encodeWorkspaceMessages(messages(Uuid::random(), 10'000, 0));
    // Kept outside the loop so that its buffers are reused from pass to pass. The root element
    // points into the parser's memory and holds only until the next parse.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(text).get(root))
            std::abort();
        benchmark::DoNotOptimize(root);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseSnapshotWithSimdjsonDom)->Unit(benchmark::kMillisecond);

}  // namespace
