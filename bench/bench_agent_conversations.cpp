// The agent-side hot paths: parsing and resolving a UI-description program of 250,000 tokens,
// ordinary and adversarial (aim under 100 ms); building the installation directory for 363 agent
// members against 200 records (aim under 1 ms); the events of one day among 1,000 (aim under
// 1 ms); and a task created through the store's task service onto a board that it fills to its
// 10,000 tasks, its save included (aim under 16 ms; the writer's encoding and the disk run
// outside the measurement).
#include <benchmark/benchmark.h>

#include "core/agents/first_party_agent_catalog.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/services/auth/auth_configuration.h"
#include "core/services/ui_description/ui_description_resolver.h"
#include "core/stores/workspace/mounted_agent_installation_directory.h"
#include "core/stores/workspace/workspace_calendar.h"
#include "core/stores/workspace/workspace_store.h"

namespace {

using namespace velnor;

// Breadth without depth: one list of sibling calls. The opening takes 14 characters and each call
// 38, so the loop stops after 26,316 calls, at 1,000,022 characters.
std::string wideProgram() {
    std::string source = "root = Stack([";
    while (source.size() < 1'000'000)
        source += "Text('hello', {size: 18, bold: true}) ";
    return source + "])";
}

// Each name refers twice to the next, and is used before it is defined. The source is only some
// 200 short lines, but a resolver that copied every reference would end with 2^200 copies of a200,
// so this shows whether the work stays bounded.
std::string doublingProgram() {
    std::string source = "root = Root(a0)\n";
    for (int i = 0; i < 200; ++i)
        source += "a" + std::to_string(i) + " = [a" + std::to_string(i + 1) + ", a" +
                  std::to_string(i + 1) + "]\n";
    return source + "a200 = Text('x')";
}

// 100,000 lists are opened and none is closed, so the input is both malformed and deep. A parser
// that recursed once per bracket without a limit would need as many stack frames.
std::string nestedProgram() {
    std::string source = "root = Root(";
    for (int i = 0; i < 100'000; ++i)
        source += "[";
    return source + ")";
}

// The caller builds the source before the loop starts, so only the parse is timed, on the same
// text each pass.
void runProgram(benchmark::State& state, const std::string& source) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ui_description::parseSource(source));
}

void BM_UIDescriptionWide(benchmark::State& state) {
    runProgram(state, wideProgram());
}
void BM_UIDescriptionDoubling(benchmark::State& state) {
    runProgram(state, doublingProgram());
}
void BM_UIDescriptionNested(benchmark::State& state) {
    runProgram(state, nestedProgram());
}
BENCHMARK(BM_UIDescriptionWide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UIDescriptionDoubling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UIDescriptionNested)->Unit(benchmark::kMillisecond);

void BM_InstallationDirectory(benchmark::State& state) {
    const TenantID<WorkspaceScope> workspace(Uuid::random());
    const SecondaryNavigationTenant tenant{workspace, 1};
    std::vector<WorkspaceMember> members;
    const auto& agents = FirstPartyAgentCatalog::all();
    for (int i = 0; i < 363; ++i) {
        WorkspaceMember member;
        // The first five members carry the ids of catalog agents, so the records can be matched to
        // them; the other 358 have random ids. The catalog must hold at least five agents for this
        // index.
        member.id =
            i < 5 ? agents[static_cast<std::size_t>(i)].legacyRuntimeAgentID : Uuid::random();
        member.isAgent = true;
        members.push_back(member);
    }
    AgentInstallationSnapshot snapshot{tenant, {}, true};
    for (int i = 0; i < 200; ++i) {
        // Records go round the catalog in turn. With five agents, each gets 40 records: 39 removed
        // ones and, from indexes 195 to 199, one active one. The directory thus has to find the
        // live record of an agent among many dead ones.
        const auto& agent = agents[static_cast<std::size_t>(i) % agents.size()];
        snapshot.records.push_back(decodeAgentInstallationRecord(
            Json{{"installation_id", Uuid::random().lowercaseString()},
                 {"workspace_id", workspace.description()},
                 {"agent_key", agent.agentKey.rawValue()},
                 {"manifest_version", "1.0.0"},
                 {"lifecycle", i < 195 ? "removed" : "active"},
                 {"handle", "agent-one"},
                 {"handle_fold", "agentone"},
                 {"accessible_label", "Name unavailable"},
                 {"configuration_revision", 1},
                 {"review_state", "not_required"},
                 {"created_at", "2025-03-01T10:00:00Z"},
                 {"updated_at", "2025-03-02T10:00:00Z"}}));
    }
    // The inputs are built once; a pass constructs the whole directory from them and destroys it
    // again.
    for (auto _ : state)
        benchmark::DoNotOptimize(MountedAgentInstallationDirectory(members, tenant, snapshot));
}
BENCHMARK(BM_InstallationDirectory)->Unit(benchmark::kMicrosecond);

