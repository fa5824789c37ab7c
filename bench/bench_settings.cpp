// The settings page: opening it on a section to its first frame (view model and real scene; aim
// under 50 ms), switching sections to the next frame (aim under 16 ms), and the Invites pane's
// read of a 1 MiB outbox, which runs on a worker (its time is reported, and the UI thread's share
// of the visit is measured apart).
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/persistence/workspace_state_repository.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/storage/user_defaults.h"
#include "bench/offscreen_views.h"
#include "core/services/team_access/invite_service.h"
#include "core/stores/workspace/workspace_date_provider.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/settings/settings_view_model.h"

namespace velnor {
namespace {

using Clock = std::chrono::steady_clock;

const Timestamp kNow = timestampFromMillis(1'780'000'000'000);

// A 1 MiB outbox of well-formed entries, in a folder of its own.
std::filesystem::path outboxOfOneMebibyte() {
    static const std::filesystem::path file = [] {
        const auto folder =
            std::filesystem::temp_directory_path() / ("velnor-bench-settings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const auto path = folder / "invite-outbox.json";
        std::string text = "[";
        const std::string entry =
            R"({"addresses":["someone@example.com","another@example.com"],"workspaceName":"Acme","queuedAt":1})";
        while (text.size() + entry.size() + 2 < 1024 * 1024) {
            if (text.size() > 1)
                text += ",";
            text += entry;
        }
        text += "]";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }();
    return file;
}

struct Page {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{kNow};
    std::shared_ptr<WorkspaceStore> store = WorkspaceStore::create(
        {.stateRepository = std::make_shared<InMemoryWorkspaceStateRepository>(),
         .executor = executor,
         .dateProvider = dates,
         .environmentPolicy = {RuntimeDataMode::qaFixtures("bench"), true},
         .clock = executor.clock()});
    SettingsViewModel settings{{
        .store = store,
        .executor = executor,
        .launchArguments = {},
        .requestSignOut = [] { return std::optional<std::string>(); },
        .sessionStorage = [](std::stop_token) { return std::string("System keyring"); },
        .outboxFile = outboxOfOneMebibyte(),
        .timeZone = [] { return std::string("Europe/Paris"); },
    }};
    InMemoryUserDefaults defaults;
    AppearanceController appearance{defaults};
    QQmlEngine engine;
    QQuickView view{&engine, nullptr};

    Page() {
        AppearanceFonts::load();
        DesignTheme::attach(engine, appearance);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setInitialProperties({{"viewModel", QVariant::fromValue(&settings)}});
        view.resize(1518, 1036);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/settings/SettingsView.qml")));
        view.show();
        frame();
    }
    void frame() {
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view.grabWindow());
    }
};

// The page asked for on a section until its first frame: the opening (start section, drafts)
// and the page's pane built and drawn.
void BM_OpenSettingsToFirstFrame(benchmark::State& state) {
    bench_views::application();
    Page page;
    const char* sections[] = {"Account", "Personalization", "Devices", "Vault", "General"};
    std::size_t next = 0;
    for (auto _ : state) {
        page.store->setOverlayPresented(WorkspaceOverlay::settings, false);
        page.frame();
        const auto start = Clock::now();
        page.store->setSettingsRequestedSection(sections[next++ % std::size(sections)]);
        page.store->setOverlayPresented(WorkspaceOverlay::settings, true);
        page.frame();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_OpenSettingsToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SwitchSectionToNextFrame(benchmark::State& state) {
    bench_views::application();
    Page page;
    page.store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.frame();
    const char* sections[] = {"Personalization", "Security", "Tokens", "Memory", "Account"};
    std::size_t next = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        page.settings.selectSection(QString::fromUtf8(sections[next++ % std::size(sections)]));
        page.frame();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_SwitchSectionToNextFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// Entering Invites on the UI thread: what it costs there (the read itself is handed to a worker).
void BM_EnterInvitesOnTheUIThread(benchmark::State& state) {
    bench_views::application();
    Page page;
    page.store->setOverlayPresented(WorkspaceOverlay::settings, true);
    for (auto _ : state) {
        page.settings.selectSection(QStringLiteral("Account"));
        const auto start = Clock::now();
        page.settings.selectSection(QStringLiteral("Invites"));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        page.executor.runUntil([&] { return page.settings.hasLeftoverAddresses(); });
    }
    state.counters["addresses"] = static_cast<double>(page.settings.addressRows().size());
}
BENCHMARK(BM_EnterInvitesOnTheUIThread)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The worker's read of the 1 MiB outbox.
void BM_ReadOneMebibyteOutbox(benchmark::State& state) {
    const auto file = outboxOfOneMebibyte();
    std::size_t count = 0;
    for (auto _ : state) {
        count = InviteService::legacyOutboxAddresses(file).size();
        benchmark::DoNotOptimize(count);
    }
    state.counters["addresses"] = static_cast<double>(count);
}
BENCHMARK(BM_ReadOneMebibyteOutbox)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velnor
