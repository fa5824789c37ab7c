// The user-state sync at the record's limits (1,000 custom channels, 100 spaces, 500 usage
// records): the main-thread part of a local change before persist (projection, merge over the
// pending state, calendar sanitiser and the size check; aim under 5 ms); the whole change on a
// connected store, its save included (reported against the 16 ms frame; the writer's encoding
// and the disk run outside the measurement); and decoding and checking a backend answer near
// 1 MiB off the main thread, a read or a lost compare-and-swap (aim under 10 ms).
#include <benchmark/benchmark.h>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/services/auth/auth_configuration.h"
#include "core/services/user_state/user_state_sync_repository.h"
#include "core/stores/workspace/workspace_store.h"
#include "core/stores/workspace/workspace_user_state_rules.h"

namespace {

using namespace velnor;

// One fixed instant serves both the records and the date provider, so ages computed between them
// do not drift from run to run.
const Timestamp kWhen = timestampFromMillis(1'780'000'000'000);

// Builds the full-size state and hands it over encoded, as saved bytes, so a store created on it
// starts from stored data. Ids are random on each call; the counts stay the same.
std::shared_ptr<InMemoryWorkspaceStateRepository> repositoryAtLimits() {
    PersistedWorkspaceState s;
    s.driveDisplayPath = "Google Drive";
    // The list is optional and must exist before anything is pushed into it. The spaces are filled
    // before the channels because each channel copies the id of a space already there.
    s.workspaceSpaces.emplace();
    for (int i = 0; i < 100; ++i)
        s.workspaceSpaces->push_back(
            WorkspaceSpace{Uuid::random(), "Space " + std::to_string(i), std::nullopt, kWhen});
    // Channels are dealt out to the spaces in turn, ten to each: channel 205 goes to space 205 %
    // 100 = 5. The modulus must not exceed the number of spaces made above, or the index runs past
    // the end.
    for (int i = 0; i < 1000; ++i)
        s.customChannels.emplace_back(Uuid::random(), "Channel " + std::to_string(i),
                                      WorkspaceChannel::Kind::channel, kWhen, kWhen, i % 5, 3,
                                      false, std::nullopt, std::nullopt, std::nullopt,
                                      (*s.workspaceSpaces)[static_cast<std::size_t>(i % 100)].id);
    AgentUsageLedger ledger;
    // Each record has its own id and lies one minute further back than the one before, so the last
    // is 499 minutes before the fixed instant.
    for (int i = 0; i < 500; ++i)
        ledger.upsert(AgentRunRecord(Uuid::random(), "Research Agent", std::nullopt, "Channel",
                                     kWhen - std::chrono::minutes(i), 42, 1200, 800,
                                     AgentRunRecord::Status::completed, kWhen));
    s.agentUsageLedger = Json(ledger);
    const auto text = encodePersistedWorkspaceState(s);
    return std::make_shared<InMemoryWorkspaceStateRepository>(Bytes(text.begin(), text.end()));
}

void BM_LocalChangeBeforePersist(benchmark::State& state) {
    // The executor and the date provider are declared before the store, so they are destroyed
    // after it.
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{kWhen};
    static const EnvironmentPolicy policy = EnvironmentPolicy::resolve(
        AuthBuildFlavor::internalQA, {{"VELNOR_QA_RUN_ID", "bench"}}, true);
    const auto store = WorkspaceStore::create({.stateRepository = repositoryAtLimits(),
                                               .executor = executor,
                                               .dateProvider = dates,
                                               .environmentPolicy = policy,
                                               .initialSurface = WorkspaceSurface::workspace,
                                               .toastDuration = WorkspaceStore::kToastDuration,
                                               .stubReplyDelay = WorkspaceStore::kStubReplyDelay});
    // Taken once, outside the timing, as the other side of every merge. Nothing in the loop
    // changes the store, so both sides hold the same full-size content and each pass does equal
    // work.
    const auto pending = store->currentRemoteUserState();
    for (auto _ : state) {
        // The steps feed one another: projection, merge, calendar sanitiser, then the JSON form
        // that the size check takes. Building that JSON is therefore part of the measured time.
        auto projection = store->currentRemoteUserState();
        auto merged = store->sanitizingCalendarEvents(RemoteUserState::merge(projection, pending));
        const Json json(merged);
        benchmark::DoNotOptimize(workspace_user_state::payloadFailure(json));
    }
}
BENCHMARK(BM_LocalChangeBeforePersist)->Unit(benchmark::kMillisecond);

// A backend that answers at once: every read finds no row, every write applies.
class InstantUserStateBackend final : public UserStateSyncing {
  public:
    // No state and revision 0 stand for a missing row.
    VersionedRemoteUserState pullUserState(const std::string&, std::stop_token) override {
        return {std::nullopt, 0};
    }
    // Accepts whatever revision the caller expects and answers with the next one, so a write
    // expecting 0 yields 1. It keeps no row and never reports a conflict, so the conflict path is
    // not exercised here.
    UserStateCASResult compareAndSwapUserState(const std::string&, const RemoteUserState&,
                                               std::int64_t expectedRevision,
                                               std::stop_token) override {
        return {UserStateCASResult::Applied{expectedRevision + 1}};
    }
};

void BM_LocalChangeWithPersist(benchmark::State& state) {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{kWhen};
    static const EnvironmentPolicy policy = EnvironmentPolicy::resolve(
        AuthBuildFlavor::internalQA, {{"VELNOR_QA_RUN_ID", "bench"}}, true);
    const auto store = WorkspaceStore::create({.stateRepository = repositoryAtLimits(),
                                               .executor = executor,
                                               .dateProvider = dates,
                                               .environmentPolicy = policy,
                                               .initialSurface = WorkspaceSurface::workspace,
                                               .toastDuration = WorkspaceStore::kToastDuration,
                                               .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
                                               .clock = executor.clock()});
    store->startUserStateSync(std::make_shared<InstantUserStateBackend>(),
                              Uuid::random().lowercaseString());
    // The connection has to be ready for writes before the loop starts; otherwise the first passes
    // would time a store that is still connecting.
    executor.runUntil([&] { return store->isUserStateConnectionWriteReady(); });
    int n = 0;
    for (auto _ : state) {
        // The counter makes every nickname new (Nickname 0, Nickname 1 and so on), so no pass
        // saves the same value as the one before.
        store->savePersonalization("Nickname " + std::to_string(n++), "Keep answers short.");
        // Flushing comes first and the executor is drained after it, so main-thread work the flush
        // leaves behind is also run while the clock is stopped and does not spill into the next
        // pass.
        state.PauseTiming();
        store->flushPersistence();
        executor.runUntilIdle();
        state.ResumeTiming();
    }
}
// The fixed count bounds the real duration. Left to itself, the library repeats until enough timed
// work adds up, and each repeat would also pay for the untimed flush.
BENCHMARK(BM_LocalChangeWithPersist)->Iterations(200)->Unit(benchmark::kMillisecond);

// A state near the 1 MiB cap: one long text and 200 channels.
std::string stateNearLimitJson() {
    // The cap is 1,048,576 bytes. The text takes 1,000,000 of them, since a plain letter needs no
    // escaping in JSON, which leaves 48,576 for the channels and field names, or about 242 bytes
    // per channel.
    RemoteUserState s;
    s.customInstructions = RemoteUserState::Entry<std::string>{std::string(1'000'000, 'a'), kWhen};
    std::vector<WorkspaceChannel> channels;
    for (int i = 0; i < 200; ++i)
        channels.emplace_back(Uuid::random(), "Channel " + std::to_string(i),
                              WorkspaceChannel::Kind::channel, kWhen, kWhen, 0, 3, false);
    s.customChannels = RemoteUserState::Entry<SharedVector<WorkspaceChannel>>{channels, kWhen};
    return encodeRemoteUserState(s);
}

void BM_DecodeReadAnswerNearLimit(benchmark::State& state) {
    // The state is spliced in as a nested JSON object, not as a quoted string, and the last brace
    // closes the outer one. The body is built once, so only decoding is timed.
    const std::string body = R"({"found":true,"revision":7,"state":)" + stateNearLimitJson() + "}";
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeUserStateReadResponse(body));
    // Reports the real body size beside the time, so a change in the encoding that moves it away
    // from the cap shows up in the results.
    state.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_DecodeReadAnswerNearLimit)->Unit(benchmark::kMillisecond);

// A lost compare-and-swap answers with the row that won, as large as a read.
void BM_DecodeConflictAnswerNearLimit(benchmark::State& state) {
    // Same state builder as the read answer, but with an outcome field in place of the found flag,
    // so the two timings compare the decoders on bodies of nearly equal size.
    const std::string body =
        R"({"outcome":"conflict","revision":8,"state":)" + stateNearLimitJson() + "}";
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeUserStateCASResponse(body));
    state.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_DecodeConflictAnswerNearLimit)->Unit(benchmark::kMillisecond);

}  // namespace
