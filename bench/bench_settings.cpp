// The settings page: opening it on a section to its first frame (view model and real scene; aim
// under 50 ms), switching sections to the next frame (aim under 16 ms), and the Invites pane's
// read of a 1 MiB outbox, which runs on a worker (its time is reported, and the UI thread's share
// of the visit is measured apart). Over 1,000 channels, 10,000 messages and a roster of 1,000:
// the usage figures per store change (aim under 2 ms), the Members pane and 500 coding tasks to
// their first frame (aim under 50 ms); and the folder-grant check of a 100,000-entry tree, which
// runs on a worker (its time is reported, and the UI thread's longest stall meanwhile, measured on
// its event loop).
#include "workspace/viewmodels/common/workspace_store_access.h"
// Core headers that use the word "emit" come before any Qt header, which defines it.
#include "core/stores/people_access_store.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "bench/large_workspace_fixture.h"
#include "bench/offscreen_views.h"
#include "core/persistence/workspace_state_repository.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/platform/storage/user_defaults.h"
#include "core/services/team_access/invite_service.h"
#include "core/services/team_access/team_access_repository.h"
#include "core/stores/people_access_store.h"
#include "core/stores/settings/settings_panes.h"
#include "core/stores/workspace/workspace_date_provider.h"
#include "local_execution/security/local_coding_grant_selection.h"
#include "tests/support/fake_team_access_repository.h"
#include "workspace/app/qt_main_executor.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/support/workspace_settings_store_adapter.h"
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
        const auto folder = std::filesystem::temp_directory_path() /
                            ("velnor-bench-settings-" + std::to_string(::getpid()));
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

// The small fixture workspace of a QA build.
struct SmallWorkspace {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{kNow};
    std::shared_ptr<WorkspaceStore> store = WorkspaceStore::create(
        {.stateRepository = std::make_shared<InMemoryWorkspaceStateRepository>(),
         .executor = executor,
         .dateProvider = dates,
         .environmentPolicy = {RuntimeDataMode::qaFixtures("bench"), true},
         .initialSurface = WorkspaceSurface::workspace,
         .toastDuration = WorkspaceStore::kToastDuration,
         .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
         .clock = executor.clock()});
};

struct Page {
    ManualMainExecutor& executor;
    std::shared_ptr<WorkspaceStore> store;
    SettingsViewModel settings;
    InMemoryUserDefaults defaults;
    AppearanceController appearance{defaults};
    QQmlEngine engine;
    QQuickView view{&engine, nullptr};

    Page(ManualMainExecutor& executor, std::shared_ptr<WorkspaceStore> workspace)
        : executor(executor),
          store(std::move(workspace)),
          settings({
              .store = std::make_shared<WorkspaceSettingsStoreAdapter>(store),
              .executor = executor,
              .launchArguments = {},
              .requestSignOut = [] { return std::optional<std::string>(); },
              .sessionStorage = [](std::stop_token) { return std::string("System keyring"); },
              .outboxFile = outboxOfOneMebibyte(),
              .timeZone = [] { return std::string("Europe/Paris"); },
              .locale = [] { return std::string("en_US"); },
              .formatTime = {},
              .clock = executor.clock(),
          }) {
        AppearanceFonts::load();
        DesignTheme::attach(engine, appearance);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setInitialProperties({{"viewModel", QVariant::fromValue(&settings)}});
        view.resize(1518, 1036);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/settings/SettingsView.qml")));
        view.show();
        frame();
    }
    explicit Page(SmallWorkspace& small) : Page(small.executor, small.store) {}
    void frame() {
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view.grabWindow());
    }
};