void BM_EventsOfADay(benchmark::State& state) {
    const auto calendar = GregorianCalendar::current();
    // A fixed instant instead of the clock, so that the events keep the same start times from run
    // to run.
    const auto now = timestampFromMillis(1'780'000'000'000);
    std::vector<WorkspaceEvent> events;
    // Starts are spread by the hour over 240 hours, or ten days, and then wrap: event 250 begins
    // 10 hours after now, as event 10 does. Hours 0 to 39 get five events each and the later ones
    // four, so the day asked for holds only a small share of the 1,000 and most are rejected.
    for (int i = 0; i < 1'000; ++i)
        events.push_back({Uuid::random(),
                          "Sync",
                          now + std::chrono::hours(i % 240),
                          now + std::chrono::hours(i % 240 + 1),
                          WorkspaceEvent::Tint::sky,
                          {},
                          std::nullopt});
    for (auto _ : state)
        benchmark::DoNotOptimize(WorkspaceCalendar::eventsOn(events, now, calendar));
}
BENCHMARK(BM_EventsOfADay)->Unit(benchmark::kMicrosecond);

// One instant serves the channel's dates, the store's date provider and the capability check, so
// none of them lies in the future of another.
const Timestamp kBoardDay = timestampFromMillis(1'780'000'000'000);
const Uuid kBoardChannel = Uuid::fromLiteral("B0A4D000-0000-4000-8000-000000000002");

// Encodes a saved workspace with one custom channel and one board column that holds the given
// number of tasks, so a store can start from a nearly full board without creating the tasks one by
// one.
std::string boardRecord(std::size_t tasks) {
    PersistedWorkspaceState s;
    s.driveDisplayPath = "Google Drive";
    s.customChannels.emplace_back(kBoardChannel, "Board", WorkspaceChannel::Kind::channel,
                                  kBoardDay, kBoardDay, 0, 3, false, true, true);
    // The create below targets this column by the same id, "backlog"; the two must change
    // together.
    IssueColumn backlog{"backlog", "Backlog", {}};
    for (std::size_t i = 0; i < tasks; ++i)
        backlog.tasks.push_back({"task_" + std::to_string(i), "Review the release notes",
                                 IssueTask::Priority::medium, "May 28",
                                 WorkspaceMember::AvatarStyle::neutral});
    OrderedJson column;
    to_json(column, backlog);
    // The columns are optional in the state, so the list is created first and the column then
    // moved into it.
    s.issueBoardColumns.emplace().push_back(std::move(column));
    return encodePersistedWorkspaceState(s);
}

void BM_BoardTaskCreateOnAFullBoard(benchmark::State& state) {
    // Declared before the store, and so destroyed after it. Work posted here waits until the loop
    // below runs it.
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates(kBoardDay);
    static const EnvironmentPolicy policy = EnvironmentPolicy::resolve(
        AuthBuildFlavor::internalQA, {{"VELNOR_QA_RUN_ID", "bench"}}, true);
    // One task short of the limit, so exactly one more create fits. The text is encoded once and
    // copied into each new repository.
    const auto text = boardRecord(WorkspaceStore::kMaximumBoardTasks - 1);
    const SecondaryNavigationTenant tenant{TenantID<WorkspaceScope>(Uuid::random()), 1};
    // Starts with everything closed and opens the board tasks alone.
    CapabilitySnapshot capabilities = CapabilitySnapshot::failClosed(tenant.workspaceID);
    capabilities.revision = 1;
    capabilities.verifiedAt = kBoardDay;
    capabilities.entries[FeatureKey::boardTasks] = FeatureAvailability::available();
    // Each call gives a store with a repository of its own, so a task saved in one pass is not
    // there in the next. The tenant is mounted before its capabilities are set.
    const auto freshStore = [&] {
        auto store = WorkspaceStore::create(
            {.stateRepository = std::make_shared<InMemoryWorkspaceStateRepository>(
                 Bytes(text.begin(), text.end())),
             .executor = executor,
             .dateProvider = dates,
             .environmentPolicy = policy,
             .initialSurface = WorkspaceSurface::workspace,
             .toastDuration = WorkspaceStore::kToastDuration,
             .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
             .clock = executor.clock()});
        store->mountTenantPresentation(tenant);
        store->setCapabilities(capabilities);
        return store;
    };
    auto store = freshStore();
    for (auto _ : state) {
        // Validating the draft and making its key lie inside the timed part. The draft is
        // dereferenced unchecked, which relies on this fixed title passing validation.
        const WorkspaceTaskCreateAttempt attempt{
            *WorkspaceTaskDrafting::validate("Draft the launch checklist", std::nullopt,
                                             std::nullopt, std::nullopt)
                 .draft,
            {tenant.workspaceID, kBoardChannel, "backlog"},
            WorkspaceTaskDrafting::makeKey()};
        std::optional<WorkspaceTaskCreateOutcome> outcome;
        store->makeWorkspaceTaskService()->create(
            attempt, [&](WorkspaceTaskCreateOutcome o) { outcome = std::move(o); });
        // The executor has not been run since the call, so the outcome must already be here when
        // create returns. Aborting keeps a refused create, which would be quick, from passing as a
        // good figure.
        if (!outcome || !outcome->createdTaskID())
            std::abort();
        // Back to 9,999 tasks for the next create.
        state.PauseTiming();
        // Pending saves are flushed and the queued work drained before the tenant's work is torn
        // down and the store replaced, so nothing of the old store is left to run inside the next
        // timed pass.
        store->flushPersistence();
        executor.runUntilIdle();
        store->tearDownTenantWork();
        store = freshStore();
        state.ResumeTiming();
    }
}
// The count is fixed because the library picks one from the measured time alone, and the untimed
// rebuilding of a 9,999-task store in each pass would stretch the run far beyond it.
BENCHMARK(BM_BoardTaskCreateOnAFullBoard)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
