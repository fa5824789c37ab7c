// The calendar tab over 10,000 events: the month grid's update after a store change (each cell,
// each week column and the side panel ask the store, which scans every event each time), one update
// of a week drag (goal: under 4 ms), the tab's first frame after it is asked for in the running
// app, view model and real scene (goal: under 50 ms; also in a fresh engine, for comparison), and
// the cost of one formatted label (the formatters kept per thread). Rendering is Qt Quick's
// software renderer on the offscreen platform. First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <chrono>

#include "bench/view_scene.h"
#include "core/platform/storage/user_defaults.h"
#include "core/platform/text/calendar_format.h"
#include "core/stores/workspace/workspace_calendar.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/viewmodels/calendar/calendar_tab_view_model.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"

namespace velnor {
namespace {

using Clock = std::chrono::steady_clock;

QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "bench_calendar";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        GregorianCalendar::setCurrentZone("America/New_York");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

// 10,000 events over a year around 15 March 2026, a few a day with three attendees each.
class Events final : public WorkspaceCalendarStore {
  public:
    Events() {
        const auto calendar = GregorianCalendar::current();
        now = *calendar.compose(2026, 3, 15, 9, 0);
        for (int i = 0; i < 4; ++i) {
            WorkspaceMember m;
            m.id = Uuid::random();
            m.name = "Member " + std::to_string(i);
            members.push_back(m);
        }
        for (int i = 0; i < 10'000; ++i) {
            const auto start = *calendar.compose(2025, 9, 15 + i / 27, 8 + i % 10, (i % 2) * 30);
            events.push_back(WorkspaceCalendar::added(
                "Event " + std::to_string(i), start, start + std::chrono::minutes(30),
                kAllWorkspaceEventTints[static_cast<std::size_t>(i) % 4], members[i % 4].id));
        }
    }
    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return observable.observe(std::move(callback));
    }
    const WorkspaceStoreState& state() const override { return state_; }
    std::vector<WorkspaceEvent> calendarEvents() const override { return events; }
    std::vector<WorkspaceEvent> eventsOn(Timestamp day) const override {
        return WorkspaceCalendar::eventsOn(events, day, GregorianCalendar::current());
    }
    std::vector<WorkspaceEvent> upcomingEvents(std::size_t limit) const override {
        return WorkspaceCalendar::upcoming(events, now, limit, GregorianCalendar::current());
    }
    std::vector<WorkspaceMember> attendees(const WorkspaceEvent& event) const override {
        return WorkspaceCalendar::attendees(event, members);
    }
    Timestamp currentDate() const override { return now; }
    void addCalendarEvent(std::string_view title, Timestamp start, Timestamp end,
                          WorkspaceEvent::Tint tint) override {
        events.push_back(WorkspaceCalendar::added(title, start, end, tint, members[0].id));
        observable.notify(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::calendar));
    }

    std::vector<WorkspaceEvent> events;
    std::vector<WorkspaceMember> members;
    Timestamp now{};
    Observable<WorkspaceStoreAspect> observable;

  private:
    WorkspaceStoreState state_;
};

void BM_MonthGridUpdateAfterAStoreChange(benchmark::State& state) {
    application();
    auto store = std::make_shared<Events>();
    CalendarTabViewModel tab(store);
    int i = 0;
    for (auto _ : state) {
        store->addCalendarEvent("Added " + std::to_string(i++), store->now, store->now,
                                WorkspaceEvent::Tint::sky);
    }
    state.counters["cells"] = tab.monthCells()->rowCount();
}
BENCHMARK(BM_MonthGridUpdateAfterAStoreChange)->Unit(benchmark::kMillisecond);

void BM_WeekDragUpdate(benchmark::State& state) {
    application();
    auto store = std::make_shared<Events>();
    CalendarTabViewModel tab(store);
    tab.setWeekMode(true);
    double y = 100;
    for (auto _ : state) {
        y = y > 440 ? 100 : y + 17;
        tab.dragColumn(3, 90, y, 0, y - 90, 460);
    }
}
BENCHMARK(BM_WeekDragUpdate)->Unit(benchmark::kMicrosecond);

// From asking for the tab to its first frame in the running app: the view model (which the
// canvas makes once) starts again on the current month as the tab is built, the scene is built
// and one frame drawn, in the one engine the app keeps, so the tab's files are compiled the first
// time only (that first time is reported apart, as `firstInEngineMs`). The tab is made at the
// window's size, as the app's page loader makes it. Where the time goes is reported too: building
// the scene (`buildMs`), the events that draw its first frame (`eventsMs`) and the grab of that
// frame (`grabMs`).
void BM_CalendarTabFirstFrame(benchmark::State& state) {
    application();
    auto store = std::make_shared<Events>();
    CalendarTabViewModel tab(store);
    bench_views::ViewScene scene(QStringLiteral("calendar"), {1200, 900});
    using Seconds = std::chrono::duration<double>;
    Seconds build{}, events{}, grab{};
    const auto open = [&] {
        tab.next();  // left on another month, as a visit may leave it
        const auto start = Clock::now();
        scene.view.setInitialProperties(
            {{"viewModel", QVariant::fromValue(&tab)}, {"width", 1200}, {"height", 900}});
        scene.view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/calendar/CalendarTabView.qml")));
        scene.view.show();
        const auto built = Clock::now();
        QCoreApplication::processEvents();
        const auto handled = Clock::now();
        benchmark::DoNotOptimize(scene.view.grabWindow());
        const auto end = Clock::now();
        build += built - start;
        events += handled - built;
        grab += end - handled;
        scene.clear();
        return Seconds(end - start).count();
    };
    state.counters["firstInEngineMs"] = open() * 1000;
    build = events = grab = {};
    for (auto _ : state)
        state.SetIterationTime(open());
    const auto perOpen = [&](Seconds total) {
        return total.count() * 1000 / static_cast<double>(state.iterations());
    };
    state.counters["buildMs"] = perOpen(build);
    state.counters["eventsMs"] = perOpen(events);
    state.counters["grabMs"] = perOpen(grab);
}
BENCHMARK(BM_CalendarTabFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same in an engine of its own each time: every file of the tab and of the control kit
// compiled and the theme made again, which the running app does once. For comparison only.
void BM_CalendarTabFirstFrameInAFreshEngine(benchmark::State& state) {
    application();
    AppearanceFonts::load();
    auto store = std::make_shared<Events>();
    for (auto _ : state) {
        InMemoryUserDefaults defaults;
        AppearanceController appearance{defaults};
        QQmlEngine engine;
        DesignTheme::attach(engine, appearance);
        const auto start = Clock::now();
        CalendarTabViewModel tab(store);
        QQuickView view{&engine, nullptr};
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setInitialProperties(
            {{"viewModel", QVariant::fromValue(&tab)}, {"width", 1200}, {"height", 900}});
        view.resize(1200, 900);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/calendar/CalendarTabView.qml")));
        view.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view.grabWindow());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_CalendarTabFirstFrameInAFreshEngine)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OneFormattedLabel(benchmark::State& state) {
    application();
    const auto calendar = GregorianCalendar::current();
    auto at = *calendar.compose(2026, 3, 15, 9, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(CalendarFormat::format(at, "EEE, MMM d", calendar.zoneID()));
        at += std::chrono::minutes(1);
    }
}
BENCHMARK(BM_OneFormattedLabel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velnor
