// The conversation of a channel with 10,000 messages: selecting it until its first frame is drawn
// (goal: under 50 ms), a streamed answer's delta as changes of the list model (goal: one row
// changed), and the frame times of the window while an answer streams in at 200 deltas a second
// (goal: a 95th percentile under 16 ms), each frame applying the deltas that arrived since the
// last and drawing, from when the sent message's ease down to the newest row has run out (its
// frames reported apart), and how often an answer of 2,000 deltas makes the sidebar compute its rows
// (goal: at most twice, when the answer's message is added and when it ends). Two more show the
// parts of the first: the store and list model alone, and a frame with nothing changed. Rendering
// is Qt Quick's software renderer on the offscreen platform. First: the store, before Qt defines
// its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

#include "bench/latency_percentiles.h"
#include "bench/offscreen_views.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/storage/user_defaults.h"
#include "core/stores/workspace/workspace_date_provider.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using bench_views::application;
using bench_views::MemoryRepository;

// An answer the benchmark writes delta by delta.
class FedRoad final : public AgentReplyRoad {
  public:
    bool hasModelProvider() const override { return true; }
    void respond(const AgentReplyRequest&, AgentReplyWriter& writer,
                 std::stop_token stop) override {
        while (true) {
            std::unique_lock lock(mutex_);
            if (!changed_.wait(lock, stop, [&] { return !deltas_.empty(); }))
                throw CancelledError();
            auto delta = std::move(deltas_.front());
            deltas_.pop_front();
            lock.unlock();
            if (delta.empty())
                return;  // the answer ends
            writer.append(delta);
            written_.fetch_add(1);
        }
    }
    // Deltas handed to the store's writer so far (posted to the main thread, maybe not applied).
    long written() const { return written_.load(); }
    void feed(std::string delta) {
        {
            std::lock_guard lock(mutex_);
            deltas_.push_back(std::move(delta));
        }
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::string> deltas_;
    std::atomic<long> written_{0};
};

const Timestamp kNow = timestampFromMillis(1'780'000'000'000);

struct Scene {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{kNow};
    std::shared_ptr<FedRoad> road = std::make_shared<FedRoad>();
    std::shared_ptr<WorkspaceStore> store;
    Uuid big;
    Uuid other;

    Scene() {
        executor.clock().setNow(kNow);
        store = WorkspaceStore::create({
            .stateRepository = std::make_shared<MemoryRepository>(),
            .executor = executor,
            .dateProvider = dates,
            .environmentPolicy = {RuntimeDataMode::qaFixtures("bench"), true},
            .initialSurface = WorkspaceSurface::workspace,
            .toastDuration = WorkspaceStore::kToastDuration,
            .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
            .clock = executor.clock(),
            .agentProviderFactory = WorkspaceStore::fixedAgentProvider(road),
        });
        big = *store->selectedChannelID();
        other = std::ranges::find_if(store->channels(), [&](const WorkspaceChannel& c) {
                    return c.id != big;
                })->id;
        const auto author = store->members().front();
        for (int i = 0; i < 10'000; ++i) {
            WorkspaceMessage message;
            message.id = Uuid::random();
            message.channelID = big;
            message.author = author;
            message.text = "Message " + std::to_string(i) +
                           ": the milestones, owners and risks of the launch, as agreed.";
            message.timestamp = kNow - std::chrono::minutes(10'000 - i);
            // Shown, not saved: the record's own cap on saved messages stays out of the way.
            message.isSeeded = true;
            store->insertMessage(std::move(message));
        }
    }
};

struct Window {
    InMemoryUserDefaults defaults;
    AppearanceController appearance{defaults};
    QQmlEngine engine;
    QQuickView view{&engine, nullptr};

