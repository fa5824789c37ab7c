// Start-up probe: starts as the application does, up to the first frame of the sign-in gate, and
// prints when that first frame was drawn (wall clock, nanoseconds) and the process's peak resident
// memory, then exits. The script beside it starts it and the benches' yardstick (a bare Qt Quick
// Controls window, bench/bare_quick_window.cpp) many times in the same run and compares them from
// process start.
//
//   velnor_first_frame_probe gate
//   -> first_frame_ns=<CLOCK_REALTIME at the first frame> peak_rss_kib=<VmHWM>
//   velnor_first_frame_probe sidebar
//   -> the channel sidebar of 1,000 channels (10,000 messages): from building its view to its
//      first frame, in milliseconds
//   velnor_first_frame_probe workspace <config folder>
//   -> as gate, but an internal-QA launch without a backend, so the workspace saved in that
//      folder's settings file is restored and shown (bench_workspace_restore starts it)
// With VELNOR_PROBE_CAPTURE=<file.png> set, the first frame is also saved as that picture.

// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <sys/resource.h>

#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/platform/memory/freed_heap.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/platform/storage/json_file_user_defaults.h"
#include "core/services/auth/auth_configuration.h"
#include "workspace/app/application.h"
#include "workspace/app/composition_root.h"
#include "workspace/app/launch_mode.h"
#include "workspace/app/qt_main_executor.h"
#include "workspace/app/window_engine.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/services/first_frame_warm_up.h"
#include "workspace/viewmodels/entry/launch_gate_view_model.h"
// After the Qt headers through the one header that sets their keywords aside.
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"

namespace {

// With VELNOR_PROBE_TRACE set, the resident memory at the first frame by mapping (library, heap,
// anonymous), largest first, to see where memory goes.
void traceResidentMemory() {
    if (!std::getenv("VELNOR_PROBE_TRACE"))
        return;
    std::ifstream smaps("/proc/self/smaps");
    std::map<std::string, long> residentKib;
    std::string line, mapping = "[anonymous]";
    while (std::getline(smaps, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
            line.find('-') != std::string::npos && line.find(':') > line.find(' ')) {
            std::istringstream fields(line);
            std::string range, perms, offset, device, inode, path;
            fields >> range >> perms >> offset >> device >> inode >> path;
            mapping = path.empty() ? "[anonymous]" : path;
        } else if (line.rfind("Rss:", 0) == 0) {
            residentKib[mapping] += std::stol(line.substr(4));
        }
    }
    std::vector<std::pair<long, std::string>> largest;
    for (const auto& [name, kib] : residentKib)
        largest.emplace_back(kib, name);
    std::sort(largest.rbegin(), largest.rend());
    for (std::size_t n = 0; n < largest.size() && n < 25; ++n)
        std::fprintf(stderr, "rss %6ld KiB %s\n", largest[n].first, largest[n].second.c_str());
}

// The probe's own peak resident memory: VmHWM, not ru_maxrss, which keeps the launcher's peak
// across exec when the probe is spawned sharing its memory (posix_spawn), so that a bench holding
// hundreds of megabytes would show them as the probe's.
long peakResidentKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    long kib = -1;
    if (status) {
        char line[256];
        while (kib < 0 && std::fgets(line, sizeof line, status))
            std::sscanf(line, "VmHWM: %ld kB", &kib);
        std::fclose(status);
    }
    if (kib < 0) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        kib = usage.ru_maxrss;
    }
    return kib;
}

void report(QQuickWindow& window, const char* expectedScreen, const QString& screen,
            const std::string& detail = {}) {
    static bool done = false;
    if (done)
        return;
    done = true;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::printf(
        "first_frame_ns=%lld peak_rss_kib=%ld screen=%s%s\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
        peakResidentKiB(), screen.isEmpty() ? expectedScreen : qPrintable(screen), detail.c_str());
    std::fflush(stdout);
    traceResidentMemory();
    // With VELNOR_PROBE_CAPTURE=<file.png>, the picture of that first frame, to look at.
    if (const char* capture = std::getenv("VELNOR_PROBE_CAPTURE"))
        window.grabWindow().save(QString::fromLocal8Bit(capture));
    QTimer::singleShot(0, &window, [] { QCoreApplication::exit(0); });
}

