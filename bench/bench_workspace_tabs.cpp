// The files, signals and board tabs at size. Files: 10,000 attachments, the tab's first frame
// after it is asked for, view model and real scene (goal: under 50 ms), and one search keystroke
// (goal: under 2 ms; the list is folded once per store change and filtered once per keystroke).
// Signals: 1,000 signals, first frame (goal: under 50 ms) and the one relative-time tick for all
// cards (goal: under 2 ms). Board: 1,000 tasks in 8 columns, one drop through the store's rule
// (goal: under 16 ms, two column rows changed). Rendering is Qt Quick's software renderer on the
// offscreen platform. First: the store, before Qt defines its keywords.
#include "core/models/issue_board_operations.h"
#include "core/platform/concurrency/observable.h"
#include "core/stores/workspace/workspace_board_store.h"
#include "core/stores/workspace/workspace_files_store.h"
#include "core/stores/workspace/workspace_signals_store.h"
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <benchmark/benchmark.h>

#include <QQmlEngine>
#include <QQuickView>
#include <chrono>

#include "bench/offscreen_views.h"
#include "core/platform/storage/user_defaults.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/viewmodels/board/issue_board_view_model.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/files/files_tab_view_model.h"
#include "workspace/viewmodels/signals/signals_tab_view_model.h"

#undef signals

namespace velnor {
namespace {

using Clock = std::chrono::steady_clock;
using bench_views::application;
const Timestamp kNow = timestampFromMillis(1'800'000'000'000);

class Files final : public WorkspaceFilesStore {
  public:
    explicit Files(int count) {
        for (int i = 0; i < count; ++i) {
            WorkspaceAttachment a;
            a.id = Uuid::random();
            a.name = "Quarterly report " + std::to_string(i) + (i % 3 ? ".pdf" : ".key");
            a.url = "file:///home/me/" + a.name;
            a.addedAt = kNow - std::chrono::minutes(i * 7);
            attachments.push_back(std::move(a));
        }
    }
    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return observable.observe(std::move(callback));
    }
    const WorkspaceStoreState& state() const override { return state_; }
    std::vector<WorkspaceAttachment> workspaceAttachments() const override { return attachments; }
    const EnvironmentPolicy& environmentPolicy() const override { return policy; }
    Timestamp currentDate() const override { return kNow; }
    std::vector<WorkspaceAttachment> addAttachments(const std::vector<std::string>&) override {
        return {};
    }
    bool isLocalAttachment(const WorkspaceAttachment&) const override { return false; }
    void showToast(std::string) override {}
    std::vector<WorkspaceAttachment> attachments;
    EnvironmentPolicy policy{RuntimeDataMode::production("bench"), true};
    Observable<WorkspaceStoreAspect> observable;

  private:
    WorkspaceStoreState state_;
};

class Signals final : public WorkspaceSignalsStore {
  public:
    explicit Signals(int count) {
        for (int i = 0; i < count; ++i)
            state_.signals.push_back({Uuid::random(), "Delivery " + std::to_string(i),
                                      "Webhook answered after a retry; the run went on.",
                                      static_cast<WorkspaceSignal::Level>(i % 4),
                                      kNow - std::chrono::seconds(i * 37)});
    }
    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return observable.observe(std::move(callback));
    }
    const WorkspaceStoreState& state() const override { return state_; }
    std::optional<AvailabilityReason> closedReason(FeatureKey) const override {
        return std::nullopt;
    }
    Timestamp currentDate() const override { return now; }
    Timestamp now = kNow;
    Observable<WorkspaceStoreAspect> observable;

  private:
    WorkspaceStoreState state_;
};

class Board final : public WorkspaceBoardStore {
  public:
    Board() {
        for (int c = 0; c < 8; ++c) {
            IssueColumn column{"c" + std::to_string(c), "Column " + std::to_string(c), {}};
            for (int t = 0; t < 125; ++t)
                column.tasks.push_back({"t" + std::to_string(c * 125 + t), "Task title",
                                        IssueTask::Priority::medium, "Jul 18",
                                        WorkspaceMember::AvatarStyle::blue});
            state_.issueColumns.push_back(std::move(column));
        }
    }
    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return observable.observe(std::move(callback));
    }
    const WorkspaceStoreState& state() const override { return state_; }
    std::vector<WorkspaceMember> selectedChannelMembers() const override { return {}; }
    bool isAvailable(FeatureKey) const override { return true; }
    std::optional<AvailabilityReason> closedReason(FeatureKey) const override {
        return std::nullopt;
    }
    void moveIssueTask(std::string_view taskID, std::string_view columnID,
                       std::int64_t index) override {
        if (velnor::moveIssueTask(state_.issueColumns, taskID, columnID, index))
            observable.notify(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::board));
    }
    Observable<WorkspaceStoreAspect> observable;

  private:
    WorkspaceStoreState state_;
};

