// The channel sidebar over a large workspace: channels in 20 spaces, ten messages per channel,
// every tenth channel a direct conversation and every fifth a sub-channel. Measured: the sidebar
// tree under each filter and under a search text (100 to 50,000 channels; aim under 2 ms at
// 1,000), and the user's channel actions with everything they leave for the main thread (the
// coalesced user-state entry, the save handed to the writer and the writer's reports as they
// come): selecting a channel of another space with the projections the conversation pane reads,
// pinning and archiving (aim under 2 ms at 1,000 channels), and a bulk of k pins or archives,
// which should cost in proportion to k, not to k times the channels.
//
// The actions stop at the record's limits: 1,000 channels hold 10,000 messages, the most custom
// channels and messages the saved record holds; past them every save is refused, and a bench
// there would time a store that saves nothing. BM_ActionAtTheRecordLimits takes each action's
// save to the disk and its report back before the next, and stops if a save is not taken.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string_view>

#include <unicode/locid.h>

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

// The same keystrokes for a Turkish user: names that may fold otherwise under the Turkish case
// rules (every tenth here, a "Café partner" conversation) are folded for each search.
void BM_SidebarSearchKeystrokeTurkish(benchmark::State& state) {
    const icu::Locale saved = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("tr_TR"), status);
    Workspace workspace(static_cast<int>(state.range(0)));
    const std::string texts[] = {"caf", "cafe", "cafe ", "cafe p"};
    std::size_t i = 0;
    for (auto _ : state) {
        workspace.store->setSearchText(texts[i++ % 4]);
        auto tree = workspace.store->sidebarChannelTree();
        benchmark::DoNotOptimize(tree);
    }
    icu::Locale::setDefault(saved, status);
}
BENCHMARK(BM_SidebarSearchKeystrokeTurkish)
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
BENCHMARK(BM_SelectChannel)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One pin or unpin of a channel, with what the main thread does after it.
void BM_TogglePin(benchmark::State& state) {
    Workspace workspace(static_cast<int>(state.range(0)));
    const auto target = workspace.channelIDs[workspace.channelIDs.size() / 2 + 1];
    for (auto _ : state) {
        workspace.store->togglePin(target);
        workspace.executor.runUntilIdle();
    }
}
BENCHMARK(BM_TogglePin)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_ArchiveAndRestore)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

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
    ->ArgsProduct({{1000}, {10, 100, 1000}})
    ->Unit(benchmark::kMillisecond);

// At the record's limits (1,000 channels, 10,000 messages), one action an iteration with its
// save written and its report handled before the next: 0 selects a channel of another space, 1
// pins or unpins one, 2 archives one and restores it. The wait for the writer is not timed; what
// the main thread does with the report is.
void BM_ActionAtTheRecordLimits(benchmark::State& state) {
    Workspace workspace(1000);
    const auto& store = workspace.store;
    const auto saved = [&] {
        state.PauseTiming();
        store->flushPersistence();
        state.ResumeTiming();
        workspace.executor.runUntilIdle();
        return !store->state().hasUnsavedChanges && !store->state().persistenceFailure;
    };
    // The record the fixture's last save wrote holds every channel and message.
    store->flushPersistence();
    workspace.executor.runUntilIdle();
    const auto bytes = workspace.repository->loadState();
    if (!bytes)
        std::abort();
    const auto record = decodePersistedWorkspaceState(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (record.customChannels.size() != PersistedWorkspaceStateValidator::kMaxCustomChannels ||
        record.userMessages.size() != PersistedWorkspaceStateValidator::kMaxUserMessages)
        std::abort();
    const auto& ids = workspace.channelIDs;
    const Uuid targets[] = {ids[1], ids[ids.size() - 2]};
    const auto target = ids[ids.size() / 2 + 1];
    const auto kind = state.range(0);
    state.SetLabel(kind == 0 ? "select" : kind == 1 ? "pin" : "archive and restore");
    std::size_t i = 0;
    for (auto _ : state) {
        bool written = true;
        if (kind == 0) {
            store->openChannel(targets[i++ % 2]);
            workspace.executor.runUntilIdle();
            written = saved();
        } else if (kind == 1) {
            store->togglePin(target);
            workspace.executor.runUntilIdle();
            written = saved();
        } else {
            store->archiveChannel(target);
            workspace.executor.runUntilIdle();
            written = saved();
            store->unarchiveChannel(target);
            workspace.executor.runUntilIdle();
            written = saved() && written;
        }
        if (!written)
            std::abort();
    }
}
BENCHMARK(BM_ActionAtTheRecordLimits)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
