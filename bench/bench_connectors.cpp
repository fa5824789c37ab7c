// Connectors and the skill library: the per-keystroke library search with all four filter axes,
// the standing of the whole connector catalogue against 100 connections, the grants parse of a
// 32 KiB answer, and one connector action (consent, then execute) through the loopback proxy.
#include <benchmark/benchmark.h>

#include "core/platform/http/curl_http_transport.h"
#include "core/services/connectors/composio_connector.h"
#include "core/services/connectors/connector_catalog.h"
#include "core/services/connectors/connector_grant_service.h"
#include "core/services/skills/skill_library_search.h"
#include "tests/support/composio_proxy_fixture.h"

namespace velnor {
namespace {

// Goal: under 20 µs per keystroke over the 50 entries, no allocation per entry.
void BM_SkillLibrarySearchKeystroke(benchmark::State& state) {
    const auto& entries = SkillLibraryProjection::entries();
    const auto axes = SkillLibraryFilterAxes::resolve(
        entries, SkillLibraryStatusAxisAvailability::noStatusSourceToday());
    const auto selection =
        SkillLibraryFilterSelection{"Channel & messaging", "tool_bound", "system"}.constrained(
            axes);
    const std::array<const char*, 4> typed{"r", "re", "rec", "reca"};
    std::size_t keystroke = 0;
    for (auto _ : state) {
        const SkillLibraryQuery query(typed[keystroke++ % typed.size()]);
        std::size_t visible = 0;
        for (const auto& entry : entries)
            visible += query.matches(entry) && selection.matches(entry);
        benchmark::DoNotOptimize(visible);
    }
}
BENCHMARK(BM_SkillLibrarySearchKeystroke);

// Goal: under 50 µs for the 28 entries against 100 connections.
void BM_ConnectorStandingWholeCatalogue(benchmark::State& state) {
    const auto service = ComposioService::make(
        TenantID<WorkspaceScope>(Uuid::random()), ComposioService::Config{"https://p.example"},
        [](std::stop_token) { return std::optional<std::string>("t"); },
        std::make_shared<CurlHttpTransport>());
    std::vector<ComposioService::Connection> connections;
    for (int i = 0; i < 100; ++i)
        connections.push_back(
            {"c" + std::to_string(i), "toolkit_" + std::to_string(i), "INITIATED"});
    connections.push_back({"g", "Google-Calendar", "active"});
    const std::vector<std::string> enabled{"gmail", "googlecalendar", "googledrive"};
    for (auto _ : state)
        benchmark::DoNotOptimize(ConnectorCatalog::standings(&*service, enabled, connections));
}
BENCHMARK(BM_ConnectorStandingWholeCatalogue);

// Reported: the parse of a full 32 KiB answer of 128 identifiers.
void BM_ConnectorGrantsParse32KiB(benchmark::State& state) {
    std::string body = R"({"connectors":[)";
    for (int i = 0; i < 128; ++i)
        body += (i ? "," : "") + ("\"connector_" + std::to_string(i) + "\"");
    body += "]}";
    body.insert(body.size() - 1, std::string(32768 - body.size(), ' '));
    for (auto _ : state)
        benchmark::DoNotOptimize(ConnectorGrantService::parse(body));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_ConnectorGrantsParse32KiB);

// Reported: one action on the user's behalf (consent, then execute) through the loopback proxy;
// what it costs beyond the proxy's own answers is the overhead of the connector.
void BM_ConnectorActionThroughLoopbackProxy(benchmark::State& state) {
    ComposioProxyFixture proxy;
    ComposioConnector connector(proxy.config(), std::make_shared<CurlHttpTransport>());
    const nlohmann::json arguments{{"to", "a@b.example"}, {"subject", "s"}};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            connector.execute("send_email", arguments, ConnectorApproval::confirmedByUser, {}));
}
BENCHMARK(BM_ConnectorActionThroughLoopbackProxy)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velnor