// With VELNOR_PROBE_TRACE set, the wall clock at each step goes to stderr, to see where start-up
// time goes.
void trace(const char* step) {
    static const bool on = std::getenv("VELNOR_PROBE_TRACE") != nullptr;
    if (!on)
        return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(
        stderr, "step %s peak_rss_kib=%ld %lld\n", step, peakResidentKiB(),
        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

QQuickWindow* firstWindow(QQmlApplicationEngine& engine) {
    for (QObject* object : engine.rootObjects())
        if (auto* window = qobject_cast<QQuickWindow*>(object))
            return window;
    return nullptr;
}

}  // namespace

// 1,000 channels in the shown space, ten messages each.
int sidebarFirstFrame(QGuiApplication& app) {
    using namespace velnor;
    velnor::AppearanceFonts::load();
    QtMainExecutor executor;
    const Timestamp when = timestampFromMillis(1'700'000'000'000);
    FixedWorkspaceDateProvider dates{when};
    auto store = WorkspaceStore::create(
        {.stateRepository = std::make_shared<InMemoryWorkspaceStateRepository>(),
         .executor = executor,
         .dateProvider = dates,
         .environmentPolicy = EnvironmentPolicy::productionLike(),
         .initialSurface = WorkspaceSurface::workspace,
         .toastDuration = WorkspaceStore::kToastDuration,
         .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
         .clock = SystemClock::shared()});
    const WorkspaceSpace space{Uuid::random(), "Large", std::nullopt, when};
    std::vector<WorkspaceChannel> channels;
    std::map<Uuid, std::vector<WorkspaceMessage>> messages;
    for (int n = 0; n < 1000; ++n) {
        const auto age = std::chrono::hours(n % 40 * 12);
        WorkspaceChannel channel(Uuid::random(), "Channel " + std::to_string(n),
                                 WorkspaceChannel::Kind::channel, when - age, when - age, n % 3, 4,
                                 false, std::nullopt, std::nullopt, std::nullopt, space.id);
        auto& list = messages[channel.id];
        for (int m = 0; m < 10; ++m) {
            WorkspaceMessage message;
            message.id = Uuid::random();
            message.channelID = channel.id;
            message.text = "Message " + std::to_string(m);
            message.timestamp = when - age + std::chrono::minutes(m);
            list.push_back(std::move(message));
        }
        channels.push_back(std::move(channel));
    }
    store->installSpace(space, std::move(channels), messages);
    store->switchToSpace(space.id, false);

    QQmlApplicationEngine engine;
    const auto start = std::chrono::steady_clock::now();
    ChannelSidebarViewModel sidebar(store);
    engine.setInitialProperties({{"sidebar", QVariant::fromValue(&sidebar)}});
    engine.loadData(R"(
        import QtQuick
        import Velnor
        Window {
            id: probe
            required property ChannelSidebarViewModel sidebar
            width: 300; height: 1000; visible: true
            ChannelSidebarView { anchors.fill: parent; sidebar: probe.sidebar }
        })",
                    QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/sidebar/SidebarProbe.qml")));
    auto* window = firstWindow(engine);
    if (!window)
        return 1;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&, window] {
        static bool done = false;
        if (done)
            return;
        done = true;
        const auto elapsed = std::chrono::steady_clock::now() - start;
        std::printf("sidebar_channels=%zu first_frame_ms=%.1f\n",
                    static_cast<std::size_t>(sidebar.channels()->rowCount()),
                    std::chrono::duration<double, std::milli>(elapsed).count());
        std::fflush(stdout);
        QTimer::singleShot(0, window, [] { QCoreApplication::exit(0); });
    });
    const int result = app.exec();
    for (QObject* object : engine.rootObjects())
        delete object;
    return result;
}

