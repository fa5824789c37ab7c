// The template gallery with the largest template in front (the one whose longest scene has the
// most rows): its first frame after the store presents it (goal: under 50 ms); a pill press to
// the next room's first frame (goal: under 50 ms); picking that longest scene to its first frame
// (goal: under 50 ms); and the frame times while that scene scrolls (goal: 95th and 99th
// percentiles under 16 ms). The catalogue is read before any measurement. Rendering is Qt Quick's
// software renderer on the offscreen platform; every timed frame is drawn as the window's render
// loop draws it.
// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <benchmark/benchmark.h>

#include <QEvent>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <algorithm>
#include <chrono>
#include <functional>

#include "bench/latency_percentiles.h"
#include "bench/offscreen_views.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/storage/user_defaults.h"
#include "core/services/templates/onboarding_template_catalog.h"
#include "core/stores/workspace/workspace_date_provider.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/onboarding/onboarding_view_model.h"

namespace velnor {
namespace {

using Clock = std::chrono::steady_clock;

using bench_views::application;
using bench_views::MemoryRepository;

// The template whose longest scene has the most rows, and that scene.
struct Largest {
    int index = 0;
    std::string nodeID;
    std::size_t rows = 0;

    Largest() {
        const auto& all = OnboardingTemplateCatalog::all();
        for (std::size_t i = 0; i < all.size(); ++i)
            for (const auto& top : all[i].channels)
                for (const auto* node : top.flattened())
                    if (node->rows.size() > rows && isPickableOnboardingNode(*node)) {
                        rows = node->rows.size();
                        index = static_cast<int>(i);
                        nodeID = node->id;
                    }
    }
};

struct Scene {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{timestampFromMillis(1'780'000'000'000)};
    std::shared_ptr<WorkspaceStore> store = WorkspaceStore::create({
        .stateRepository = std::make_shared<MemoryRepository>(),
        .executor = executor,
        .dateProvider = dates,
        .environmentPolicy = {RuntimeDataMode::qaFixtures("bench"), true},
        .initialSurface = WorkspaceSurface::workspace,
        .toastDuration = WorkspaceStore::kToastDuration,
        .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
        .clock = executor.clock(),
        .suppressesMotion = true,
    });
    Largest largest;
    OnboardingViewModel gallery{{WorkspaceOnboardingStore::over(store), {}}};
    InMemoryUserDefaults defaults;
    AppearanceController appearance{defaults};
    QQmlEngine engine;
    QQuickView view{&engine, nullptr};

    // From the start: the view is made with motion off. Otherwise motion goes off only once it is
    // made, when the conversation's arrival has already begun; that fade then runs on, in real
    // time, through the next 280 ms of steps.
    enum class Motion { offOnceShown, offFromTheStart };