    explicit Window(ConversationViewModel& conversation) {
        AppearanceFonts::load();
        DesignTheme::attach(engine, appearance);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setInitialProperties({{"conversation", QVariant::fromValue(&conversation)}});
        view.resize(1100, 820);
        view.setSource(QUrl(
            QStringLiteral("qrc:/qt/qml/Velnor/qml/conversation/ChannelConversationView.qml")));
        view.show();
        frame();
    }
    // Lays out and draws one frame.
    void frame() {
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view.grabWindow());
    }
};

void BM_SelectChannelOf10000MessagesToFirstFrame(benchmark::State& state) {
    application();
    Scene scene;
    ConversationViewModel conversation(scene.store);
    Window window(conversation);
    for (auto _ : state) {
        scene.store->openChannel(scene.other);
        window.frame();
        const auto start = Clock::now();
        scene.store->openChannel(scene.big);
        window.frame();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["rows"] = conversation.messages()->rowCount();
    // Rows whose data was computed: those the view drew or kept ready, not the whole channel.
    state.counters["rows_computed"] = static_cast<double>(conversation.messages()->computedCount());
}
BENCHMARK(BM_SelectChannelOf10000MessagesToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One frame of the open big channel with nothing changed: what drawing alone costs here.
void BM_IdleFrameOf10000MessageChannel(benchmark::State& state) {
    application();
    Scene scene;
    ConversationViewModel conversation(scene.store);
    Window window(conversation);
    for (auto _ : state) {
        const auto start = Clock::now();
        window.frame();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_IdleFrameOf10000MessageChannel)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same selection without a window: what the store and the list model cost on their own.
void BM_SelectChannelOf10000MessagesModelOnly(benchmark::State& state) {
    application();
    Scene scene;
    ConversationViewModel conversation(scene.store);
    for (auto _ : state) {
        scene.store->openChannel(scene.other);
        const auto start = Clock::now();
        scene.store->openChannel(scene.big);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["rows"] = conversation.messages()->rowCount();
}
BENCHMARK(BM_SelectChannelOf10000MessagesModelOnly)->UseManualTime()->Unit(benchmark::kMillisecond);

// Starts an answer in the big channel and waits for its first text.
void startAnswer(Scene& scene) {
    scene.store->openChannel(scene.big);
    scene.store->sendMessage("Plan the launch");
    scene.road->feed("Drafting");
    const bool started = scene.executor.runUntil(
        [&] { return scene.store->messages(scene.big).back().text == "Drafting"; }, 5s);
    if (!started)
        std::fprintf(stderr, "no answer: runs %zu last '%s'\n",
                     scene.store->activeAgentRuns().size(),
                     scene.store->messages(scene.big).back().text.c_str());
}

void BM_StreamedDeltaChangesOneRow(benchmark::State& state) {
    application();
    Scene scene;
    ConversationViewModel conversation(scene.store);
    startAnswer(scene);
    auto* model = conversation.messages();
    long changes = 0;
    const auto count = [&] { ++changes; };
    QObject::connect(model, &QAbstractItemModel::dataChanged, count);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, count);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, count);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, count);
    QObject::connect(model, &QAbstractItemModel::modelReset, count);
    long deltas = 0;
    for (auto _ : state) {
        const auto before = scene.store->messages(scene.big).back().text.size();
        scene.road->feed(" more");
        // The time includes the worker's hop onto the main thread.
        const auto start = Clock::now();
        scene.executor.runUntil(
            [&] { return scene.store->messages(scene.big).back().text.size() > before; });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        ++deltas;
    }
    state.counters["row_changes_per_delta"] =
        deltas ? static_cast<double>(changes) / static_cast<double>(deltas) : 0.0;
    scene.store->stopAgentRun();
}
BENCHMARK(BM_StreamedDeltaChangesOneRow)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

// The main thread's own processor time: on a shared machine, the frame's work without the time
// other processes took the processor from it.
double threadCpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

void BM_StreamingAt200DeltasASecondFrameTime(benchmark::State& state) {
    application();
    Scene scene;
    ConversationViewModel conversation(scene.store);
    Window window(conversation);
    startAnswer(scene);
    // The channel opens where its list starts, so the message sent eases the list down across
    // its 10,000 rows (a new screen of rows made at each frame of the ease) before the answer's
    // text is followed: those frames are the send's, reported apart, not the streaming's.
    std::vector<double> sendScroll;
    const auto sendStart = Clock::now();
    const auto settle = std::chrono::milliseconds(DesignTheme::threadFollowScrollMs() + 100);
    while (Clock::now() - sendStart < settle) {
        const auto start = Clock::now();
        window.frame();
        sendScroll.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    state.counters["send_scroll_frames"] = static_cast<double>(sendScroll.size());
    state.counters["send_scroll_max_us"] =
        sendScroll.empty() ? 0.0 : *std::ranges::max_element(sendScroll);
    std::vector<double> frames, applying, rendering, working;
    for (auto _ : state) {
        // A frame of 16 ms at 200 deltas a second brings three or four deltas. They arrive on
        // the worker while the window draws the frame before; the frame starts with them
        // waiting for the main thread, so the worker's own wake-ups are not the window's time.
        const auto before = scene.store->messages(scene.big).back().text.size();
        const long target = scene.road->written() + 4;
        for (int i = 0; i < 4; ++i)
            scene.road->feed(" and the next step of the plan");
        while (scene.road->written() < target)
            std::this_thread::yield();
        const auto start = Clock::now();
        const double cpuStart = threadCpuMicroseconds();
        scene.executor.runUntil(
            [&] { return scene.store->messages(scene.big).back().text.size() >= before + 120; });
        // The frame of Window::frame in its two steps: the window's own frame (polish, layout,
        // render), then the grab.
        const auto applied = Clock::now();
        QCoreApplication::processEvents();
        const auto rendered = Clock::now();
        benchmark::DoNotOptimize(window.view.grabWindow());
        const auto end = Clock::now();
        working.push_back(threadCpuMicroseconds() - cpuStart);
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        frames.push_back(seconds * 1e6);
        applying.push_back(std::chrono::duration<double, std::micro>(applied - start).count());
        rendering.push_back(std::chrono::duration<double, std::micro>(rendered - applied).count());
    }
    reportLatencyPercentiles(state, frames);
    // Where the time of a slow frame goes: applying the deltas to the store, the list model and
    // the bindings of the row, or laying out and rendering the window.
    for (auto* part : {&applying, &rendering, &working})
        std::sort(part->begin(), part->end());
    if (!frames.empty()) {
        const auto p95 = std::min(frames.size() - 1, frames.size() * 95 / 100);
        state.counters["apply_p95_us"] = applying[p95];
        state.counters["render_p95_us"] = rendering[p95];
        state.counters["main_thread_cpu_p95_us"] = working[p95];
    }
    std::sort(frames.begin(), frames.end());
    state.counters["p95_us"] =
        frames.empty() ? 0.0 : frames[std::min(frames.size() - 1, frames.size() * 95 / 100)];
    scene.store->stopAgentRun();
}
BENCHMARK(BM_StreamingAt200DeltasASecondFrameTime)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

// An answer of 2,000 deltas in the big channel under the recent order, the one that reads
// messages: the sidebar's recomputations while the answer streams and ends (its placeholder is
// added inside the send, at the sent message's time), and with the sent message counted too.
void BM_StreamedAnswerWakesTheSidebar(benchmark::State& state) {
    application();
    Scene scene;
    ChannelSidebarViewModel sidebar(scene.store);
    sidebar.selectFilter(QStringLiteral("recent"));
    std::size_t answer = 0;
    std::size_t withSend = 0;
    const auto last = [&] { return scene.store->messages(scene.big).back().text; };
    for (auto _ : state) {
        const auto beforeSend = sidebar.rebuildCount();
        scene.store->openChannel(scene.big);
        scene.store->sendMessage("Plan the launch");
        const auto beforeAnswer = sidebar.rebuildCount();
        for (int i = 0; i < 2'000; ++i) {
            const auto length = last().size();
            scene.road->feed(i == 0 ? "Drafting" : " more");
            scene.executor.runUntil([&] { return last().size() > length; }, 5s);
        }
        scene.road->feed("");
        scene.executor.runUntil([&] { return !scene.store->isReplyPending(scene.big); }, 5s);
        answer = sidebar.rebuildCount() - beforeAnswer;
        withSend = sidebar.rebuildCount() - beforeSend;
    }
    state.counters["sidebar_recomputations"] = static_cast<double>(answer);
    state.counters["with_the_sent_message"] = static_cast<double>(withSend);
}
BENCHMARK(BM_StreamedAnswerWakesTheSidebar)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace velnor
