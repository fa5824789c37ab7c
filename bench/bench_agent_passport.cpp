// The agent passport's figures for an agent with 500 runs in the ledger, in a workspace of 1,000
// members: the passport's and the profile card's first frame after they are asked for (goal: under
// 50 ms each, view model and real scene), the first statistics read they wait for, a read with
// nothing changed (must compute nothing: the counter is reported), and the skill rows, which the
// page computes once per change.
// The core headers first, before Qt defines its keywords.
#include "core/agents/agent_org_catalog.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/stores/workspace/agent_statistics.h"
#include "core/stores/workspace/workspace_passport_store.h"
#include "core/stores/workspace/workspace_store.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>

#include "bench/offscreen_views.h"
#include "bench/view_scene.h"
#include "workspace/viewmodels/passport/agent_passport_view_model.h"
#include "workspace/viewmodels/passport/agent_profile_overlay_view_model.h"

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
             .initialSurface = WorkspaceSurface::workspace,
             .toastDuration = WorkspaceStore::kToastDuration,
             .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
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

using Clock = std::chrono::steady_clock;

// The feature folder's views in an offscreen window.
struct Scene : bench_views::ViewScene {
    Scene() : ViewScene(QStringLiteral("passport"), {1200, 900}) {}
};

// From the agent being presented to the first drawn frame, its statistics read afresh each time.
void BM_PassportToFirstFrame(benchmark::State& state) {
    bench_views::application();
    Workspace w;
    Scene scene;
    for (auto _ : state) {
        scene.clear();
        w.store->setPresentedPassportAgent(std::nullopt);
        const auto start = Clock::now();
        AgentPassportViewModel passport({.store = WorkspacePassportStore::over(w.store),
                                         .statistics = std::make_shared<AgentStatistics>(w.store),
                                         .initialTab = {},
                                         .connectorMounted = [] { return false; },
                                         .reduceMotion = [] { return true; }});
        w.store->setPresentedPassportAgent(w.agent);
        scene.show("AgentPassportView.qml", &passport);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        scene.clear();
    }
}
BENCHMARK(BM_PassportToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ProfileCardToFirstFrame(benchmark::State& state) {
    bench_views::application();
    Workspace w;
    Scene scene;
    for (auto _ : state) {
        scene.clear();
        w.store->setPresentedAgentProfile(std::nullopt);
        const auto start = Clock::now();
        AgentProfileOverlayViewModel card(WorkspacePassportStore::over(w.store), nullptr,
                                          std::make_shared<AgentStatistics>(w.store));
        w.store->setPresentedAgentProfile(w.agent);
        scene.show("AgentProfileOverlay.qml", &card);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        scene.clear();
    }
}
BENCHMARK(BM_ProfileCardToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