// From asking for a tab to its first frame: the view model, the scene and one drawn frame. The
// counters split each iteration's milliseconds: the view model; the scene's compilation and
// creation (with the tab's first fill, which it asks for once made); the first expose (the
// rows' creation in the list's polish, and the frame); the grab.
template <typename ViewModel, typename Make>
void firstFrame(benchmark::State& state, const char* file, Make make) {
    application();
    AppearanceFonts::load();
    double phases[4] = {0, 0, 0, 0};
    for (auto _ : state) {
        InMemoryUserDefaults defaults;
        AppearanceController appearance{defaults};
        QQmlEngine engine;
        DesignTheme::attach(engine, appearance);
        const auto start = Clock::now();
        std::unique_ptr<ViewModel> model = make();
        const auto t1 = Clock::now();
        QQuickView view{&engine, nullptr};
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        // Made at its size, as the app's page loader makes it: a root the view resized after
        // its bindings ran would lay its texts out twice.
        view.setInitialProperties(
            {{"viewModel", QVariant::fromValue(model.get())}, {"width", 1200}, {"height", 900}});
        view.resize(1200, 900);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Velnor/") + QLatin1String(file)));
        const auto t2 = Clock::now();
        view.show();
        QCoreApplication::processEvents();
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize(view.grabWindow());
        const auto t4 = Clock::now();
        const Clock::time_point marks[] = {start, t1, t2, t3, t4};
        for (int i = 0; i < 4; ++i)
            phases[i] += std::chrono::duration<double, std::milli>(marks[i + 1] - marks[i]).count();
        state.SetIterationTime(std::chrono::duration<double>(t4 - start).count());
    }
    const char* names[] = {"model_ms", "scene_ms", "expose_ms", "grab_ms"};
    for (int i = 0; i < 4; ++i)
        state.counters[names[i]] = benchmark::Counter(phases[i], benchmark::Counter::kAvgIterations);
}

void BM_FilesTabFirstFrame(benchmark::State& state) {
    auto store = std::make_shared<Files>(10'000);
    firstFrame<FilesTabViewModel>(state, "qml/files/FilesTabView.qml", [&] {
        return std::make_unique<FilesTabViewModel>(FilesTabViewModel::Dependencies{store, {}});
    });
}
BENCHMARK(BM_FilesTabFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FilesSearchKeystroke(benchmark::State& state) {
    application();
    auto store = std::make_shared<Files>(10'000);
    FilesTabViewModel tab({store, {}});
    tab.appear();
    const QString queries[] = {QStringLiteral("r"),         QStringLiteral("re"),
                               QStringLiteral("rep"),       QStringLiteral("report 1"),
                               QStringLiteral("report 12"), QStringLiteral("report 1"),
                               QStringLiteral("rep")};
    std::size_t i = 0;
    for (auto _ : state)
        tab.setQuery(queries[i++ % std::size(queries)]);
    state.counters["rows"] = tab.rows()->rowCount();
}
BENCHMARK(BM_FilesSearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_SignalsTabFirstFrame(benchmark::State& state) {
    auto store = std::make_shared<Signals>(1'000);
    firstFrame<SignalsTabViewModel>(state, "qml/signals/SignalsTabView.qml",
                                    [&] { return std::make_unique<SignalsTabViewModel>(store); });
}
BENCHMARK(BM_SignalsTabFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SignalsRelativeTimeTick(benchmark::State& state) {
    application();
    auto store = std::make_shared<Signals>(1'000);
    SignalsTabViewModel tab(store);
    for (auto _ : state) {
        store->now += std::chrono::seconds(1);
        tab.tick();
    }
}
BENCHMARK(BM_SignalsRelativeTimeTick)->Unit(benchmark::kMillisecond);

void BM_BoardDrop(benchmark::State& state) {
    application();
    auto store = std::make_shared<Board>();
    IssueBoardViewModel board(store);
    int rows = 0;
    QObject::connect(board.columns(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& top, const QModelIndex& bottom) {
                         rows += bottom.row() - top.row() + 1;
                     });
    int i = 0;
    for (auto _ : state) {
        // Back and forth between two columns: the first card of one onto the other's top.
        const auto& columns = store->state().issueColumns;
        const auto& from = columns[static_cast<std::size_t>(i % 2)];
        const auto& to = columns[static_cast<std::size_t>(1 - i % 2)];
        board.drop(QString::fromStdString(from.tasks.front().id), QString::fromStdString(to.id), 0);
        ++i;
    }
    state.counters["columnRowsChangedPerDrop"] =
        i > 0 ? static_cast<double>(rows) / static_cast<double>(i) : 0;
}
BENCHMARK(BM_BoardDrop)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velnor
