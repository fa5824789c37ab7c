// Throughput of the stream that carries a model's reply from the network thread to its consumer,
// and the cost of one hop from a worker onto the main thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>

#include "core/platform/concurrency/async_channel.h"
#include "core/platform/concurrency/manual_main_executor.h"

namespace {

void BM_ChannelStreamOfChunks(benchmark::State& state) {
    // An argument of 0 selects the unbounded channel and any other value is the capacity itself,
    // so the two registered runs compare no limit with room for 64 chunks.
    const auto capacity = state.range(0) == 0 ? velnor::AsyncChannel<std::string>::unbounded
                                              : static_cast<std::size_t>(state.range(0));
    constexpr int kChunks = 10'000;
    for (auto _ : state) {
        auto channel = velnor::AsyncChannel<std::string>::start(
            [](velnor::ChannelSender<std::string>& out) {
                for (int i = 0; i < kChunks; ++i) {
                    // A false from push ends the producer early instead of building strings that
                    // the channel no longer takes.
                    if (!out.push(std::string(24, 'x')))
                        return;
                }
            },
            capacity);
        std::size_t bytes = 0;
        // The loop ends when next() has no chunk to give; a full pass adds up 10,000 × 24 =
        // 240,000 bytes.
        while (auto chunk = channel.next())
            bytes += chunk->size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kChunks);
}
BENCHMARK(BM_ChannelStreamOfChunks)->Arg(0)->Arg(64)->UseRealTime();

void BM_WorkerHopOntoMainThread(benchmark::State& state) {
    velnor::ManualMainExecutor executor;
    constexpr int kHops = 1'000;
    for (auto _ : state) {
        // Declared before the worker, so the flag is still alive when the jthread's destructor
        // joins at the end of the pass.
        std::atomic<bool> done{false};
        std::jthread worker([&] {
            for (int i = 0; i < kHops; ++i)
                benchmark::DoNotOptimize(executor.run([i] { return i; }));
            done = true;
        });
        // This thread has to keep running the executor while the worker hops, or the posted work
        // would find no one to run it.
        executor.runUntil([&] { return done.load(); });
    }
    state.SetItemsProcessed(state.iterations() * kHops);
}
BENCHMARK(BM_WorkerHopOntoMainThread)->UseRealTime();

}  // namespace
