// Committing a task to the local board of 100, 1,000 and 9,000 tasks: the whole main-thread part
// of the commit, its save included (validation of the record; its encoding and the disk run on
// the writer's thread, outside the measurement). Aim under 16 ms on a full board; reports how the
// commit grows with the board.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/services/auth/auth_configuration.h"
#include "core/stores/workspace/workspace_store.h"

namespace {

using namespace velnor;

const Timestamp kWhen = timestampFromMillis(1'780'000'000'000);
const Uuid kBoard = Uuid::fromLiteral("B0A4D000-0000-4000-8000-000000000001");
// The count is fixed because each commit leaves its task on the board: a run that starts at 100
// tasks ends at 600, one that starts at 9,000 ends at 9,500.
constexpr int kCommits = 500;

// Encodes a saved state holding one channel and one column, so the store starts with a full board
// instead of building it by commits. The channel id and the column id "backlog" must match the
// destination of the attempts below.
std::string recordWith(int tasks) {
    PersistedWorkspaceState s;
    s.driveDisplayPath = "Google Drive";
    s.customChannels.emplace_back(kBoard, "Board", WorkspaceChannel::Kind::channel, kWhen, kWhen, 0,
                                  3, false, true, true);
    IssueColumn backlog{"backlog", "Backlog", {}};
    for (int i = 0; i < tasks; ++i)
        backlog.tasks.push_back({"task_" + std::to_string(i), "Review the release notes",
                                 IssueTask::Priority::medium, "May 28",
                                 WorkspaceMember::AvatarStyle::neutral});
    // The saved state keeps its columns as JSON, so the column is converted first; emplace() then
    // creates the optional list it is pushed into.
    OrderedJson column;
    to_json(column, backlog);
    s.issueBoardColumns.emplace().push_back(std::move(column));
    return encodePersistedWorkspaceState(s);
}

void BM_CommitLocalTask(benchmark::State& state) {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates(kWhen);
    const auto text = recordWith(static_cast<int>(state.range(0)));
    // Static, so the policy is resolved once and shared by the runs of all three sizes.
    static const EnvironmentPolicy policy = EnvironmentPolicy::resolve(
        AuthBuildFlavor::internalQA, {{"VELNOR_QA_RUN_ID", "bench"}}, true);
    const auto store = WorkspaceStore::create(
        {.stateRepository =
             std::make_shared<InMemoryWorkspaceStateRepository>(Bytes(text.begin(), text.end())),
         .executor = executor,
         .dateProvider = dates,
         .environmentPolicy = policy,
         .initialSurface = WorkspaceSurface::workspace,
         .toastDuration = WorkspaceStore::kToastDuration,
         .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
         .clock = executor.clock()});
    // One tenant serves the mount, the attempt's workspace id and the commit call, so the three
    // agree.
    const SecondaryNavigationTenant tenant{TenantID<WorkspaceScope>(Uuid::random()), 1};
    store->mountTenantPresentation(tenant);
    const auto valid = AgentExecutionValidityGate::alwaysValid();
    int n = 0;
    for (auto _ : state) {
        // The counter gives every attempt its own key, though the drafts are otherwise identical.
        const WorkspaceTaskCreateAttempt attempt{
            {"Draft the launch checklist", std::nullopt, std::nullopt, std::nullopt},
            {tenant.workspaceID, kBoard, "backlog"},
            {"key-" + std::to_string(n++)}};
        // A commit that is not accepted ends the process, so the timings never average in
        // refusals.
        if (store->commitLocalWorkspaceTask(attempt, tenant, valid).kind !=
            LocalWorkspaceTaskCommit::Kind::committed)
            std::abort();
        // Work queued by the commit is drained while the clock is stopped; left alone, it would
        // pile up and could run inside a later measurement.
        state.PauseTiming();
        store->flushPersistence();
        executor.runUntilIdle();
        state.ResumeTiming();
    }
    // The starting size, not the size after the commits.
    state.counters["tasks"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CommitLocalTask)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(9000)
    ->Iterations(kCommits)
    ->Unit(benchmark::kMillisecond);

}  // namespace
