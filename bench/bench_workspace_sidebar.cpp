// The channel sidebar over a large workspace: 100 to 50,000 channels in 20 spaces, ten messages
// per channel (500,000 at the largest size), every tenth channel a direct conversation
// and every fifth a sub-channel. Measured: the sidebar tree under each filter and under a search
// text (aim under 2 ms at 1,000 channels), and the user's channel actions with everything they
// leave for the main thread (the coalesced user-state entry and the save handed to the writer):
// selecting a channel of another space with the projections the conversation pane reads, pinning
// and archiving (aim under 2 ms at 1,000 channels and under 5 ms at 10,000 and 50,000), and a bulk
// of k pins or archives, which should cost in proportion to k, not to k times the channels.
// The sizes past 10,000 show whether an action's cost grows with the channels it does not change.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/stores/workspace/workspace_store.h"
#include "large_workspace_fixture.h"

namespace {

using namespace velnor;

using Workspace = bench::LargeWorkspace;

void BM_SidebarTree(benchmark::State& state) {
    Workspace workspace(static_cast<int>(state.range(0)));
    const auto filter = kAllSidebarFilters[static_cast<std::size_t>(state.range(1))];
    workspace.store->setSidebarFilter(filter);
    state.SetLabel(title(filter));
    std::size_t rows = 0;
    for (auto _ : state) {
        auto tree = workspace.store->sidebarChannelTree();
        rows = tree.size();
        benchmark::DoNotOptimize(tree);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SidebarTree)
    ->ArgsProduct({{100, 1000, 10000, 20000, 50000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMicrosecond);

// One keystroke: the search text changes and the tree is built again.
void BM_SidebarSearchKeystroke(benchmark::State& state) {
    Workspace workspace(static_cast<int>(state.range(0)));
    const std::string texts[] = {"caf", "cafe", "cafe ", "cafe p"};
    std::size_t i = 0;
    for (auto _ : state) {
        workspace.store->setSearchText(texts[i++ % 4]);
        auto tree = workspace.store->sidebarChannelTree();
        benchmark::DoNotOptimize(tree);
    }
}
BENCHMARK(BM_SidebarSearchKeystroke)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Unit(benchmark::kMicrosecond);

// Opening a channel of another space, then what the pane and its header read.
void BM_SelectChannel(benchmark::State& state) {
    Workspace workspace(static_cast<int>(state.range(0)));
    const auto& ids = workspace.channelIDs;
    const Uuid targets[] = {ids[1], ids[ids.size() - 2]};
    std::size_t i = 0;
    for (auto _ : state) {
        workspace.store->openChannel(targets[i++ % 2]);
        workspace.executor.runUntilIdle();
        auto messages = workspace.store->selectedMessages();
        auto members = workspace.store->activeHeaderMembers();
        auto title = workspace.store->headerTitle();
        auto summary = workspace.store->selectedChannelShareSummary();
        auto tree = workspace.store->sidebarChannelTree();
        if (messages.empty())
            std::abort();
        benchmark::DoNotOptimize(members);
        benchmark::DoNotOptimize(title);
        benchmark::DoNotOptimize(summary);
        benchmark::DoNotOptimize(tree);
    }
}
BENCHMARK(BM_SelectChannel)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond);

// One pin or unpin of a channel, with what the main thread does after it.
void BM_TogglePin(benchmark::State& state) {
    Workspace workspace(static_cast<int>(state.range(0)));
    const auto target = workspace.channelIDs[workspace.channelIDs.size() / 2 + 1];
    for (auto _ : state) {
        workspace.store->togglePin(target);
        workspace.executor.runUntilIdle();
    }
}
BENCHMARK(BM_TogglePin)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond);

// Archiving a channel and restoring it: two actions an iteration.
void BM_ArchiveAndRestore(benchmark::State& state) {
    Workspace workspace(static_cast<int>(state.range(0)));
    const auto target = workspace.channelIDs[workspace.channelIDs.size() / 2 + 1];
    for (auto _ : state) {
        workspace.store->archiveChannel(target);
        workspace.executor.runUntilIdle();
        workspace.store->unarchiveChannel(target);
        workspace.executor.runUntilIdle();
    }
}
BENCHMARK(BM_ArchiveAndRestore)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond);

// k pins, then k archives of the same channels, in one turn of the main thread (a multi-select
// action): the time per action should stay flat in k and in the channels.
void BM_BulkPinAndArchive(benchmark::State& state) {
    Workspace workspace(static_cast<int>(state.range(0)));
    const auto k = static_cast<std::size_t>(state.range(1));
    std::vector<Uuid> targets;
    // Steps of 7 reach distinct channels (7 is prime to both sizes): pinned, archived or neither.
    for (std::size_t i = 1; targets.size() < k; i += 7)
        targets.push_back(workspace.channelIDs[i % workspace.channelIDs.size()]);
    for (auto _ : state) {
        for (const auto& id : targets)
            workspace.store->togglePin(id);
        for (const auto& id : targets)
            workspace.store->archiveChannel(id);
        workspace.executor.runUntilIdle();
        state.PauseTiming();
        for (const auto& id : targets)
            workspace.store->unarchiveChannel(id);
        workspace.executor.runUntilIdle();
        state.ResumeTiming();
    }
    state.counters["us_per_action"] = benchmark::Counter(
        static_cast<double>(2 * k) * 1e-6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BulkPinAndArchive)
    ->ArgsProduct({{1000, 10000}, {10, 100, 1000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
