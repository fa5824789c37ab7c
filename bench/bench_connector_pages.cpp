// The connector and skill pages per keystroke: projecting the proxy's answer into the gallery
// and filtering it (with the eleven chip counts) for the built-in catalogue plus 500 toolkits
// only the proxy knows and 100 connections; and filtering the skill library. Goal: under 2 ms
// each.

#include <benchmark/benchmark.h>

#include "core/services/connectors/connector_gallery.h"
#include "core/services/skills/skill_library_page.h"

namespace velnor {
namespace {

// Fixed input for the gallery, built once: the catalogue's own ids come first, then the 500
// made-up ones, then connections that refer to the made-up ones by id.
struct ProxyAnswer {
    std::vector<std::string> toolkits;
    std::vector<ComposioService::Connection> connections;
    std::optional<ComposioService> service = ComposioService::make(
        TenantID<WorkspaceScope>(Uuid()), ComposioService::Config{"https://proxy.example/v1"},
        [](std::stop_token) { return std::optional<std::string>("t"); }, nullptr);

    ProxyAnswer() {
        for (const auto& entry : ConnectorCatalog::all())
            toolkits.push_back(entry.id);
        for (int i = 0; i < 500; ++i)
            toolkits.push_back("toolkit_" + std::to_string(i));
        // Connects every fifth made-up toolkit: i = 1 gives toolkit_5 and i = 99 gives
        // toolkit_495, so each connection names a toolkit in the list above.
        for (int i = 0; i < 100; ++i)
            connections.push_back(
                {"c" + std::to_string(i), "toolkit_" + std::to_string(i * 5), "ACTIVE"});
    }
};

void BM_ProjectAndFilterPerKeystroke(benchmark::State& state) {
    const ProxyAnswer answer;
    // The first four grow by a letter, as typing does. "toolkit_4" is contained in 111 of the
    // made-up ids: 4, 40 to 49 and 400 to 499.
    const char* queries[] = {"t", "to", "too", "tool", "toolkit_4", "g", "gm", "mail"};
    std::size_t i = 0;
    for (auto _ : state) {
        // Projected again for each query although the answer stays the same, so the time covers
        // the whole path and not just the filter.
        const auto presentation = ConnectorGalleryProjection::presentation(
            &*answer.service, ConnectorGalleryAnswer::authoritative(), answer.toolkits,
            answer.connections);
        const char* query = queries[i++ % std::size(queries)];
        auto items = ConnectorFilterBar::filteredItems(presentation, query,
                                                       ConnectorGalleryFilter::all());
        auto counts = ConnectorFilterBar::counts(presentation, query);
        // Works on the items already filtered, and the sections are then made from its remainder
        // alone, so the order of these steps matters.
        const ConnectedConnectorStripPartition partition(items, presentation.answer());
        auto sections = ConnectorGalleryPresentation::sections(partition.remainder);
        benchmark::DoNotOptimize(counts);
        benchmark::DoNotOptimize(sections);
    }
}
BENCHMARK(BM_ProjectAndFilterPerKeystroke)->Unit(benchmark::kMillisecond);

void BM_SkillsPerKeystroke(benchmark::State& state) {
    const auto& entries = SkillLibraryProjection::entries();
    const char* queries[] = {"r", "re", "rep", "repo", "report", "sum", "data"};
    std::size_t i = 0;
    for (auto _ : state) {
        // The counter wraps over the seven queries, so the eighth pass is back at "r" and the
        // reported time is an average over short and long queries.
        auto shown = SkillLibraryPage::filtered(entries, queries[i++ % std::size(queries)]);
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_SkillsPerKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velnor
