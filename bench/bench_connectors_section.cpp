// The connectors page on screen: from the page being asked for (its view model made and shown,
// the proxy's answer read) to its first frame, for the built-in catalogue plus 500 toolkits only
// the proxy knows and 100 connections (aim under 50 ms); and one keystroke of its search field to
// the next frame.
#include "workspace/viewmodels/connectors/connectors_section_view_model.h"

#include <benchmark/benchmark.h>

#include <QQmlEngine>
#include <QQuickView>
#include <chrono>

#include "bench/offscreen_views.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/storage/user_defaults.h"
#include "tests/support/fake_http_transport.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"

namespace velnor {
namespace {

using Clock = std::chrono::steady_clock;

// Chooses the answer by the end of the URL: a request ending in /toolkits gets the toolkit list,
// and whatever else is asked gets the connections, so a further kind of request needs its own
// branch here.
FakeHttpReply proxyAnswer(const HttpRequest& request) {
    if (request.url.ends_with("/toolkits")) {
        Json toolkits = Json::array();
        // The built-in ids are listed too, so the 500 generated names come on top of the
        // catalogue, not in place of it.
        for (const auto& entry : ConnectorCatalog::all())
            toolkits.push_back(entry.id);
        for (int i = 0; i < 500; ++i)
            toolkits.push_back("toolkit_" + std::to_string(i));
        return FakeHttpReply::json(200, {{"toolkits", toolkits}});
    }
    Json items = Json::array();
    // i * 5 runs from toolkit_0 to toolkit_495, so one in five of the generated toolkits is
    // connected and each connection names a toolkit from the list above.
    for (int i = 0; i < 100; ++i)
        items.push_back({{"id", "c" + std::to_string(i)},
                         {"toolkit", "toolkit_" + std::to_string(i * 5)},
                         {"status", "ACTIVE"}});
    return FakeHttpReply::json(200, {{"items", items}});
}

// Member order matters: the view model is given references to executor and opener, and the view
// runs on engine and points at section. Members are destroyed in reverse order, so view goes
// first, then section, then what they use.
struct Page {
    ManualMainExecutor executor;
    NoopURLOpener opener;
    std::shared_ptr<FakeHttpTransport> transport = std::make_shared<FakeHttpTransport>(proxyAnswer);
    InMemoryUserDefaults defaults;
    AppearanceController appearance{defaults};
    QQmlEngine engine;
    std::unique_ptr<ConnectorsSectionViewModel> section;
    std::unique_ptr<QQuickView> view;

    // Done once for the engine, before open() loads any QML on it; the views of later iterations
    // share this engine.
    Page() {
        AppearanceFonts::load();
        DesignTheme::attach(engine, appearance);
    }
    void open() {
        section = std::make_unique<ConnectorsSectionViewModel>(ConnectorsSectionViewModel::Dependencies{
            .executor = executor,
            .clock = executor.clock(),
            .transport = transport,
            .configuration =
                [] { return std::optional(ComposioService::Config{"https://proxy.test/v1"}); },
            .accessTokens = [](std::stop_token) { return std::optional<std::string>("t"); },
            .urlOpener = opener,
        });
        section->setTenantActive(true);
        section->setWorkspace(
            TenantID<WorkspaceScope>(Uuid::fromLiteral("aaaaaaaa-1111-4111-8111-111111111111")));
        view = std::make_unique<QQuickView>(&engine, nullptr);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        // Must come before setSource, which creates the root object with these properties. The
        // view gets a plain pointer, so section has to outlive it.
        view->setInitialProperties({{"section", QVariant::fromValue(section.get())}});
        view->resize(1100, 900);
        view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/connectors/ConnectorsSection.qml")));
        view->show();
        // Runs the main executor until the proxy's answer has been taken in; without this wait the
        // frame could show a page that is still loading.
        executor.runUntil([&] { return section->hasLoaded(); });
        frame();
    }
    void close() {
        // The view goes before the view model its QML points at; the workers are joined last,
        // after both are gone.
        view.reset();
        section.reset();
        joinAbandonedWorkers();
    }
    void frame() {
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view->grabWindow());
    }
};

void BM_OpenConnectorsPageToFirstFrame(benchmark::State& state) {
    bench_views::application();
    Page page;
    for (auto _ : state) {
        const auto start = Clock::now();
        page.open();
        // Manual timing: this value is the reported time, set before close(), so teardown is not
        // part of it. The pause below keeps teardown out of the library's own timers too.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        state.PauseTiming();
        page.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenConnectorsPageToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// The page is opened once outside the loop, so the time covers setting the query and drawing the
// next frame, not loading.
void BM_SearchKeystrokeToNextFrame(benchmark::State& state) {
    bench_views::application();
    Page page;
    page.open();
    const char* queries[] = {"t", "to", "too", "tool", "toolkit_4", "g", "gm", "mail", ""};
    std::size_t next = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // Cycles through the nine queries, the tenth iteration starting again at "t". They differ
        // in how much they can match: 111 of the generated names begin with "toolkit_4" (4, 40 to
        // 49 and 400 to 499).
        page.section->setQuery(QString::fromUtf8(queries[next++ % std::size(queries)]));
        page.frame();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    page.close();
}
BENCHMARK(BM_SearchKeystrokeToNextFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velnor
