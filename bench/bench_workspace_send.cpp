// Sending a message in a workspace of 100 and of 1,000 channels (ten messages each, in 20
// spaces' worth of channels, the largest at the record's message limit once the run ends): the
// whole main-thread part of the send, its save included (validation and encoding of the record;
// aim under 16 ms at 1,000 channels), with the reply scheduled as in the fixture workspace. The
// writer's disk work runs on its own thread, outside the measurement. Reports how the send grows
// from 100 to 1,000 channels.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/services/auth/auth_configuration.h"
#include "core/stores/workspace/workspace_store.h"

namespace {

using namespace velnor;

const Timestamp kWhen = timestampFromMillis(1'780'000'000'000);
constexpr int kSends = 400;

PersistedWorkspaceState recordWith(int channels, int messages) {
    PersistedWorkspaceState s;
    s.driveDisplayPath = "Google Drive";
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
    s.selectedChannelID = s.customChannels.front().id;
    return s;
}

void BM_SendMessage(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    // The sends of the run bring the workspace to ten messages per channel.
    const int messages = channels * 10 - kSends;
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates(kWhen);
    const auto text = encodePersistedWorkspaceState(recordWith(channels, messages));
    const auto repository =
        std::make_shared<InMemoryWorkspaceStateRepository>(Bytes(text.begin(), text.end()));
    static const EnvironmentPolicy policy = EnvironmentPolicy::resolve(
        AuthBuildFlavor::internalQA, {{"VELNOR_QA_RUN_ID", "bench"}}, true);
    const auto store = WorkspaceStore::create({.stateRepository = repository,
                                               .executor = executor,
                                               .dateProvider = dates,
                                               .environmentPolicy = policy,
                                               .initialSurface = WorkspaceSurface::workspace,
                                               .toastDuration = WorkspaceStore::kToastDuration,
                                               .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
                                               .clock = executor.clock()});
    int sent = 0;
    for (auto _ : state) {
        const auto message = store->sendMessage("Can we move the launch review to Thursday?");
        if (!message || store->state().persistenceFailure)
            std::abort();
        ++sent;
        state.PauseTiming();
        store->flushPersistence();
        executor.advance(std::chrono::seconds(3));  // the simulated reply, the toast
        state.ResumeTiming();
    }
    state.counters["channels"] = channels;
    state.counters["messages_after"] = messages + 2 * sent;  // each send and its reply
}
BENCHMARK(BM_SendMessage)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(kSends / 2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