    explicit Scene(Motion motion = Motion::offOnceShown) {
        AppearanceFonts::load();
        DesignTheme::attach(engine, appearance);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        QVariantMap properties{{"viewModel", QVariant::fromValue(&gallery)}};
        if (motion == Motion::offFromTheStart)
            properties.insert("motion", false);
        view.setInitialProperties(properties);
        view.resize(1400, 900);
    }
    void present() {
        store->setOnboardingPresented(true);
        gallery.selectTemplate(largest.index);
    }
    bool show() {
        view.setSource(
            QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/onboarding/OnboardingView.qml")));
        view.rootObject()->setProperty("motion", false);
        view.show();
        return frame();
    }
    // One frame as the window's render loop draws it when its next frame is due: polish, sync,
    // the repaint of what changed into the window's backing store, and the flush. A grab would
    // draw the window twice over (its pending frame, then all of it again) and copy it into a
    // new image, which no frame on screen does. Returns whether a frame was drawn, so a timed
    // step that drew nothing is caught rather than reported as fast.
    bool frame() {
        const int before = drawn;
        QCoreApplication::processEvents();
        QEvent due(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&view, &due);
        return drawn > before;
    }
    // The views a step left behind are deleted later; their teardown belongs to no frame timed
    // after it.
    static void dropDeleted() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    int drawn = 0;
    QMetaObject::Connection counting =
        QObject::connect(&view, &QQuickWindow::afterRendering, [this] { ++drawn; });
};

void BM_GalleryFirstFrame(benchmark::State& state) {
    application();
    Scene scene;
    for (auto _ : state) {
        state.PauseTiming();
        scene.view.setSource({});
        scene.store->completeOnboarding();
        Scene::dropDeleted();
        state.ResumeTiming();
        const auto start = Clock::now();
        scene.present();
        const bool drew = scene.show();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!drew) {
            state.SkipWithError("the gallery drew no frame");
            return;
        }
    }
    state.counters["rows_in_scene"] = static_cast<double>(scene.largest.rows);
}
BENCHMARK(BM_GalleryFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PillPressToNextRoomsFirstFrame(benchmark::State& state) {
    application();
    Scene scene;
    scene.present();
    scene.show();
    const int other = scene.largest.index == 0 ? 1 : 0;
    for (auto _ : state) {
        scene.gallery.selectTemplate(other);
        scene.frame();
        Scene::dropDeleted();
        const auto start = Clock::now();
        scene.gallery.selectTemplate(scene.largest.index);
        const bool drew = scene.frame();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!drew) {
            state.SkipWithError("the press drew no frame");
            return;
        }
    }
}
BENCHMARK(BM_PillPressToNextRoomsFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PickLongestSceneToFirstFrame(benchmark::State& state) {
    application();
    Scene scene;
    scene.present();
    scene.show();
    // Away to another scene of the room and back: the longest scene may be the room's default,
    // so the way away is the first other scene that can be picked.
    const auto& templ =
        OnboardingTemplateCatalog::all()[static_cast<std::size_t>(scene.largest.index)];
    QString back;
    for (const auto& top : templ.channels)
        for (const auto* node : top.flattened())
            if (back.isEmpty() && node->id != scene.largest.nodeID &&
                isPickableOnboardingNode(*node))
                back = QString::fromStdString(node->id);
    const QString longest = QString::fromStdString(scene.largest.nodeID);
    for (auto _ : state) {
        scene.gallery.pickChannel(back);
        scene.frame();
        Scene::dropDeleted();
        const auto start = Clock::now();
        scene.gallery.pickChannel(longest);
        const bool drew = scene.frame();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!drew) {
            state.SkipWithError("the pick drew no frame");
            return;
        }
    }
    state.counters["rows"] = scene.gallery.chatRows()->rowCount();
}
BENCHMARK(BM_PickLongestSceneToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ScrollLongestSceneFrameTime(benchmark::State& state) {
    application();
    // Made without motion. Else the conversation's arrival would still be fading in over the
    // first dozen timed frames, and each of those would draw twice: the frame the fade asked
    // for, then the one the step asks for. On screen the render loop draws the fade and the
    // scroll in one frame, and a frame drawn once during the fade costs what any other does.
    Scene scene{Scene::Motion::offFromTheStart};
    scene.present();
    scene.show();
    scene.gallery.pickChannel(QString::fromStdString(scene.largest.nodeID));
    scene.frame();
    // The list lies in a room the gallery made: found through the item tree.
    QQuickItem* list = nullptr;
    const std::function<void(QQuickItem*)> find = [&](QQuickItem* item) {
        if (item->objectName() == QStringLiteral("chat-rows") && item->isVisible())
            list = item;
        for (auto* child : item->childItems())
            find(child);
    };
    find(scene.view.rootObject());
    if (!list) {
        state.SkipWithError("no conversation list");
        return;
    }
    std::vector<double> frames;
    double y = 0;
    for (auto _ : state) {
        const double end =
            list->property("contentHeight").toDouble() - list->property("height").toDouble();
        y = y + 120 > end ? 0 : y + 120;  // a wheel's worth a frame, round and round
        const auto start = Clock::now();
        list->setProperty("contentY", y);
        scene.frame();
        const double micros =
            std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        frames.push_back(micros);
        state.SetIterationTime(micros / 1e6);
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    state.counters["p95_ms"] =
        sorted.empty()
            ? 0.0
            : sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(0.95 * sorted.size()))] /
                  1000.0;
    reportLatencyPercentiles(state, frames);
}
BENCHMARK(BM_ScrollLongestSceneFrameTime)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

}  // namespace
}  // namespace velnor