int main(int argc, char* argv[]) {
    const bool workspace = argc > 2 && std::strcmp(argv[1], "workspace") == 0;
    const bool gate = workspace || (argc > 1 && std::strcmp(argv[1], "gate") == 0);
    if (gate) {
        velnor::configureStartupHeap();
        velnor::configureSceneGraph();
    }
    QGuiApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "sidebar") == 0)
        return sidebarFirstFrame(app);

    if (!gate) {
        std::fprintf(stderr, "usage: velnor_first_frame_probe gate|sidebar|workspace <folder>\n");
        return 2;
    }

    // As the application starts: its data checks, fonts, composition root and main window, with
    // a build that has a backend and nobody signed in, so the sign-in gate is what shows; or, for
    // the workspace, an internal-QA build without one, which opens the saved workspace.
    trace("main");
    velnor::warmUpSharedQtServices();
    std::unique_ptr<velnor::FirstFrameWarmUp> warmUp;
    if (const auto file = velnor::FirstFrameWarmUp::defaultFile(); !file.empty())
        warmUp = std::make_unique<velnor::FirstFrameWarmUp>(file);
    velnor::WindowEngine engine;
    engine.prepareWindow();
    trace("prepared");
    velnor::AppearanceFonts::load();
    trace("fonts");
    velnor::QtMainExecutor executor;
    int result = 0;
    {
        using velnor::AuthBuildFlavor;
        const AuthBuildFlavor flavor =
            workspace ? AuthBuildFlavor::internalQA : AuthBuildFlavor::test;
        const auto defaults = workspace ? std::make_shared<velnor::JsonFileUserDefaults>(
                                              argv[2], velnor::launch_mode::defaultsSuite(flavor))
                                        : nullptr;
        trace("settings");
        velnor::CompositionRoot root(velnor::CompositionRoot::Dependencies{
            .executor = executor,
            .clock = velnor::SystemClock::shared(),
            .sleeper = velnor::SystemSleeper::shared(),
            .keychain = std::make_shared<velnor::InMemoryKeychainStore>(),
            .http = std::make_shared<velnor::CurlHttpTransport>(),
            .resolveConfiguration = [workspace]() -> velnor::AuthConfigurationResult {
                if (workspace)
                    return velnor::AuthConfigurationUnconfigured{};
                return velnor::ValidatedAuthConfiguration::development(
                    {"https://project.example.co", "anon-key"});
            },
            .openURL = [](const std::string&) { return true; },
            .flavor = flavor,
            .environment =
                workspace ? velnor::EnvironmentPolicy::Environment{{"VELNOR_QA_RUN_ID", "bench"}}
                          : velnor::EnvironmentPolicy::Environment{},
            .defaults = defaults,
        });
        trace("composition root");
        if (warmUp)
            warmUp->loadFonts();
        trace("fonts loaded");
        root.attachDesign(engine);
        engine.setInitialProperties(root.rootViewProperties());
        engine.load(QUrl(QString::fromLatin1(velnor::WindowEngine::windowUrl())));
        trace("window loaded");
        auto* window = firstWindow(engine);
        if (!window)
            return 1;
        if (warmUp)
            warmUp->finishAtFirstFrame(*window);
        auto& launch = root.launchGate();
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [window, &launch, &root, workspace] {
                // The open channel's messages: that the saved workspace was the one restored.
                std::string detail;
                const auto& store = root.shownStore();
                if (const auto* channel = workspace && store ? store->selectedChannel() : nullptr)
                    detail = " messages=" + std::to_string(store->messages(channel->id).size());
                report(*window, "signIn", launch.screenName(), detail);
            });
        result = app.exec();
        engine.clearComponentCache();
        for (QObject* object : engine.rootObjects())
            delete object;
    }
    velnor::joinAbandonedWorkers();
    return result;
}