// The page asked for on a section until its first frame: the opening (start section, drafts)
// and the page's pane built and drawn.
void BM_OpenSettingsToFirstFrame(benchmark::State& state) {
    bench_views::application();
    SmallWorkspace workspace;
    Page page(workspace);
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
    SmallWorkspace workspace;
    Page page(workspace);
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
    SmallWorkspace workspace;
    Page page(workspace);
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

// ---- the panes over a large workspace --------------------------------------------------------

// A roster of `count` members on one page; nothing else is asked of it.
std::shared_ptr<testing::FakeTeamAccessRepository> rosterOnly(int count) {
    MemberPage page;
    for (int i = 0; i < count; ++i) {
        WorkspaceRosterMember member;
        member.membershipID = TenantID<MembershipScope>(Uuid::random());
        member.displayName = "Member " + std::to_string(i);
        member.role = i % 9 == 0 ? WorkspaceRole::guest : WorkspaceRole::member;
        member.status = WorkspaceMembershipStatus::active;
        if (i % 3 == 0)
            member.avatarURL = "portrait:" + std::to_string(i);
        page.members.push_back(std::move(member));
    }
    auto repository = std::make_shared<testing::FakeTeamAccessRepository>();
    repository->onListMembers = [page](const std::optional<std::string>&, const RosterFilter&) {
        return page;
    };
    repository->onListInvitations = [](const std::optional<std::string>&, const RosterFilter&) {
        return InvitationPage{};
    };
    return repository;
}

// 1,000 channels (10,000 messages), 1,000 people and a loaded roster of 1,000 members.
struct LargeSettingsWorkspace : bench::LargeWorkspace {
    LargeSettingsWorkspace() : LargeWorkspace(1000) {
        std::vector<WorkspaceMember> people;
        for (int i = 0; i < 1000; ++i)
            people.push_back({Uuid::random(), "Person " + std::to_string(i), "Engineer",
                              WorkspaceMember::AvatarStyle::neutral,
                              WorkspaceMember::Presence::online, false, std::nullopt});
        store->addMembers(people);
        store->setPeopleAccess(
            PeopleAccessStore::create({TenantID<WorkspaceScope>(Uuid::random()), rosterOnly(1000),
                                       executor, executor.clock(), std::chrono::milliseconds(0)}));
        store->peopleAccess()->refresh();
        executor.runUntil([&] { return store->peopleAccess()->members().size() == 1000; });
    }
};

// A store change the usage pane counts again (the ledger), then every figure it shows read as a
// redraw would: counted once per change, never per read.
void BM_UsageFiguresPerStoreChange(benchmark::State& state) {
    bench_views::application();
    LargeSettingsWorkspace workspace;
    SettingsViewModel settings(
        {.store = std::make_shared<WorkspaceSettingsStoreAdapter>(workspace.store),
         .executor = workspace.executor,
         .locale = [] { return std::string("en_US"); },
         .clock = workspace.executor.clock()});
    workspace.store->setSettingsRequestedSection("Usage");
    workspace.store->setOverlayPresented(WorkspaceOverlay::settings, true);
    AgentUsageLedger ledger;
    const int before = settings.usageCountings();
    for (auto _ : state) {
        ++ledger.trimmedRuns;
        ledger.trimmedTokens += 1000;
        workspace.store->setAgentUsageLedger(ledger);
        for (int redraw = 0; redraw < 3; ++redraw) {
            benchmark::DoNotOptimize(settings.channelCount());
            benchmark::DoNotOptimize(settings.memberCount());
            benchmark::DoNotOptimize(settings.messageCount());
            benchmark::DoNotOptimize(settings.fileCount());
            benchmark::DoNotOptimize(settings.creditsRemaining());
            benchmark::DoNotOptimize(settings.agentRuns());
        }
    }
    state.counters["countingsPerChange"] = static_cast<double>(settings.usageCountings() - before) /
                                           static_cast<double>(state.iterations());
    state.counters["messages"] = settings.messageCount().toDouble();
}
BENCHMARK(BM_UsageFiguresPerStoreChange)->Unit(benchmark::kMillisecond);

// The section asked for until its first frame, over the large workspace (view model and scene).
void enterSectionToFirstFrame(benchmark::State& state, const char* section,
                              const std::function<void(Page&)>& prepare = {}) {
    bench_views::application();
    LargeSettingsWorkspace workspace;
    Page page(workspace.executor, workspace.store);
    if (prepare)
        prepare(page);
    page.store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.frame();
    for (auto _ : state) {
        page.settings.selectSection(QStringLiteral("Account"));
        page.frame();
        const auto start = Clock::now();
        page.settings.selectSection(QString::fromUtf8(section));
        page.frame();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

void BM_MembersPaneToFirstFrame(benchmark::State& state) {
    enterSectionToFirstFrame(state, "Members");
    state.counters["members"] = 1000;
}
BENCHMARK(BM_MembersPaneToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ChannelsPaneToFirstFrame(benchmark::State& state) {
    enterSectionToFirstFrame(state, "Channels");
}
BENCHMARK(BM_ChannelsPaneToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

std::vector<settings::LocalCodingActivityItem> codingTasks(int count, int generation) {
    std::vector<settings::LocalCodingActivityItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back({"task-" + std::to_string(i), generation % 2 ? "running" : "waiting",
                         "Codex", "velnor", "phase " + std::to_string(generation), kNow, i % 7 == 0,
                         i % 5 == 0});
    return items;
}

void BM_CodingTasksOf500ToFirstFrame(benchmark::State& state) {
    enterSectionToFirstFrame(state, "Coding tasks", [](Page& page) {
        page.settings.codingTasks()->setItems(codingTasks(500, 0));
    });
}
BENCHMARK(BM_CodingTasksOf500ToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// 500 tasks shown, every one of them changing state: applied by key to the next frame.
void BM_CodingTasksOf500ChangeToNextFrame(benchmark::State& state) {
    bench_views::application();
    SmallWorkspace workspace;
    Page page(workspace);
    page.settings.codingTasks()->setItems(codingTasks(500, 0));
    page.store->setSettingsRequestedSection("Coding tasks");
    page.store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.frame();
    int generation = 0;
    for (auto _ : state) {
        auto items = codingTasks(500, ++generation);
        const auto start = Clock::now();
        page.settings.codingTasks()->setItems(items);
        page.frame();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_CodingTasksOf500ChangeToNextFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// Switching between the panes with view models of their own, over the large workspace.
void BM_SwitchLargeSectionsToNextFrame(benchmark::State& state) {
    bench_views::application();
    LargeSettingsWorkspace workspace;
    Page page(workspace.executor, workspace.store);
    page.store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.frame();
    const char* sections[] = {
        "Members", "Channels", "Archived Channels", "Advanced", "Local coding", "Billing", "Usage"};
    std::size_t next = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        page.settings.selectSection(QString::fromUtf8(sections[next++ % std::size(sections)]));
        page.frame();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_SwitchLargeSectionsToNextFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- the folder-grant check ------------------------------------------------------------------

// A tree of 100,000 entries: 1,000 folders of 99 files each, removed when the program ends.
std::filesystem::path treeOf100000Entries() {
    struct Tree {
        std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("velnor-bench-grant-" + std::to_string(::getpid()));
        Tree() {
            for (int d = 0; d < 1000; ++d) {
                const auto sub = folder / "project" / ("dir" + std::to_string(d));
                std::filesystem::create_directories(sub);
                for (int f = 0; f < 99; ++f)
                    std::ofstream(sub / ("file" + std::to_string(f) + ".txt"));
            }
        }
        ~Tree() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    };
    static const Tree tree;
    return tree.folder / "project";
}

// The whole check and draft, as the worker runs it.
void BM_GrantCheckOf100000EntriesOnAWorker(benchmark::State& state) {
    const auto root = treeOf100000Entries();
    InMemoryKeychainStore keychain;  // the device key, made at the first draft
    for (auto _ : state) {
        Task<LocalCodingGrantDraft> check([&](std::stop_token stop) {
            (void)stop;
            return LocalCodingGrantSelection::draft(root, "Project", keychain,
                                                    std::filesystem::path("/nonexistent-home"));
        });
        benchmark::DoNotOptimize(check.get());
    }
    state.counters["entries"] = 100000;
}
BENCHMARK(BM_GrantCheckOf100000EntriesOnAWorker)->Unit(benchmark::kMillisecond);

// The UI thread while that check runs, as the app runs it: the check is handed to a worker and its
// draft posted back through the main executor, and meanwhile the thread goes on with its event
// loop. A precise timer ticks on that loop every 2 ms and the thread sleeps in between, as a GUI
// thread waits for its next frame. The longest gap between ticks, from the hand-over to the
// draft's arrival, is the iteration's stall. (A thread that spins instead is preempted as a CPU
// hog on a loaded machine, and under `chrt` held back by the kernel's real-time limit of 950 ms a
// second: it measures the scheduler, not the check.)
void BM_GrantCheckUIThreadStallOnItsEventLoop(benchmark::State& state) {
    bench_views::application();
    QtMainExecutor executor;
    const auto root = treeOf100000Entries();
    InMemoryKeychainStore keychain;  // the device key, made at the first draft
    constexpr std::chrono::milliseconds kTick{2};
    double worst = 0;
    long preempted = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(kTick);
        auto last = Clock::now();
        double longest = 0;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const auto now = Clock::now();
            longest = std::max(longest, std::chrono::duration<double>(now - last).count());
            last = now;
        });
        rusage before{};
        ::getrusage(RUSAGE_THREAD, &before);
        tick.start();
        last = Clock::now();
        bool drafted = false;
        Task<void> check([&](std::stop_token stop) {
            (void)stop;
            auto draft = LocalCodingGrantSelection::draft(
                root, "Project", keychain, std::filesystem::path("/nonexistent-home"));
            executor.post([&, draft = std::move(draft)] {
                drafted = !draft.saltedRootHash.empty();
                loop.quit();
            });
        });
        loop.exec();
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double>(now - last).count());
        rusage after{};
        ::getrusage(RUSAGE_THREAD, &after);
        preempted += after.ru_nivcsw - before.ru_nivcsw;
        check.wait();
        if (!drafted) {
            state.SkipWithError("no draft");
            return;
        }
        worst = std::max(worst, longest);
        state.SetIterationTime(longest);
    }
    state.counters["worstStallMs"] = worst * 1000;
    state.counters["tickMs"] = static_cast<double>(kTick.count());
    state.counters["preemptedPerCheck"] =
        static_cast<double>(preempted) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GrantCheckUIThreadStallOnItsEventLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velnor
