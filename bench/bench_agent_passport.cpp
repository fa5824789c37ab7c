// The agent passport's figures for an agent with 500 runs in the ledger, in a workspace of 1,000
// members: the first read (what the passport's and the profile card's first frame wait for; aim
// well under 50 ms), a read with nothing changed (must compute nothing: the counter is reported),
// and the skill rows, which the page computes once per change.
#include <benchmark/benchmark.h>

#include "core/agents/agent_org_catalog.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/stores/workspace/agent_statistics.h"
#include "core/stores/workspace/workspace_store.h"

namespace {

using namespace velnor;

const Timestamp kNow = timestampFromMillis(1'780'000'000'000);

struct Workspace {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{kNow};
    std::shared_ptr<WorkspaceStore> store;
    WorkspaceMember agent;

    Workspace() {
        store = WorkspaceStore::create(
            {.stateRepository = std::make_shared<InMemoryWorkspaceStateRepository>(),
             .executor = executor,
             .dateProvider = dates,
             .environmentPolicy = {RuntimeDataMode::qaFixtures("bench"), true},
             .clock = executor.clock()});
        agent = AgentOrgCatalog::workspaceMember(AgentOrgCatalog::departments().front().lead);
        std::vector<WorkspaceMember> members{agent};
        for (int i = 0; i < 999; ++i) {
            WorkspaceMember m;
            m.id = Uuid::random();
            m.name = "Member " + std::to_string(i);
            m.isAgent = i % 10 == 0;
            members.push_back(std::move(m));
        }
        store->addMembers(members);
        AgentUsageLedger ledger;
        for (int i = 0; i < 500; ++i)
            ledger.upsert(AgentRunRecord(Uuid::random(), agent.name, std::nullopt, "launch",
                                         kNow - std::chrono::hours(i * 5), 30 + i, 400 + i, 100,
                                         AgentRunRecord::Status::completed));
        store->setAgentUsageLedger(std::move(ledger));
    }
};

void BM_FirstStatsRead(benchmark::State& state) {
    Workspace w;
    for (auto _ : state) {
        AgentStatistics statistics(w.store);
        benchmark::DoNotOptimize(statistics.stats(w.agent).tokenEstimate);
    }
}
BENCHMARK(BM_FirstStatsRead)->Unit(benchmark::kMillisecond);

void BM_UnchangedStatsRead(benchmark::State& state) {
    Workspace w;
    AgentStatistics statistics(w.store);
    statistics.stats(w.agent);
    const auto before = statistics.recomputations();
    for (auto _ : state)
        benchmark::DoNotOptimize(statistics.stats(w.agent).sessionCount);
    state.counters["recomputations"] = static_cast<double>(statistics.recomputations() - before);
}
BENCHMARK(BM_UnchangedStatsRead);

void BM_SkillRows(benchmark::State& state) {
    Workspace w;
    AgentStatistics statistics(w.store);
    for (auto _ : state)
        benchmark::DoNotOptimize(statistics.skillRows(w.agent, false).size());
}
BENCHMARK(BM_SkillRows)->Unit(benchmark::kMicrosecond);

}  // namespace
