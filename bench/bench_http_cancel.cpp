// Time from a stop request to the return of a transfer blocked on the network: once while the
// server holds the response head, once while it holds the next chunk of a streamed body.
// Goal: well within 100 ms at the 99th percentile.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stop_token>
#include <thread>
#include <vector>

#include "bench/latency_percentiles.h"
#include "core/platform/http/curl_http_transport.h"
#include "tests/support/fixture_http_server.h"

namespace {

using namespace velnor;
using Steady = std::chrono::steady_clock;

constexpr int kTransfers = 200;

HttpRequest get(const FixtureHttpServer& server, const std::string& path) {
    HttpRequest request;
    request.url = server.url(path);
    return request;
}

// Each transfer gets its own route and gate, shut once it is measured, so no server thread
// left waiting for a stopped transfer takes a step meant for the next one.
// `route(path, gate)` installs the transfer's answer; `blocked(gate, n)` returns once the n-th
// transfer is blocked where the bench wants it; `transfer(path, stop)` runs it.
template <typename Route, typename Blocked, typename Transfer>
void measureStops(benchmark::State& state, Route route, Blocked blocked, Transfer transfer) {
    std::vector<double> micros;
    micros.reserve(kTransfers);
    std::size_t started = 0;
    for (auto _ : state) {
        const std::string path = "/t" + std::to_string(++started);
        auto gate = std::make_shared<FixtureGate>();
        route(path, gate);
        std::stop_source source;
        Steady::time_point ended;
        std::thread worker([&] {
            try {
                transfer(path, source.get_token());
            } catch (...) {
            }
            ended = Steady::now();
        });
        if (!blocked(*gate, started)) {
            source.request_stop();
            worker.join();
            gate->shut();
            state.SkipWithError("the transfer never blocked at the server");
            break;
        }
        const auto stopAt = Steady::now();
        source.request_stop();
        worker.join();
        gate->shut();
        const double us = std::chrono::duration<double, std::micro>(ended - stopAt).count();
        micros.push_back(us);
        state.SetIterationTime(us / 1e6);
    }
    reportLatencyPercentiles(state, micros);
}

void BM_StopWhileTheHeadIsHeld(benchmark::State& state) {
    FixtureHttpServer server;
    CurlHttpTransport transport;
    measureStops(
        state,
        [&](const std::string& path, std::shared_ptr<FixtureGate> gate) {
            server.on("GET", path, FixtureResponse::text(200, "never").headHeldBy(gate));
        },
        [&](FixtureGate&, std::size_t n) { return server.waitForRequests(n); },
        [&](const std::string& path, std::stop_token stop) {
            transport.send(get(server, path), stop);
        });
}
BENCHMARK(BM_StopWhileTheHeadIsHeld)
    ->Iterations(kTransfers)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_StopWhileTheBodyIsHeld(benchmark::State& state) {
    FixtureHttpServer server;
    CurlHttpTransport transport;
    measureStops(
        state,
        [&](const std::string& path, std::shared_ptr<FixtureGate> gate) {
            server.on("GET", path, FixtureResponse::sse({"1", "2"}).gatedBy(gate));
        },
        // The first chunk goes through; the transfer then waits for the second.
        [&](FixtureGate& gate, std::size_t) {
            gate.release();
            return gate.waitForArrivals(2);
        },
        [&](const std::string& path, std::stop_token stop) {
            auto stream = transport.open(get(server, path), stop);
            while (stream->readLine()) {
            }
        });
}
BENCHMARK(BM_StopWhileTheBodyIsHeld)
    ->Iterations(kTransfers)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
