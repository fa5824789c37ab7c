// The global search overlay over a large workspace: 100, 1,000 or 10,000 channels in 20 spaces and
// ten messages each (up to 100,000), every tenth channel a direct conversation. Measured: one query over
// every channel the person may view and all their messages, from the typed text to the laid-out
// rows of the overlay (aim: under 16 ms at 100,000 messages, growing linearly or better), and the marks and excerpt of one row.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/stores/workspace/workspace_search.h"
#include "core/stores/workspace/workspace_store.h"
#include "large_workspace_fixture.h"

namespace {

using namespace velnor;

using Workspace = bench::LargeWorkspace;

void BM_SearchOverlayQuery(benchmark::State& state) {
    Workspace workspace(static_cast<int>(state.range(0)));
    // A query found in many messages, one found in a few names, one found nowhere.
    const std::string queries[] = {"message 7", "caf\u00e9 partner 19", "zzzz"};
    const auto& query = queries[static_cast<std::size_t>(state.range(1))];
    state.SetLabel(query);
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto results = workspace_search::search(*workspace.store, query, true);
        const auto layout =
            workspace_search::layout(results, workspace_search::Scope::all, false, false);
        rows = layout.rows.size();
        benchmark::DoNotOptimize(layout);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SearchOverlayQuery)
    ->ArgsProduct({{100, 1000, 10000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

void BM_SearchRowTexts(benchmark::State& state) {
    const std::string text =
        "We moved the caf\u00e9 review to Thursday; the CAFE budget and the cafe menu are in the "
        "shared folder, and the caf\u00e9 partner signs on Friday.";
    for (auto _ : state) {
        auto marks = workspace_search::highlights(text, "cafe");
        auto excerpt = workspace_search::snippet(text, "cafe", 58);
        benchmark::DoNotOptimize(marks);
        benchmark::DoNotOptimize(excerpt);
    }
}
BENCHMARK(BM_SearchRowTexts)->Unit(benchmark::kMicrosecond);

}  // namespace
