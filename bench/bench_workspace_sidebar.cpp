// The channel sidebar over a large workspace: 100 or 1,000 channels in 20 spaces, ten messages per
// channel (10,000 at the larger size), every tenth channel a direct conversation and every fifth a
// sub-channel. Measured: the sidebar tree under each filter and under a search text (aim under
// 2 ms at 1,000 channels), and selecting a channel of another space with the projections the
// conversation pane reads (aim under 5 ms). Both should grow linearly or better.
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
BENCHMARK(BM_SidebarTree)->ArgsProduct({{100, 1000}, {0, 1, 2, 3}})->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_SidebarSearchKeystroke)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Opening a channel of another space, then what the pane and its header read.
void BM_SelectChannel(benchmark::State& state) {
    Workspace workspace(static_cast<int>(state.range(0)));
    const auto& ids = workspace.channelIDs;
    const Uuid targets[] = {ids[1], ids[ids.size() - 2]};
    std::size_t i = 0;
    for (auto _ : state) {
        workspace.store->openChannel(targets[i++ % 2]);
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
BENCHMARK(BM_SelectChannel)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
