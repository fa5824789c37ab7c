/*
 * Times the agent catalogue in two parts: building a roster and its identity registry from
 * nothing, and asking ready ones for an agent or a department. The build benchmark makes both
 * objects again in each pass. The lookups fetch what they need and pick their key before the timed
 * loop, so that setup stays out of their figures.
 */
#include <benchmark/benchmark.h>

#include "core/agents/agent_identity_catalog.h"
#include "core/agents/agent_org_catalog.h"

namespace {

// First use: build the roster from its compiled table, derive the 363 identities and index them.
void BM_FirstUseRosterAndRegistry(benchmark::State& state) {
    for (auto _ : state) {
        // Both objects are locals of the pass, so tearing them down is timed along with building
        // them.
        auto roster = velnor::AgentOrgRoster::compiled();
        velnor::AgentIdentityRegistry registry(velnor::AgentIdentityCatalog::identities(
            roster.departments(), velnor::EnvironmentPolicy::current()));
        benchmark::DoNotOptimize(registry);
    }
}
BENCHMARK(BM_FirstUseRosterAndRegistry)->Unit(benchmark::kMillisecond);

void BM_LookupIdentityByID(benchmark::State& state) {
    const auto& registry =
        velnor::AgentIdentityCatalog::registry(velnor::EnvironmentPolicy::current());
    // The id comes from the registry itself, so the loop times a lookup that finds its entry.
    const auto id = registry.identities[200].id;
    for (auto _ : state)
        benchmark::DoNotOptimize(registry.identity(id));
}
BENCHMARK(BM_LookupIdentityByID);

void BM_LookupIdentityByName(benchmark::State& state) {
    const auto& registry =
        velnor::AgentIdentityCatalog::registry(velnor::EnvironmentPolicy::current());
    const std::string name = registry.identities[200].rosterName;
    for (auto _ : state)
        benchmark::DoNotOptimize(registry.identity(std::string_view(name)));
}
BENCHMARK(BM_LookupIdentityByName);

void BM_LookupRosterAgentByName(benchmark::State& state) {
    // Indexes count from zero: this is the 21st report of the eighth department, so a roster cut
    // below that size needs another index here.
    const std::string name = velnor::AgentOrgCatalog::departments()[7].reports[20].name;
    for (auto _ : state)
        benchmark::DoNotOptimize(velnor::AgentOrgCatalog::member(name));
}
BENCHMARK(BM_LookupRosterAgentByName);

void BM_LookupDepartmentOfAgent(benchmark::State& state) {
    const std::string name = velnor::AgentOrgCatalog::departments()[12].reports[28].name;
    for (auto _ : state)
        benchmark::DoNotOptimize(velnor::AgentOrgCatalog::department(name));
}
BENCHMARK(BM_LookupDepartmentOfAgent);

void BM_IdentitiesInDepartment(benchmark::State& state) {
    const auto& registry =
        velnor::AgentIdentityCatalog::registry(velnor::EnvironmentPolicy::current());
    for (auto _ : state)
        benchmark::DoNotOptimize(registry.identitiesInDepartment("Legal & Risk"));
}
BENCHMARK(BM_IdentitiesInDepartment);

}  // namespace
