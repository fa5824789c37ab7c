// Template scripts: loading and validating one script file, as the build does before compiling it
// in (aim under 20 ms), materialising the largest template and adopting it into a workspace store
// including the persist and its write (aim under 50 ms), and building the whole catalogue from
// its compiled scripts at first use (reported; it is paid lazily, when the gallery first needs
// it, never at start-up).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/services/templates/onboarding_template_catalog.h"
#include "core/services/templates/template_script_loader.h"
#include "core/stores/workspace/workspace_store.h"
#include "velnor/source_paths.h"

namespace {

using namespace velnor;

const std::filesystem::path kResources(VELNOR_RESOURCES_DIR);

void BM_LoadAndValidateOneTemplate(benchmark::State& state) {
    const auto path = TemplateScriptLoader::scriptPath(kResources, "marketing-agency");
    for (auto _ : state) {
        auto channels = TemplateScriptLoader::load(path, "marketing-agency");
        benchmark::DoNotOptimize(channels);
    }
}
BENCHMARK(BM_LoadAndValidateOneTemplate)->Unit(benchmark::kMillisecond);

const OnboardingTemplate& largestTemplate() {
    const auto& templates = OnboardingTemplateCatalog::all();
    const OnboardingTemplate* largest = &templates.front();
    std::size_t most = 0;
    for (const auto& t : templates) {
        std::size_t rows = 0;
        for (const auto& top : t.channels)
            for (const auto* node : top.flattened())
                rows += node->rows.size();
        if (rows > most) {
            most = rows;
            largest = &t;
        }
    }
    return *largest;
}

void BM_MaterializeAndAdoptLargestTemplate(benchmark::State& state) {
    const auto& templ = largestTemplate();
    const EnvironmentPolicy policy{RuntimeDataMode::qaFixtures("bench"), true};
    for (auto _ : state) {
        state.PauseTiming();
        ManualMainExecutor executor;
        FixedWorkspaceDateProvider dates(timestampFromMillis(1'780'000'000'000));
        auto store = WorkspaceStore::create(
            {.stateRepository = std::make_shared<InMemoryWorkspaceStateRepository>(),
             .executor = executor,
             .dateProvider = dates,
             .environmentPolicy = policy,
             .initialSurface = WorkspaceSurface::workspace,
             .toastDuration = WorkspaceStore::kToastDuration,
             .stubReplyDelay = WorkspaceStore::kStubReplyDelay});
        state.ResumeTiming();
        benchmark::DoNotOptimize(store->adoptTemplate(templ));
        store->persist();
        store->flushPersistence();
        executor.runUntilIdle();
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MaterializeAndAdoptLargestTemplate)->Unit(benchmark::kMillisecond);

void BM_BuildWholeCatalogue(benchmark::State& state) {
    for (auto _ : state) {
        auto templates = OnboardingTemplateCatalog::build();
        benchmark::DoNotOptimize(templates);
    }
}
BENCHMARK(BM_BuildWholeCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace
