// The workspace store's persistence at 100, 1,000 and 10,000 user messages (a tenth as many
// custom channels, so the largest is the record at its limits): the main-thread part of persist()
// (record and validation; the encoding runs on the writer's thread; aim under 8 ms at the
// limits), the steps of the record (building it, validating it, encoding it), the writer's
// background write into a settings file on disk, and construction with the restore (aim under
// 100 ms). Each should grow linearly or better.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/storage/json_file_user_defaults.h"
#include "core/services/auth/auth_configuration.h"
#include "core/stores/workspace/workspace_record_reducers.h"
#include "core/stores/workspace/workspace_store.h"

namespace {

using namespace velnor;

const Timestamp kWhen = timestampFromMillis(1'780'000'000'000);

PersistedWorkspaceState recordWith(int messages) {
    PersistedWorkspaceState s;
    s.driveDisplayPath = "Google Drive";
    const int channels = std::max(1, messages / 10);
    for (int i = 0; i < channels; ++i)
        s.customChannels.emplace_back(Uuid::random(), "Channel " + std::to_string(i),
                                      WorkspaceChannel::Kind::channel, kWhen, kWhen, i % 5, 3,
                                      false);
    for (int i = 0; i < messages; ++i) {
        WorkspaceMessage m;
        m.id = Uuid::random();
        m.channelID = s.customChannels[static_cast<std::size_t>(i % channels)].id;
        m.text = "Message " + std::to_string(i) +
                 ": the release checklist is done, the build is green and the notes are written.";
        m.timestamp = kWhen + std::chrono::milliseconds(i);
        s.userMessages.push_back(std::move(m));
    }
    return s;
}

std::shared_ptr<WorkspaceStore> makeStore(std::shared_ptr<WorkspaceStateRepository> repository,
                                          MainExecutor& executor,
                                          const WorkspaceDateProvider& dates) {
    static const EnvironmentPolicy policy = EnvironmentPolicy::resolve(
        AuthBuildFlavor::internalQA, {{"VELNOR_QA_RUN_ID", "bench"}}, true);
    return WorkspaceStore::create({.stateRepository = std::move(repository),
                                   .executor = executor,
                                   .dateProvider = dates,
                                   .environmentPolicy = policy,
                                   .initialSurface = WorkspaceSurface::workspace,
                                   .toastDuration = WorkspaceStore::kToastDuration,
                                   .stubReplyDelay = WorkspaceStore::kStubReplyDelay});
}

std::shared_ptr<InMemoryWorkspaceStateRepository> repositoryWith(int messages) {
    const auto text = encodePersistedWorkspaceState(recordWith(messages));
    return std::make_shared<InMemoryWorkspaceStateRepository>(Bytes(text.begin(), text.end()));
}

void BM_PersistOnMainThread(benchmark::State& state) {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates(kWhen);
    const auto store = makeStore(repositoryWith(static_cast<int>(state.range(0))), executor, dates);
    for (auto _ : state) {
        const auto result = store->persist();
        if (!result.succeeded())
            std::abort();
        state.PauseTiming();
        store->flushPersistence();
        executor.runUntilIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PersistOnMainThread)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The three steps of the main-thread part, at the limits: building the record from the state,
// validating it, encoding it.
void BM_PersistSteps(benchmark::State& state) {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates(kWhen);
    const auto store = makeStore(repositoryWith(10000), executor, dates);
    const auto record = workspace_record::makeRecord(store->state());
    for (auto _ : state) {
        switch (state.range(0)) {
            case 0:
                benchmark::DoNotOptimize(workspace_record::makeRecord(store->state()));
                break;
            case 1:
                benchmark::DoNotOptimize(
                    PersistedWorkspaceStateValidator::isSemanticallyValidVersionOne(record));
                break;
            default:
                benchmark::DoNotOptimize(encodePersistedWorkspaceState(record));
        }
    }
}
BENCHMARK(BM_PersistSteps)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The writer's part: the settings-file repository of the local workspace, each record read back
// and the file replaced atomically (write, fsync, rename).
void BM_BackgroundWrite(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("velnor-bench-store-" + Uuid::random().compactHex(false));
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates(kWhen);
    const auto seed = repositoryWith(static_cast<int>(state.range(0)));
    auto defaults = std::make_shared<JsonFileUserDefaults>(folder, "bench");
    auto repository = std::make_shared<UserDefaultsWorkspaceStateRepository>(
        defaults, VelnorWorkspacePersistence::stateKey);
    repository->saveState(*seed->loadState());
    const auto store = makeStore(repository, executor, dates);
    for (auto _ : state) {
        state.PauseTiming();
        if (!store->persist().succeeded())
            std::abort();
        state.ResumeTiming();
        store->flushPersistence();
        state.PauseTiming();
        executor.runUntilIdle();
        if (store->state().hasUnsavedChanges)
            std::abort();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BackgroundWrite)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ConstructWithRestore(benchmark::State& state) {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates(kWhen);
    const auto repository = repositoryWith(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto store = makeStore(repository, executor, dates);
        if (!store->state().didRestorePersistedState)
            std::abort();
        benchmark::DoNotOptimize(store);
        state.PauseTiming();
        store.reset();
        executor.runUntilIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConstructWithRestore)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
