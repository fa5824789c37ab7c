// Agent replies streaming into the store. Every chunk makes the message read the whole reply so
// far.
//  - BM_ReplyStoreSide: a reply of N characters in chunks of ten, each chunk applied on its own
//    (the worker waits for each): the main thread's total time for the reply (aim under 200 ms at
//    100,000 characters in 10,000 chunks), and the time per chunk, to show how it grows with the
//    reply's length.
//  - BM_ReplyFreeRunning: the same reply written as fast as the worker can: the writer posts
//    without waiting, and what arrives while a hop waits goes with it, each chunk still applied
//    on its own (one message update per chunk).
//  - BM_ChunkToStoreLatency: from a chunk leaving the provider (the road's append) to the message
//    changing in the store through the main executor; aim under 2 ms at the 99th percentile.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/services/auth/auth_configuration.h"
#include "core/stores/workspace/workspace_store.h"
#include "latency_percentiles.h"

namespace {

using namespace velnor;
using Steady = std::chrono::steady_clock;

const Timestamp kWhen = timestampFromMillis(1'780'000'000'000);
constexpr std::size_t kChunkCharacters = 10;

// Writes `chunks` chunks of ten characters; with `lockstep`, waits after each until the store
// has it.
class BenchRoad final : public AgentReplyRoad {
  public:
    BenchRoad(std::size_t chunks, bool lockstep) : chunks_(chunks), lockstep_(lockstep) {
        sentAt_.resize(chunks);
    }
    bool hasModelProvider() const override { return true; }
    void respond(const AgentReplyRequest&, AgentReplyWriter& writer,
                 std::stop_token stop) override {
        const std::string chunk(kChunkCharacters, 'x');
        for (std::size_t i = 0; i < chunks_; ++i) {
            sentAt_[i] = Steady::now();
            writer.append(chunk);
            if (!lockstep_)
                continue;
            std::unique_lock lock(mutex_);
            applied_.wait(lock, stop, [&] { return appliedChunks_ > i; });
            if (stop.stop_requested())
                return;
        }
    }
    // Main thread: the store now holds `count` chunks.
    void applied(std::size_t count, std::vector<double>* latencies) {
        const auto now = Steady::now();
        {
            std::lock_guard lock(mutex_);
            if (latencies)
                for (std::size_t i = appliedChunks_; i < count && i < chunks_; ++i)
                    latencies->push_back(
                        std::chrono::duration<double, std::micro>(now - sentAt_[i]).count());
            appliedChunks_ = std::max(appliedChunks_, count);
        }
        applied_.notify_all();
    }

  private:
    std::size_t chunks_;
    bool lockstep_;
    std::vector<Steady::time_point> sentAt_;  // written before the append that publishes it
    std::mutex mutex_;
    std::condition_variable_any applied_;
    std::size_t appliedChunks_ = 0;
};

struct Bench {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{kWhen};
    std::shared_ptr<BenchRoad> road;
    std::shared_ptr<WorkspaceStore> store;
    Uuid channel;

    Bench(std::size_t chunks, bool lockstep) : road(std::make_shared<BenchRoad>(chunks, lockstep)) {
        static const EnvironmentPolicy policy = EnvironmentPolicy::resolve(
            AuthBuildFlavor::internalQA, {{"VELNOR_QA_RUN_ID", "bench"}}, true);
        store = WorkspaceStore::create(
            {.stateRepository = std::make_shared<InMemoryWorkspaceStateRepository>(),
             .executor = executor,
             .dateProvider = dates,
             .environmentPolicy = policy,
             .initialSurface = WorkspaceSurface::workspace,
             .toastDuration = WorkspaceStore::kToastDuration,
             .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
             .clock = executor.clock(),
             .agentProviderFactory = WorkspaceStore::fixedAgentProvider(road)});
        channel = *store->selectedChannelID();
    }
    std::size_t chunksInStore() const {
        const auto& text = store->messages(channel).back().text;
        return text.starts_with("x") ? text.size() / kChunkCharacters : 0;
    }
};

void BM_ReplyStoreSide(benchmark::State& state) {
    const auto characters = static_cast<std::size_t>(state.range(0));
    const auto chunks = characters / kChunkCharacters;
    double storeSeconds = 0;
    for (auto _ : state) {
        Bench bench(chunks, true);
        auto token = bench.store->observe({WorkspaceStoreAspect::messages(bench.channel)}, [&] {
            bench.road->applied(bench.chunksInStore(), nullptr);
        });
        if (!bench.store->sendMessage("Write the long report"))
            std::abort();
        bench.executor.runUntilIdle();
        double seconds = 0;
        while (bench.store->isReplyPending(bench.channel)) {
            if (!bench.executor.waitForPending(1))
                std::abort();
            const auto start = Steady::now();
            bench.executor.runUntilIdle();
            seconds += std::chrono::duration<double>(Steady::now() - start).count();
        }
        if (bench.store->messages(bench.channel).back().text.size() != characters)
            std::abort();
        storeSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["chunks"] = static_cast<double>(chunks);
    state.counters["store_ms"] = storeSeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["per_chunk_us"] =
        storeSeconds * 1e6 / static_cast<double>(state.iterations() * chunks);
}
BENCHMARK(BM_ReplyStoreSide)
    ->Arg(10'000)
    ->Arg(50'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_ReplyFreeRunning(benchmark::State& state) {
    const std::size_t chunks = 10'000;
    double applies = 0;
    for (auto _ : state) {
        Bench bench(chunks, false);
        int count = 0;
        auto token =
            bench.store->observe({WorkspaceStoreAspect::messages(bench.channel)}, [&] { ++count; });
        if (!bench.store->sendMessage("Write the long report"))
            std::abort();
        if (!bench.executor.runUntil([&] { return !bench.store->isReplyPending(bench.channel); },
                                     std::chrono::seconds(60)))
            std::abort();
        applies += count;
    }
    state.counters["message_updates"] = applies / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReplyFreeRunning)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ChunkToStoreLatency(benchmark::State& state) {
    const std::size_t chunks = 2'000;
    std::vector<double> latencies;
    for (auto _ : state) {
        Bench bench(chunks, true);
        auto token = bench.store->observe({WorkspaceStoreAspect::messages(bench.channel)}, [&] {
            bench.road->applied(bench.chunksInStore(), &latencies);
        });
        if (!bench.store->sendMessage("Write the long report"))
            std::abort();
        if (!bench.executor.runUntil([&] { return !bench.store->isReplyPending(bench.channel); },
                                     std::chrono::seconds(60)))
            std::abort();
    }
    reportLatencyPercentiles(state, latencies);
}
BENCHMARK(BM_ChunkToStoreLatency)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
