// The agent directory and the avatar gallery at scale: 1,000 members, the whole roster (363
// agents) among them and the first-party agents installed. Goals: the directory's first frame
// under 50 ms after it is asked for; a filter or Shuffle press under 2 ms to the new listing;
// the gallery's first frame with its 240 avatars under 50 ms (each avatar drawn once per family,
// palette and size, then shared); the panel's wearers over those members and the roster under
// 2 ms.
// The core headers first, before Qt defines its keywords.
#include "core/persistence/workspace_state_repository.h"
#include "tests/workspace/directory/agent_pages_fake_store.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>

#include "bench/offscreen_views.h"
#include "bench/view_scene.h"
#include "core/agents/agent_org_catalog.h"
#include "core/agents/first_party_agent_catalog.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "workspace/viewmodels/directory/agent_directory_view_model.h"
#include "workspace/viewmodels/directory/avatar_gallery_view_model.h"

namespace velnor {
namespace {

using Clock = std::chrono::steady_clock;
using testing_directory::FakeAgentPagesStore;

// 1,000 members: the roster's 363 agents, the five first-party agents (installed), the rest
// people.
std::shared_ptr<FakeAgentPagesStore> thousandMembers() {
    auto store = std::make_shared<FakeAgentPagesStore>();
    store->memberList = AgentOrgCatalog::members(store->policy);
    for (const auto& agent : FirstPartyAgentCatalog::all()) {
        WorkspaceMember m;
        m.id = agent.legacyRuntimeAgentID;
        m.name = agent.displayName;
        m.isAgent = true;
        store->memberList.push_back(m);
        store->resolvedNames.insert(m.name);
    }
    // The roster's department leads are installed as well, so the listing has sections.
    for (const auto& department : AgentOrgCatalog::departments())
        store->resolvedNames.insert(department.lead.name);
    for (int i = 0; store->memberList.size() < 1000; ++i) {
        WorkspaceMember person;
        person.id = Uuid::random();
        person.name = "Person " + std::to_string(i);
        store->memberList.push_back(person);
    }
    return store;
}

// The feature folder's views in an offscreen window.
struct Scene : bench_views::ViewScene {
    Scene() : ViewScene(QStringLiteral("directory"), {1280, 900}) {}
};

void BM_DirectoryToFirstFrame(benchmark::State& state) {
    bench_views::application();
    auto store = thousandMembers();
    ManualMainExecutor executor;
    AgentDirectoryViewModel directory({store, executor});
    Scene scene;
    for (auto _ : state) {
        scene.clear();
        store->directoryPresented = false;
        store->announce(FakeAgentPagesStore::K::presentation);
        const auto start = Clock::now();
        store->directoryPresented = true;
        store->announce(FakeAgentPagesStore::K::presentation);
        store->announce(FakeAgentPagesStore::K::members);
        scene.show("AgentDirectoryView.qml", &directory);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_DirectoryToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// A filter or Shuffle press to the new listing (the view model's rows), and to the next frame.
void BM_DirectoryFilterOrShuffle(benchmark::State& state) {
    auto store = thousandMembers();
    ManualMainExecutor executor;
    AgentDirectoryViewModel directory({store, executor});
    const auto department = QString::fromStdString(AgentOrgCatalog::departments().at(1).name);
    int i = 0;
    for (auto _ : state) {
        switch (i++ % 3) {
            case 0:
                directory.selectDepartment(department);
                break;
            case 1:
                directory.selectDepartment({});
                break;
            default:
                directory.shuffle();
        }
        benchmark::DoNotOptimize(directory.rowValues().size());
    }
}
BENCHMARK(BM_DirectoryFilterOrShuffle)->Unit(benchmark::kMicrosecond);

void BM_DirectoryShuffleToNextFrame(benchmark::State& state) {
    bench_views::application();
    auto store = thousandMembers();
    ManualMainExecutor executor;
    AgentDirectoryViewModel directory({store, executor});
    Scene scene;
    scene.show("AgentDirectoryView.qml", &directory);
    for (auto _ : state) {
        const auto start = Clock::now();
        directory.shuffle();
        scene.frame();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_DirectoryShuffleToNextFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first visit draws each visible avatar once; later visits reuse the pictures.
void BM_GalleryToFirstFrame(benchmark::State& state) {
    bench_views::application();
    auto store = thousandMembers();
    store->directoryPresented = false;
    AvatarGalleryViewModel gallery(store);
    Scene scene;
    for (auto _ : state) {
        scene.clear();
        const auto start = Clock::now();
        store->galleryPresented = true;
        store->announce(FakeAgentPagesStore::K::presentation);
        scene.show("AvatarGalleryView.qml", &gallery);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        store->galleryPresented = false;
        store->announce(FakeAgentPagesStore::K::presentation);
    }
}
BENCHMARK(BM_GalleryToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PanelWearers(benchmark::State& state) {
    auto store = thousandMembers();
    AvatarGalleryViewModel gallery(store);
    const auto& cells = gallery.cellRows();
    std::size_t i = 0;
    for (auto _ : state) {
        gallery.select(cells[i++ % cells.size()].id);
        benchmark::DoNotOptimize(gallery.wearerRows().size());
    }
}
BENCHMARK(BM_PanelWearers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velnor
