// Latency from a relay chunk leaving the loopback fixture server to its text item reaching the
// stream's consumer: transport, SSE decoding and the channel hop together. Goal: p99 under 1 ms.
// Each iteration releases one held chunk and waits for its item; the time includes waking the
// server thread, so it bounds the socket-to-consumer time from above.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/latency_percentiles.h"
#include "core/platform/concurrency/clock.h"
#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/services/providers/relay/inference_relay_provider.h"
#include "tests/support/fake_access_tokens.h"
#include "tests/support/fixture_http_server.h"

namespace {

using namespace velnor;

constexpr int kChunks = 2000;

void BM_RelayChunkToConsumerLatency(benchmark::State& state) {
    FixtureHttpServer server;
    auto gate = std::make_shared<FixtureGate>();
    std::vector<std::string> chunks;
    for (int i = 0; i < kChunks; ++i)
        chunks.push_back("data: {\"type\":\"text\",\"text\":\"token " + std::to_string(i) +
                         " \"}\n\n");
    chunks.push_back("data: {\"type\":\"done\"}\n\n");
    server.on("POST", "/functions/v1/inference/stream",
              FixtureResponse::stream(chunks).gatedBy(gate));

    SystemSleeper sleeper;
    auto http = std::make_shared<CurlHttpTransport>();
    auto provider = std::make_shared<InferenceRelayProvider>(
        InferenceRelayConfig{server.url("/functions/v1"), TenantID<WorkspaceScope>(Uuid::random()),
                             std::make_shared<velnor::testing::FakeTokens>()},
        makeStreamTransport(http), sleeper);
    auto stream = streamCompletion(provider, {AgentMessage::user("hi")}, {}, KimiAgentConfig{});

    std::vector<double> micros;
    micros.reserve(kChunks);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        gate->release();
        auto item = stream.next();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (!item) {
            state.SkipWithError("stream ended early");
            break;
        }
        const double us = std::chrono::duration<double, std::micro>(elapsed).count();
        micros.push_back(us);
        state.SetIterationTime(us / 1e6);
    }
    gate->open();
    reportLatencyPercentiles(state, micros);
}
BENCHMARK(BM_RelayChunkToConsumerLatency)
    ->Iterations(kChunks)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
